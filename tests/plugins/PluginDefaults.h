#pragma once

// The answers every test plug-in and in-process test instance gives alike: it takes MIDI and
// makes none, has no tail, one program, no editor, nothing to prepare or release and no state.
// A test class derives from PluginDefaults<juce::AudioProcessor> (or <juce::AudioPluginInstance>)
// and overrides what it does differently.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::test
{

template <typename Base>
class PluginDefaults : public Base
{
public:
    using Base::Base;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace tq::test
