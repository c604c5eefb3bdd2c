// A real load of the test synth through the VST3 chooser's handler: one completion on the
// message thread, also when the completion is called from a loader thread; the display-mode
// change that reopens the loaded synth's editor; the unload from the synth tab.

#include "EditorFixture.h"
#include "HostedViewTestSupport.h"

#include "app/ToolRegistry.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the test synth's bundle path is missing"
#endif

namespace tq
{
namespace
{

// Loads a real VST3 bundle through the editor's file-chosen handler and follows it until the synth
// is unloaded again. The load ends asynchronously, so the test pumps messages until the replaced
// onShowMpeAdvice hook has counted a completion, and reads the host and the hosted editor only
// then. The same completion is then called from a second thread, to show that its work still runs
// on the message thread. The display mode and unload steps build on the synth loaded at the start,
// so their order matters.
struct SynthChooserLoad : test::EditorTest
{
    test::ForgivingXErrors forgiving;
    const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
    ToolRegistry registry;
    std::unique_ptr<AppSettings> loadRules;
    test::HostedSettingsGuard guard;
    juce::StringArray warnings;
    int attached = 0;
    bool attachedOffMessageThread = false;

    void SetUp() override
    {
        EditorTest::SetUp();
        TQ_SKIP_WITHOUT_DISPLAY();
        // The synth host gets its own settings object, apart from the AppSettings singleton; its
        // only custom scan path is the folder that holds the test bundle.
        loadRules = std::make_unique<AppSettings> (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-chooser-load.json"), registry);
        loadRules->customScanPaths = { juce::File (synthPath).getParentDirectory().getFullPathName() };
        auto& s = AppSettings::getInstance();
        s.pluginHostingMode = 1;
        s.synthOpensDetached = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->synthHost.setSettings (loadRules.get());
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };
        // Stands in for the advice shown after a load and serves as the completion counter. The
        // flag is or-ed, so one call off the message thread stays recorded whatever follows.
        e.onShowMpeAdvice = [this]
        {
            ++attached;
            attachedOffMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
        };
        e.setSize (1200, 800);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp was skipped for want of a display, before the processor
        // and the editor were made; hence both null checks.
        if (editor != nullptr)
        {
            editor->hostedPluginEditor->destroyFloatWindow();
            editor->hostedPluginEditor->clearHostedEditor();
        }
        if (processor != nullptr)
            processor->synthHost.unloadPlugin();
        EditorTest::TearDown();
        // The synth host was handed a raw pointer to these settings, so they are released last,
        // after the base teardown.
        loadRules.reset();
    }
};

TEST_F (SynthChooserLoad, OneCompletionOnTheMessageThreadFromAnyThread)
{
    auto& e = *editor;
    e.onVst3FileChosen (juce::File (synthPath));
    EXPECT_TRUE (e.hostedPluginEditor->loading);
    ASSERT_TRUE (test::pumpUntil ([&] { return attached > 0; }, 30000)) << warnings.joinIntoString ("\n");
    // The condition is never true, so this pumps for the full 200 ms and gives a second, unwanted
    // completion time to arrive.
    test::pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (attached, 1);
    EXPECT_FALSE (attachedOffMessageThread);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());
    EXPECT_FALSE (e.hostedPluginEditor->loading);
    EXPECT_TRUE (e.hostedPluginEditor->hasHostedEditor());

    // A loader calling back from its own thread: still one message, handled on this thread.
    auto done = e.makeSynthLoadCompletion (TonquillAudioProcessorEditor::SynthLoadSource::chooser);
    std::thread loader ([&] { done (true, {}); });
    // Joining before any pumping means that the count of 1 below is read after the completion has
    // returned on the loader thread but before this thread has handled its message.
    loader.join();
    EXPECT_EQ (attached, 1) << "nothing happens on the loader thread";
    ASSERT_TRUE (test::pumpUntil ([&] { return attached == 2; }, 5000));
    test::pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (attached, 2);
    EXPECT_FALSE (attachedOffMessageThread);

    // The display mode reopens the loaded synth's editor.
    int reopened = 0;
    // The init-capture copies the current hook before the assignment replaces it. Calling
    // e.reopenHostedEditor from inside the lambda instead would recurse without end.
    e.reopenHostedEditor = [&, reopen = e.reopenHostedEditor]
    {
        ++reopened;
        reopen();
    };
    // SetUp chose mode 1, and the mode must be 1 again after 302. Two reopenings are expected for
    // the two menu results, so the trip away and the trip back both count.
    e.onScanPathsMenuResult (303);
    e.onScanPathsMenuResult (302);
    EXPECT_EQ (AppSettings::getInstance().pluginHostingMode, 1);
    EXPECT_EQ (reopened, 2);
    EXPECT_TRUE (e.hostedPluginEditor->hasHostedEditor()) << "the same synth's editor again";

    // Unloaded from the synth tab's menu.
    e.onUnloadSynthMenuResult (1);
    EXPECT_FALSE (processor->synthHost.isPluginLoaded());
    EXPECT_FALSE (e.hostedPluginEditor->hasHostedEditor());
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
}

} // namespace
} // namespace tq
