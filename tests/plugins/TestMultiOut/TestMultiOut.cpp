// The multi-output test instrument: output channel c (0 to 5) carries the constant
// (c + 1) / 100 on every sample.

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

// Fills each channel of the buffer with its own constant, so a channel that ends up in the wrong
// place can be told by its value. No MIDI, parameter or earlier block influences the result.
class TestMultiOut : public tq::test::PluginDefaults<juce::AudioProcessor>
{
public:
    TestMultiOut()
        : PluginDefaults (BusesProperties()
                              .withOutput ("Main", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Aux 1", juce::AudioChannelSet::stereo(), false)
                              .withOutput ("Aux 2", juce::AudioChannelSet::stereo(), false))
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
            return false;
        // The auxiliary buses start disabled and may each be switched on separately, but only as
        // stereo.
        for (const auto& bus : layouts.outputBuses)
            if (! bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
                return false;
        return true;
    }


    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The number is the channel's index in the whole buffer, not within its bus: index 2, the
        // third channel, carries 0.03.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), (float) (ch + 1) / 100.0f, buffer.getNumSamples());
    }
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestMultiOut();
}
