// The crash fall-back with the real crash plug-in: it faults in its block processing while the
// roll shows, the instrument becomes the built-in synth and the roll's hint names it. The
// fault runs in a child process of its own (the faulted code is abandoned halfway).

#include "editor/core/EditorFixture.h"
#include "hosting/HostingTestSupport.h"

#include "app/ToolRegistry.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#ifndef TQ_TEST_CRASH_BUNDLE
#error "the crash plug-in's bundle path is missing"
#endif

namespace tq
{
namespace
{

struct EditorCrash : test::EditorTest
{
};

TEST_F (EditorCrash, FaultChild_ACrashWhileTheRollShowsFallsBackToTheBuiltInSynth)
{
    if (! test::isFaultChild())
        GTEST_SKIP() << "runs in the fault tests' own process";
    const juce::String crashPath = TQ_TEST_CRASH_BUNDLE;
    ToolRegistry registry;
    AppSettings rules (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-editor-crash-" + juce::Uuid().toString() + ".json"), registry);
    rules.customScanPaths = { juce::File (crashPath).getParentDirectory().getFullPathName() };
    AppSettings::getInstance().showSynthQuickStart = false;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& host = processor->synthHost;
    host.setSettings (&rules);
    host.prepareToPlay (44100.0, 512);
    auto& e = openEditor();
    e.stopTicking();
    e.showWarningBox = [] (const juce::String& title, const juce::String& text) { ADD_FAILURE() << title << ": " << text; };

    e.onVst3FileChosen (juce::File (crashPath));
    ASSERT_TRUE (test::pumpUntil ([&] { return ! e.synthLoading; }, 20000));
    ASSERT_TRUE (host.isPluginLoaded());
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    for (int i = 0; i < 400; ++i)
        host.processBlock (buffer, none);
    int crash = -1;
    for (int i = 0; i < host.getNumParameters(); ++i)
        if (host.getParameterName (i) == "Crash")
            crash = i;
    ASSERT_GE (crash, 0);
    host.setParameterValue (crash, 1.0f);
    host.processBlock (buffer, none);  // faults inside the plug-in and returns

    ASSERT_TRUE (test::pumpUntil ([&] { return e.roll.hintText.isNotEmpty(); }, 5000));
    EXPECT_EQ (e.roll.hintText, "Tonquill Test Crash crashed while processing audio and was unloaded. The built-in synth is "
                                "active; reload the plugin to try again.");
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll) << "the view stays";
    editor.reset();
    processor.reset();  // before the load rules it reads go
}

TEST (EditorCrashFaults, RunInAProcessOfTheirOwn)
{
    if (test::isFaultChild())
        GTEST_SKIP();
    TQ_SKIP_WITHOUT_DISPLAY();
    const char* asan = std::getenv ("ASAN_OPTIONS");
    const juce::String asanOptions = juce::String (asan != nullptr ? asan : "") + ":detect_leaks=0";
    const int status = test::runThisProgram ("EditorCrash.FaultChild_*", { juce::String (test::faultChildVariable) + "=1",
                                                                           "ASAN_OPTIONS=" + asanOptions.trimCharactersAtStart (":") },
                                             false);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
}

} // namespace
} // namespace tq
