#pragma once

// A plug-in instance that does nothing, for filling effect slots without loading a bundle.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::test
{

// An instance that does nothing: enough for a slot to count as loaded.
class StandInEffect : public juce::AudioPluginInstance
{
public:
    explicit StandInEffect (juce::String n) : name (std::move (n)) {}
    const juce::String getName() const override { return name; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::String name;
};

} // namespace tq::test
