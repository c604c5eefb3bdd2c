#pragma once

// The built-in one-sample sampler: one decoded audio file played chromatically, with a play
// range, one-shot / forward loop (with an equal-power loop crossfade) / ping-pong, linear or
// Hermite reads, an envelope with hold, a per-voice multimode filter that opens with pressure
// and slide, per-voice pan and a smoothed output level with a soft clipper.
//
// MIDI channel 1 plays polyphonically over 14 voices, channels 2..15 each own one of them
// (MPE member channels) and channel 16 plays a fifteenth, preview voice.
//
// Threads: loading, unloading and every setter run on the message thread; renderBlock on the
// audio thread. Sample records and the settings are immutable snapshots published through
// atomic pointers and freed on the message thread once two more blocks have started.

#include "instruments/MemberVoices.h"
#include "instruments/MultimodeFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

struct SampleRecord
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    const float* left = nullptr;
    const float* right = nullptr;
    double sampleRate = 44100.0;
    std::int32_t rootNote = 60;
    std::int32_t frameCount = 0;
    std::int32_t channelCount = 1;
    juce::String name;
    std::int32_t loopMode = 0;  // 0 one-shot, 1 forward loop, 2 ping-pong
    std::int32_t loopStart = 0, loopEnd = 0;
    std::int32_t crossfadeRequest = 512;
    std::int32_t playStart = 0;
    std::int32_t playEnd = 0;
    std::vector<float> loopCrossfade[2];
    std::int32_t crossfadeLength = 0;
    std::int32_t crossfadeChannels = 0;

    // Rebuilds the loop crossfade from the loop settings.
    void buildCrossfade();
    // The sign change closest to frame f within 256 frames, or f.
    int nearestZeroCrossing(int f) const;
    // MIDI note guessed from the first channel, or -1 when nothing is detected.
    int detectRootNote() const;
};

struct SamplerSettings
{
    double attack = 0.005, hold = 0.0, decay = 0.1, sustain = 1.0, release = 0.05;
    std::int32_t octave = 0, semitone = 0, interpolation = 1;
    bool filterOn = true;
    std::int32_t filterType = 1;
    double cutoff = 20000.0, resonance = 0.0, drive = 0.0, filterMix = 1.0;
    std::uint64_t version = 0;
};

struct SamplerVoice
{
    double attack = 0.005, hold = 0, decay = 0.1, sustain = 1.0, release = 0.05;
    const SampleRecord* sample = nullptr;
    double sampleRate = 44100.0;
    std::int32_t note = 60;
    float velocityGain = 0;
    bool active = false;
    std::int32_t octave = 0, semitone = 0;
    double position = 0;
    bool forward = true;
    std::int32_t interpolation = 1;
    std::int32_t stage = 0;  // 0 idle, 1 attack, 2 hold, 3 decay, 4 sustain, 5 release
    double level = 0;
    double holdCounter = 0;
    bool quickRelease = false;
    bool pressureSeen = false, slideSeen = false;
    MultimodeFilter filter;
    double baseCutoff = 20000.0;
    double filterMix = 1.0;
    double bend = 0;
    double pan = 0.5;
    double smoothedCutoff = 20000.0;
    double pressure = 0, slide = 0;

    void start(int midiNote, int velocity);
    void noteOff() { if (active) stage = 5; }
    // All sound off: a sounding voice fades out quickly, a silent one is reset.
    void soundOff();
    void render(float* left, float* right, int n);

private:
    void advanceEnvelope();
    float readFrame(std::int64_t index, int channel, bool inLoop) const;
    float readAt(double pos, int channel, bool inLoop) const;
};

class BuiltInSampler
{
public:
    static constexpr std::int64_t maxFileBytes = std::int64_t{1} << 30;

    BuiltInSampler();
    ~BuiltInSampler();
    BuiltInSampler(const BuiltInSampler&) = delete;
    BuiltInSampler& operator=(const BuiltInSampler&) = delete;

    // Message thread.
    bool loadSample(const juce::String& path);
    // The same, with the reason of a failure ("not a regular file", "empty file", ...).
    bool loadSample(const juce::String& path, juce::String& error);
    void unloadSample();
    void prepareToPlay(double rate);

    // Audio thread.
    void renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    // Record setters (no-ops without a sample) and getters.
    void setRootNote(int note);
    void setLoopMode(int mode);
    void setLoopRange(int start, int end);
    void setPlayRange(int start, int end);
    void setLoopCrossfade(int frames);
    int getRootNote() const;
    int getLoopMode() const;
    int getLoopStart() const;
    int getLoopEnd() const;
    int getStart() const;
    int getEnd() const;
    int getLoopCrossfade() const;
    juce::String getSampleName() const;
    const SampleRecord* getCurrent() const noexcept { return current.load(); }
    bool isSampleLoaded() const noexcept { return sampleLoaded.load(); }
    juce::String getFilePath() const;

    // Sampler settings.
    void setOctave(int n);
    void setSemitone(int n);
    void setInterpolation(int n);
    void setLevel(float db);
    void setAttack(double s);
    void setHold(double s);
    void setDecay(double s);
    void setSustain(double level);
    void setRelease(double s);
    void setFilterOn(bool on);
    void setFilterType(int type);
    void setFilterCutoff(double hz);
    void setFilterResonance(double r);
    void setFilterDrive(double d);
    void setFilterMix(double m);
    int getOctave() const { return settings.octave; }
    int getSemitone() const { return settings.semitone; }
    int getInterpolation() const { return settings.interpolation; }
    float getLevel() const { return levelDb; }
    double getAttack() const { return settings.attack; }
    double getHold() const { return settings.hold; }
    double getDecay() const { return settings.decay; }
    double getSustain() const { return settings.sustain; }
    double getRelease() const { return settings.release; }
    bool getFilterOn() const { return settings.filterOn; }
    int getFilterType() const { return settings.filterType; }
    double getFilterCutoff() const { return settings.cutoff; }
    double getFilterResonance() const { return settings.resonance; }
    double getFilterDrive() const { return settings.drive; }
    double getFilterMix() const { return settings.filterMix; }

    // Written by block processing before every block (audio thread).
    double memberBendRange = 48.0;
    double pitchWheelBendRange = 12.0;
    bool pitchWheelMode = false;

    // For tests and the panels.
    const SamplerVoice& voice(int i) const { return i < 14 ? voices[i] : previewVoice; }
    std::size_t retiredCount() const noexcept { return retired.size() + retiredSettings.size(); }

private:
    template <typename Change>
    void changeRecord(Change&& change);
    void publishRecord(std::unique_ptr<SampleRecord> record);
    void publishSettings();
    void applySettingsToVoices(const SamplerSettings& s);
    void handleMessage(const std::uint8_t* data, int size);
    void renderVoices(float* left, float* right, int n);
    void purgeRetired();

    std::vector<std::pair<SampleRecord*, std::uint64_t>> retired;
    std::vector<std::pair<SamplerSettings*, std::uint64_t>> retiredSettings;
    std::atomic<std::uint64_t> renderCounter{0};
    SamplerVoice voices[14];
    SamplerVoice previewVoice;
    std::atomic<SampleRecord*> current{nullptr};
    std::atomic<bool> sampleLoaded{false};
    std::int32_t channelOneNote[14];
    MemberVoices<14> memberVoices;
    std::int32_t roundRobin = 0;
    double channelOneBend = 0;
    double channelOnePressure = 0;
    std::shared_ptr<const juce::String> filePath;
    float levelDb = 0;
    std::atomic<float> targetGain{1.0f};
    float smoothedGain = 1.0f;
    double sampleRate = 44100.0;

    SamplerSettings settings;  // message thread's copy, values as stored
    std::atomic<SamplerSettings*> publishedSettings{nullptr};
    std::uint64_t appliedVersion = 0;
};

}  // namespace tq
