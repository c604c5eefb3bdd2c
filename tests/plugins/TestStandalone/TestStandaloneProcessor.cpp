// A silent stereo instrument with a self-test that always passes: it writes the report named
// by "--selftest-out=" (or "tonquill-selftest.txt" in the user's own folder of the temporary
// folder) and ends the process with 0, as the real instrument does after its checks.

#include "platform/PrivateFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{

// Writes a fixed pass report and ends the process, started by the processor's constructor through
// the message queue when the standalone application gets "--selftest". If the output argument
// occurs more than once, the last one wins; a relative path is taken from the working directory
// and an absolute one is used as it is. The report must be written before _Exit, which runs no
// destructors or exit handlers.
void runSelfTest()
{
    auto report = tq::platform::getOwnTempFolder().getChildFile ("tonquill-selftest.txt");
    for (const auto& a : juce::JUCEApplicationBase::getCommandLineParameterArray())
        if (a.startsWith ("--selftest-out="))
            report = juce::File::getCurrentWorkingDirectory().getChildFile (a.fromFirstOccurrenceOf ("=", false, false).unquoted());
    report.replaceWithText ("PASS test processor - created\nSELFTEST PASS\n");
    std::_Exit (0);
}

class TestStandaloneProcessor : public juce::AudioProcessor
{
public:
    TestStandaloneProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // Both conditions are needed: inside a plug-in host the command line belongs to the host,
        // and the self-test would end its process. callAsync puts the test off until the message
        // loop runs, so the constructor can finish first.
        if (wrapperType == wrapperType_Standalone
            && juce::JUCEApplicationBase::getCommandLineParameterArray().contains ("--selftest"))
            juce::MessageManager::callAsync ([] { runSelfTest(); });
    }

    const juce::String getName() const override { return "Tonquill Test Standalone"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The output buffer can arrive with old content, so silence has to be written.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Four bytes without a terminating zero, so a saved state is not empty; setStateInformation
    // ignores them.
    void getStateInformation (juce::MemoryBlock& data) override { data.append ("test", 4); }
    void setStateInformation (const void*, int) override {}
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestStandaloneProcessor();
}
