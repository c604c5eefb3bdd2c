#pragma once

// SoundFont 2 synthesis engine: the parsed font (presets flattened into regions, sample data
// as float), the voices with their envelopes, LFOs and filter, the MIDI channel states and the
// crossfade between recordings while a note bends. Plain C++ with no framework dependency, so
// the parser can also be built on its own (the fuzz target does).
//
// The engine takes no lock and, once loaded and given its voices and channels, does not
// allocate while rendering.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq
{

// Byte source for the parser: read copies up to n bytes and returns how many it delivered,
// skip fails when it would pass the end.
class SoundFontStream
{
public:
    virtual ~SoundFontStream() = default;
    virtual std::size_t read(void* dest, std::size_t n) = 0;
    virtual bool skip(std::size_t n) = 0;
    // Bytes left; used to check declared chunk sizes against the real data.
    virtual std::size_t remaining() const = 0;
};

class SoundFontMemoryStream final : public SoundFontStream
{
public:
    SoundFontMemoryStream(const void* data, std::size_t size) noexcept
        : bytes(static_cast<const std::uint8_t*>(data)), size(size) {}
    std::size_t read(void* dest, std::size_t n) override;
    bool skip(std::size_t n) override;
    std::size_t remaining() const override { return size - position; }

private:
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position = 0;
};

struct SoundFontEnvelopeParams
{
    float delay = 0, attack = 0, hold = 0, decay = 0, sustain = 0, release = 0, keyToHold = 0,
          keyToDecay = 0;
};

struct SoundFontEnvelope
{
    enum Segment : std::uint8_t
    {
        none = 0,
        delaySeg,
        attackSeg,
        holdSeg,
        decaySeg,
        sustainSeg,
        releaseSeg,
        doneSeg
    };
    enum Flags : std::uint8_t
    {
        exponential = 1,
        amplitude = 2
    };

    std::uint8_t segment = none;
    std::uint8_t flags = 0;
    std::int16_t velocity = 0;
    float level = 0;
    float slope = 0;
    std::int32_t samplesUntilNextSegment = 0;
    SoundFontEnvelopeParams params;
};

struct SoundFontRegion
{
    std::int32_t loopMode = 0;  // 0 none, 1 continuous, 2 while the key is held
    std::uint32_t sampleRate = 0;
    std::uint8_t loKey = 0, hiKey = 127, loVel = 0, hiVel = 127;
    std::uint32_t group = 0;
    std::uint32_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;  // loopEnd inclusive
    std::int32_t transpose = 0;
    std::int32_t tune = 0;
    std::int32_t keyCenter = -1;
    std::int32_t keyTrack = 100;
    float attenuation = 0;
    float pan = 0;
    SoundFontEnvelopeParams ampEnv, modEnv;
    std::int32_t filterQ = 0, filterFc = 13500;
    std::int32_t modEnvToPitch = 0, modEnvToFilterFc = 0, modLfoToFilterFc = 0;
    std::int32_t modLfoToVolume = 0;
    float modLfoDelay = 0;
    std::int32_t modLfoFreq = 0;
    std::int32_t modLfoToPitch = 0;
    float vibLfoDelay = 0;
    std::int32_t vibLfoFreq = 0;
    std::int32_t vibLfoToPitch = 0;
};

struct SoundFontPreset
{
    char name[20] = {};
    std::uint16_t preset = 0;
    std::uint16_t bank = 0;
    std::vector<SoundFontRegion> regions;
    std::int32_t regionCount = 0;
};

struct SoundFontLfo
{
    std::int32_t samplesUntilStart = 0;
    float level = 0;
    float delta = 0;
};

struct SoundFontFilterState
{
    double QInv = 0, a0 = 0, a1 = 0, b1 = 0, b2 = 0, z1 = 0, z2 = 0;
    bool active = false;
};

struct SoundFontVoice
{
    std::int32_t playingPreset = -1;
    std::int32_t playingKey = 0;
    std::int32_t playingChannel = 0;
    std::int32_t sustained = 0;
    const SoundFontRegion* region = nullptr;
    double pitchInputTimecents = 0;
    double pitchOutputFactor = 1;
    double position = 0;
    float noteGainDb = 0;
    float panLeft = 0, panRight = 0;
    std::uint32_t playIndex = 0;
    std::uint32_t loopStart = 0, loopEnd = 0;
    SoundFontEnvelope ampEnv, modEnv;
    SoundFontFilterState filter;
    SoundFontLfo modLfo, vibLfo;
    float velocity = 0;
    std::int32_t matchIndex = 0;
    std::int32_t zoneCheckCountdown = 0;
    float crossfadeProgress = 0, crossfadeStep = 0, correlation = 0;
    std::uint8_t crossfadeState = 0;  // 0 none, 1 fading in, 255 fading out
    float loudnessCorrection = 0;

    bool inUse() const noexcept { return playingPreset != -1; }
    bool sounding() const noexcept { return ampEnv.segment < SoundFontEnvelope::releaseSeg; }

    // Gain of a crossfading voice at progress x (0..1).
    float crossfadeGain(float progress) const noexcept;
};

struct SoundFontChannel
{
    std::uint16_t presetIndex = 0;
    std::uint16_t bank = 0;
    std::uint16_t pitchWheel = 8192;
    std::uint16_t midiPan = 8192;
    std::uint16_t midiVolume = 16383, midiExpression = 16383;
    std::uint16_t midiRpn = 65535;
    std::uint16_t midiData = 0;  // bit 14: sustain pedal down
    float panOffset = 0;
    float gainDb = 0;
    float pitchRange = 2;
    float tuning = 0;

    static constexpr std::uint16_t sustainBit = 1u << 14;
};

class SoundFontEngine
{
public:
    // Parses a SoundFont 2 file; null when the data is not a usable font. The reason, when
    // asked for, is a short developer-facing text.
    static std::unique_ptr<SoundFontEngine> loadSoundFont(SoundFontStream& stream,
                                                          std::string* reason = nullptr);
    static std::unique_ptr<SoundFontEngine> loadSoundFont(const void* data, std::size_t size,
                                                          std::string* reason = nullptr);

    // Grows the voice array to count voices and fixes that as the limit; false without memory.
    bool setMaxVoices(int count);
    // Builds the per-240-sample level table used by the crossfade search; a second call does
    // nothing. False when there are no samples or memory runs out.
    bool computeBlockLevels();

    // Voices and rendering.
    void noteOn(int presetIndex, int key, float velocity);
    void renderFloat(float* out, int n);
    void voiceEnd(SoundFontVoice& v);
    void voiceEndQuick(SoundFontVoice& v);
    void voiceCalcPitchRatio(SoundFontVoice& v, double shift, double rate) const;
    void renderVoice(SoundFontVoice& v, float* out, int n);
    static void envelopeNextSegment(SoundFontEnvelope& e, int from, float rate);
    static void envelopeSetup(SoundFontEnvelope& e, const SoundFontEnvelopeParams& p, int key,
                              int vel127, bool isAmp, float rate);
    static void envelopeAdvance(SoundFontEnvelope& e, int count, float rate);
    static void lfoAdvance(SoundFontLfo& l, int count);
    static void panFactors(float a, float& left, float& right);
    // A channel's pan offset (-0.5..0.5) on a region's own pan: the offset's half of the range
    // is stretched over the room the region leaves on that side, so the two ends are hard left
    // and hard right on every region and the centre keeps the region's pan.
    static float combinedPan(float channelOffset, float regionPan);
    // The 0..1 pan of a 14-bit channel pan value.
    static float panFromMidi(std::uint16_t midiPan);
    int activeVoiceCount() const;
    // The voices in use after the last rendered block: what threads other than the audio thread
    // may read (the voices themselves belong to the audio thread).
    int publishedVoiceCount() const noexcept { return renderedVoiceCount.load(std::memory_order_relaxed); }
    std::atomic<int> renderedVoiceCount{ 0 };

    // Channels.
    SoundFontChannel* channelAt(int channel);
    bool hasChannel(int channel) const noexcept
    {
        return channelsExist && channel >= 0 && channel < static_cast<int>(channels.size());
    }
    // Forgets every channel (they come back with defaults when next used); keeps the storage.
    void clearChannels() noexcept;
    double channelBend(int channel) const;
    void channelApplyPitchWheel(int channel);
    void channelSetPan(int channel, float pan);
    void channelSetVolume(int channel, float gain);
    void channelMidiControl(int channel, int controller, int value);
    void channelNoteOff(int channel, int key);
    void channelSetupVoice(SoundFontVoice& v);
    int activeChannel = 0;

    // Bend-zone crossfade.
    SoundFontVoice* checkBendZone(SoundFontVoice& v, int n);
    float readFrameLinear(const SoundFontRegion& r, double a, double b, double x) const;
    static double regionRootPitch(const SoundFontRegion& r);

    const SoundFontPreset& preset(int index) const { return presets[static_cast<size_t>(index)]; }

    std::vector<SoundFontPreset> presets;
    std::vector<float> samples;
    std::vector<SoundFontVoice> voices;
    std::vector<SoundFontChannel> channels;
    bool channelsExist = false;
    std::int32_t presetCount = 0;
    std::int32_t voiceCount = 0;
    std::int32_t maxVoices = 0;
    std::uint32_t voicePlayIndex = 0;
    std::int32_t outputMode = 0;  // stereo, left block then right block
    std::uint64_t loadSerial = 0;  // set by the owner to tell engines apart
    float outputRate = 44100.0f;
    float globalGainDb = 0;
    bool crossfadeEnabled = false;
    float crossfadeTime = 0.05f;
    std::vector<float> blockLevels;
    std::int32_t blockLevelCount = 0;
    std::int32_t sampleCount = 0;
    std::int32_t renderCount = 0;
    std::int32_t cachedRenderCount = -1;
    std::uint32_t cachedPlayIndex = 0;
    double cachedOffset = 0;
    float cachedCorrelation = 0;

private:
    SoundFontEngine() = default;
    bool voiceLoops(const SoundFontVoice& v) const noexcept { return v.loopStart < v.loopEnd; }
    void setupFilter(SoundFontVoice& v, const SoundFontRegion& r) const;
    void computeFilterCoefficients(SoundFontFilterState& f, double cents) const;
    SoundFontVoice* findFreeVoice();

    friend struct SoundFontParser;
};

}  // namespace tq
