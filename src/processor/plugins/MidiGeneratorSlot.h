#pragma once

// The hosted MIDI generator: one plug-in that receives the block's MIDI before the instrument
// does and may rewrite it. Loads asynchronously; the audio thread only tries its lock. Saved in
// the sketch as the "MidiGenerator" element.

#include "hosting/PluginFileRule.h"
#include "processor/plugins/PluginSlotLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tq
{

struct MidiGeneratorSlot
{
    MidiGeneratorSlot();
    ~MidiGeneratorSlot();

    MidiGeneratorSlot (const MidiGeneratorSlot&) = delete;
    MidiGeneratorSlot& operator= (const MidiGeneratorSlot&) = delete;

    // Message thread. Every completed creation installs; the last to complete wins.
    void loadPlugin (const juce::String& path, juce::AudioPluginFormatManager& formatManager, PluginSlotCallback callback);
    void release();

    // The processor's prepare and release steps.
    void prepare (double rate, int block);
    void releaseResources();

    // Audio thread, before the instrument: lets the generator rewrite the block's MIDI in place.
    void process (juce::MidiBuffer& midi, juce::AudioPlayHead* playHead, int numSamples) noexcept;

    // Which files a read state may load. Unset: the current user's rule, taken at each read.
    void setPluginFileRule (std::optional<PluginFileRule> rule) { fileRule = std::move (rule); }
    const std::optional<PluginFileRule>& getPluginFileRule() const noexcept { return fileRule; }

    std::function<void()> onWillChange;
    // Called with the display name when a read state names a plug-in that may not be loaded or
    // does not instantiate.
    std::function<void (const juce::String&)> onMissing;
    std::atomic<bool> bypass { false };
    std::atomic<juce::uint32> lastProcessMs { 0 };
    std::atomic<int> revision { 0 };
    juce::SpinLock lock;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String name;
    juce::String file;
    // A saved generator that could not be loaded: written back unchanged by the next save.
    bool missing = false;
    juce::String keptState;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;
    std::shared_ptr<std::atomic<bool>> alive;

    // A read state on its way (posted from another thread, or waiting for its plug-in): the
    // writer writes it as it was read until then. Guarded by restoreMutex.
    std::mutex restoreMutex;
    std::unique_ptr<juce::XmlElement> restoringElement;
    void setRestoringElement (const juce::XmlElement* element);

private:
    std::optional<PluginFileRule> fileRule;
};

// "MidiGenerator" with "bypass" and, while a generator is loaded (or kept as a record),
// "file", "name" and "state".
std::unique_ptr<juce::XmlElement> writeMidiGeneratorState (MidiGeneratorSlot& slot);

void readMidiGeneratorState (MidiGeneratorSlot& slot, const juce::XmlElement& element,
                             juce::AudioPluginFormatManager& formatManager, std::function<void()> onRestored);

} // namespace tq
