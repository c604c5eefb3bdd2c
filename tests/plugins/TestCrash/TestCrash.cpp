// The crash test instrument: a quiet tone until asked to fault. A fault is a write to a page
// that allows no access, so it is a real memory-access fault at a known place in this module.

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace
{

bool crashRequested (const char* when)
{
    const char* value = std::getenv ("TQ_TEST_CRASH");
    return value != nullptr && std::strcmp (value, when) == 0;
}

[[gnu::noinline]] void faultNow()
{
    static void* const page = mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*> (page) = 1;
}

class TestCrash : public tq::test::PluginDefaults<juce::AudioProcessor>
{
public:
    TestCrash()
        : PluginDefaults (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        if (crashRequested ("create"))
            faultNow();
        addParameter (crash = new juce::AudioParameterFloat (juce::ParameterID { "crash", 1 }, "Crash", 0.0f, 1.0f, 0.0f));
    }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double, int) override
    {
        if (crashRequested ("prepare"))
            faultNow();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (crash->get() > 0.5f)
            faultNow();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.125f, buffer.getNumSamples());
    }

private:
    juce::AudioParameterFloat* crash = nullptr;
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestCrash();
}
