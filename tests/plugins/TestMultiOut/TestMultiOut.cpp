// The multi-output test instrument: output channel c (0 to 5) carries the constant
// (c + 1) / 100 on every sample.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

class TestMultiOut : public juce::AudioProcessor
{
public:
    TestMultiOut()
        : AudioProcessor (BusesProperties()
                              .withOutput ("Main", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Aux 1", juce::AudioChannelSet::stereo(), false)
                              .withOutput ("Aux 2", juce::AudioChannelSet::stereo(), false))
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }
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
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
            return false;
        for (const auto& bus : layouts.outputBuses)
            if (! bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
                return false;
        return true;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), (float) (ch + 1) / 100.0f, buffer.getNumSamples());
    }
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestMultiOut();
}
