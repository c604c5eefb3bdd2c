#pragma once

// The built-in SoundFont player: loads a ".sf2" file into a SoundFontEngine, plays one preset
// on all 16 MIDI channels and turns each block's MIDI into engine calls, with per-channel bend
// modes, a bend range that follows the processor's output mode, pressure-to-volume, a smoothed
// output level and a soft clipper.
//
// Threads: loadFile, unload, the setters and the path accessors run on the message thread;
// renderBlock and the bend-range calls of block processing on the audio thread. Engines are
// handed over through an atomic pointer and freed on the message thread once the audio thread
// has started two blocks since they were withdrawn.

#include "instruments/soundfont/SoundFontEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

class SoundFontPlayer
{
public:
    static constexpr std::int64_t maxFileBytes = std::int64_t{1} << 30;

    SoundFontPlayer();
    ~SoundFontPlayer();
    SoundFontPlayer(const SoundFontPlayer&) = delete;
    SoundFontPlayer& operator=(const SoundFontPlayer&) = delete;

    // Message thread.
    bool loadFile(const juce::String& path, juce::String& error);
    void unload();
    void prepareToPlay(double rate, int maximumBlockSize);
    void resetForRender();
    // Frees retired engines that no block can still read (the panel's timer calls this too).
    void purgeRetired();

    // Audio thread.
    void renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    // Block processing raises the counter at the start of every block, whichever instrument plays.
    void advanceRenderCounter() noexcept { renderCounter.fetch_add(1); }
    void setPitchBendRange(double semitones);
    void setPitchWheelModeBendRange(double semitones, bool pitchWheelOutput);

    int getPresetIndex() const noexcept { return presetIndex.load(); }
    void setPresetIndex(int index);
    void setLevel(float db);
    float getLevel() const noexcept { return levelDb.load(); }
    void setPressureToVolume(float amount);
    float getPressureToVolume() const noexcept { return pressureToVolume.load(); }
    void setBendAuto(bool on);
    bool getBendAuto() const noexcept { return bendAuto.load(); }
    void setBendRange(double semitones);
    double getBendRange() const noexcept { return manualBendRange.load(); }
    // The range channel 1 bends by now: the manual one, or the automatic one in effect.
    double getBendRangeInUse() const { return range(0); }
    void setBendsMode(int mode);
    int getBendsMode() const noexcept { return bendsMode.load(); }
    void setPitch(int mode);
    int getPitch() const noexcept { return pitchMode.load(); }
    void setCrossfadeMs(float ms);
    float getCrossfadeMs() const noexcept { return crossfadeMs.load(); }

    void setFilePath(const juce::String& path) { storeText(requestedPath, path); }
    juce::String getFilePath() const { return loadText(requestedPath); }
    juce::String getLoadedFilePath() const { return loadText(loadedPath); }
    juce::String getFontName() const { return fontName; }
    int getPresetCount() const noexcept { return presetCount; }
    bool isFontLoaded() const noexcept { return fontLoaded.load(); }

    // The published engine, for the panel (message thread) and tests.
    const SoundFontEngine* getFont() const noexcept { return font.load(); }
    std::size_t retiredCount() const noexcept { return retired.size(); }

    std::atomic<int> offlineRenderBusy{0};

private:
    using Text = std::shared_ptr<const juce::String>;
    static void storeText(Text& slot, const juce::String& s) { std::atomic_store(&slot, std::make_shared<const juce::String>(s)); }
    static juce::String loadText(const Text& slot)
    {
        auto p = std::atomic_load(&slot);
        return p != nullptr ? *p : juce::String();
    }

    struct HeldNote
    {
        int note = -1;
        float velocity = 0;
    };

    double range(int c) const;
    double bend(int c) const;
    void applyFont(SoundFontEngine& e);
    void applySettings(SoundFontEngine& e);
    void resetChannels();
    void handleMessage(SoundFontEngine& e, const std::uint8_t* data, int size);
    void applyChannelBend(SoundFontEngine& e, int c);
    void applyChannelGain(SoundFontEngine& e, int c);
    void setChannelRange(SoundFontEngine& e, int c, double semitones);
    void strike(SoundFontEngine& e, int c, int note, int key, float velocity);
    int releaseKeyFor(int c, int note) const;
    void renderRange(SoundFontEngine& e, float* left, float* right, int n);
    void retireFont(SoundFontEngine* old);

    std::atomic<SoundFontEngine*> font{nullptr};
    std::vector<std::pair<SoundFontEngine*, std::uint64_t>> retired;
    std::atomic<std::uint64_t> renderCounter{0};
    std::atomic<bool> fontLoaded{false};
    std::vector<float> scratch;
    int blockSize = 0;
    double sampleRate = 44100.0;
    Text loadedPath;
    juce::String fontName;
    int presetCount = 0;
    std::atomic<int> presetIndex{0};
    std::atomic<bool> settingsChanged{true};
    float channelVolume[16];
    float channelExpression[16];
    std::atomic<double> pitchWheelBendRange{12.0};
    std::atomic<bool> pitchWheelMode{false};
    std::uint64_t appliedFont = 0;  // load serial of the engine the settings were applied to
    std::uint64_t nextSerial = 1;
    int appliedPreset = -1;
    float channelPressure[16];
    Text requestedPath;
    int maxVoices = 256;
    std::atomic<float> levelDb{0.0f};
    std::atomic<float> targetGain{1.0f};
    float smoothedGain = 1.0f;
    std::atomic<float> pressureToVolume{0.0f};
    std::atomic<bool> bendAuto{true};
    std::atomic<double> manualBendRange{2.0};
    std::atomic<double> mpeBendRange{48.0};
    std::atomic<int> bendsMode{0};
    std::atomic<int> pitchMode{0};
    std::atomic<float> crossfadeMs{50.0f};
    int appliedBendsMode = 0;
    HeldNote heldNotes[16][8];
    int pitchWheel[16];
    int roundedShift[16];
    int appliedShift[16];
    // Key that each note of each channel actually struck (GLISSANDO moves notes), -1 none.
    std::int16_t struckKey[16][128];
};

}  // namespace tq
