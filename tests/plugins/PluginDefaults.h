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

// Renders a block in pieces between its MIDI events, handing each event over at its sample:
// render (from, to) adds the samples, handle (message) takes the event.
template <typename Render, typename Handle>
void renderAroundEvents (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, Render&& render, Handle&& handle)
{
    buffer.clear();
    int position = 0;
    for (const auto m : midi)
    {
        render (position, m.samplePosition);
        position = juce::jmax (position, m.samplePosition);
        handle (m.getMessage());
    }
    render (position, buffer.getNumSamples());
}

} // namespace tq::test
