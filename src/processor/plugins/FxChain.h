#pragma once

// The four hosted effect slots that process the block after the instrument has rendered it.
// Plug-ins load asynchronously through a format manager; the audio thread only tries the
// slot lock and goes through without effects for a block that finds it taken. Saved in the
// sketch as the "FxChain" element.

#include "hosting/PluginFileRule.h"
#include "processor/plugins/PluginSlotLoading.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tq
{

class FxChain
{
public:
    static constexpr int kNumSlots = 4;

    struct FxSlot
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;  // swapped under slotLock only
        juce::String name;
        juce::String file;
        std::atomic<bool> bypass { false };
        std::atomic<bool> recvMidi { false };
        std::atomic<float> mix { 1.0f };
        std::atomic<float> gain { 1.0f };
        bool missing = false;       // a saved plug-in we could not load: written back unchanged
        juce::String keptState;     // its saved "state" text
    };

    // Reports the first parameter gesture of a slot's plug-in while the mapping strip learns.
    struct FxLearnGesture : public juce::AudioProcessorListener
    {
        std::atomic<int>* code = nullptr;
        int slot = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    };

    FxChain();
    ~FxChain();

    FxChain (const FxChain&) = delete;
    FxChain& operator= (const FxChain&) = delete;

    // ---- message thread --------------------------------------------------------------------

    // Requests a plug-in for slot 0..3; the newest request for a slot wins. The slot keeps what
    // it holds until the creation completes.
    void loadSlot (int slot, const juce::String& path, juce::AudioPluginFormatManager& formatManager,
                   PluginSlotCallback callback);

    // Empties a slot; its bypass, MIDI, mix and gain stay.
    void clearSlot (int slot);

    // Exchanges two slots' plug-ins with their names, files, bypass, mix and gain; the MIDI flag
    // and a missing plug-in's kept record stay in place. Nothing unless both are 0..3 and differ.
    void swapSlots (int a, int b);

    void prepare (double rate, int block);
    // The processor's release step: releases every loaded instance and clears `prepared`.
    void releaseSlots();

    std::unique_ptr<juce::XmlElement> writeState();
    void readState (const juce::XmlElement& element, juce::AudioPluginFormatManager& formatManager,
                    std::function<void()> onRestored);

    // Which files a read state may load. Unset: the current user's rule, taken at each read.
    void setPluginFileRule (std::optional<PluginFileRule> rule) { fileRule = std::move (rule); }

    // Sum of the latencies of the loaded slots that are not bypassed; takes slotLock.
    int getLatencySamples();
    // The same while the caller holds slotLock.
    int getLatencySamplesWhileLocked() const noexcept;

    // ---- any thread --------------------------------------------------------------------------

    // Sets a loaded slot's parameter (0..1) when slotLock is free; false when nothing was set.
    bool trySetSlotParameter (int slot, int parameterIndex, float value) noexcept;
    void setSlotMix (int slot, float value) noexcept;
    float getSlotMix (int slot) const noexcept;

    // ---- audio thread ------------------------------------------------------------------------

    // True when some slot receives MIDI and is not bypassed.
    bool wantsMidi() const noexcept;
    void processSlotsLocked (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead,
                             const juce::MidiBuffer* midi) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const noexcept { return prepared; }

    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> generatorGain { 1.0f };
    std::atomic<int> revision { 0 };
    std::function<void (int)> onSlotWillChange;
    std::function<void (int, const juce::String&)> onSlotMissing;
    std::array<FxSlot, kNumSlots> slots;
    std::shared_ptr<std::atomic<bool>> alive;
    std::array<std::atomic<juce::int64>, kNumSlots> loadTicket {};
    juce::SpinLock slotLock;
    juce::AudioBuffer<float> dryBuffer;
    juce::MidiBuffer slotMidi;
    juce::AudioBuffer<float> monoScratch;  // a mono block's two-channel copy for the effects
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;
    bool learnArmed = false;
    std::atomic<int> learnCode { -1 };
    std::array<FxLearnGesture, kNumSlots> learnGestures;
    std::array<juce::AudioPluginInstance*, kNumSlots> learnSource {};
    std::array<std::vector<float>, kNumSlots> learnValues;
    std::array<juce::BigInteger, kNumSlots> learnMoved;

private:
    void install (int slot, std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& path);
    void forgetLearnSource (int slot);
    void recordMissing (int slot, const juce::String& file, const juce::String& name, const juce::String& state,
                        bool bypass, bool recvMidi, float mix, float gain);

    std::optional<PluginFileRule> fileRule;

    // ---- restore handed to the message thread ----------------------------------------------
    // readState called on another thread posts itself to the message thread, where plug-ins
    // are freed and editors closed. Until that read has run and each slot it loads has
    // arrived, writeState writes those "Slot" elements as they were read.
public:
    bool isRestorePending() const;

private:
    void requestSlot (int slot, const juce::String& path, juce::AudioPluginFormatManager& formatManager,
                      PluginSlotCallback callback);
    void finishRestoringSlot (int slot);

    mutable std::mutex restoreMutex;
    std::unique_ptr<juce::XmlElement> postedRead;  // a read waiting for the message thread
    std::array<std::unique_ptr<juce::XmlElement>, kNumSlots> restoringSlots;
};

} // namespace tq
