#pragma once

// The Audio Send effect: passes the track through untouched, mixes a mono copy, trims it and
// writes it into the chosen voice bus, where the instrument's voice input picks it up.

#include "platform/VoiceBus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tq
{

class VoiceSendProcessor : public juce::AudioProcessor
{
public:
    // The trim knob's range; a host state is clamped to it.
    static constexpr float minGainDb = -12.0f;
    static constexpr float maxGainDb = 24.0f;

    VoiceSendProcessor();
    ~VoiceSendProcessor() override;

    const juce::String getName() const override { return "Tonquill Audio Send"; }

    // One or two channels in and out; only equal counts are applied.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool canApplyBusesLayout (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // "TonquillFX" with "bus", "enabled" and "gainDb" in the framework's binary XML container.
    void getStateInformation (juce::MemoryBlock& destination) override;
    // Damaged data or another root element changes nothing. The bus goes through setBus,
    // "gainDb" is clamped to the knob's range (a missing or unreadable value reads as 0).
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Clamps to 0..7; reopens the mapping with processing suspended unless that bus is the
    // open one already.
    void setBus (int index);
    int getBusIndex() const noexcept { return busIndex.load(); }

    bool isSendEnabled() const noexcept { return enabled.load(); }
    void setSendEnabled (bool on) noexcept { enabled.store (on); }

    float getGainDb() const noexcept { return gainDb.load(); }
    // Clamped to the knob's range.
    void setGainDb (float value) noexcept;

    // Largest absolute sample of the last sent copy (after mixing and trimming).
    float getPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    double getSendSampleRate() const noexcept { return sampleRate.load(); }

    // Counts the host states loaded, so an open editor can follow them.
    juce::uint32 getStateSerial() const noexcept { return stateSerial.load(); }

    VoiceBus& getVoiceBus() noexcept { return bus; }
    const VoiceBus& getVoiceBus() const noexcept { return bus; }

    // The factor applied to the sent copy: 0 at -100 dB and below.
    static float sendGainFor (float gainDb) noexcept;
    // The value a state's "gainDb" text stands for.
    static float gainFromState (double value) noexcept;

private:
    std::atomic<bool> enabled { true };
    std::atomic<float> gainDb { 0.0f };
    VoiceBus bus;
    std::atomic<int> busIndex { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    juce::AudioBuffer<float> scratch;
    std::atomic<float> peak { 0.0f };
    std::atomic<juce::uint32> stateSerial { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSendProcessor)
};

} // namespace tq
