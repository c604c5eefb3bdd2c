// Switching away from a hosted synth with the real test synth: "Switch Synth?" cancelled and
// confirmed, the browser's built-in synth, the hosted view's editor request, and the fall-back
// after a hosted synth crashed, with a fake shell and mapping strip.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "SynthViewsFakes.h"

#include "app/ToolRegistry.h"
#include "ui/ConfirmDialog.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the test synth's bundle path is missing"
#endif

namespace tq
{
namespace
{

using Tab = TonquillAudioProcessorEditor::Tab;
using test::pumpUntil;

// Loads the real test synth into an editor and leaves it by several routes: the strip's and the
// hosted view's "Switch Synth?" question, the browser's built-in choice, and the audio fault
// callback. Each route is checked on three sides: the plugin host, the processor's built-in kind
// and mappings, and what the fake shell and strip were told. Loading is asynchronous, so tests
// that need the plugin go through loadTestSynth, which pumps messages until the load ends.
// TearDown takes the pieces apart in a fixed order, views before plugin and plugin before
// settings.
struct SynthSwitch : test::EditorTest
{
    test::ForgivingXErrors forgiving;
    const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
    ToolRegistry registry;
    // The synth host gets this as a raw pointer, so it is freed only after EditorTest::TearDown.
    std::unique_ptr<AppSettings> loadRules;
    test::HostedSettingsGuard guard;
    test::FakeStrip strip;
    // Owned by the editor once attachFakes has run.
    test::FakeShell* shell = nullptr;

    void SetUp() override
    {
        EditorTest::SetUp();
        // On a skip this SetUp has made neither processor nor editor, which is why TearDown tests
        // both for null.
        TQ_SKIP_WITHOUT_DISPLAY();
        loadRules = std::make_unique<AppSettings> (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-synth-switch-" + juce::Uuid().toString() + ".json"), registry);
        // The scan path is the folder holding the bundle, not the bundle itself.
        loadRules->customScanPaths = { juce::File (synthPath).getParentDirectory().getFullPathName() };
        // These are process-wide settings, written before the editor opens so that it starts with
        // docked, plain hosting.
        auto& s = AppSettings::getInstance();
        s.pluginHostingMode = 1;
        s.synthOpensDetached = false;
        s.detachedSynthOnTop = false;
        s.showSynthQuickStart = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->synthHost.setSettings (loadRules.get());
        auto& e = openEditor();
        e.stopTicking();
        // An empty function replaces the warning box, so a load problem can't put up a window that
        // waits for a click.
        e.showWarningBox = [] (const juce::String&, const juce::String&) {};
        e.setSize (1200, 800);
        shell = &test::attachFakes (e, strip);
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            // The hosted editor has to go before unloadPlugin below, because a plugin's editor
            // must not outlive its instance.
            editor->hostedPluginEditor->destroyFloatWindow();
            editor->hostedPluginEditor->clearHostedEditor();
            // The strip belongs to the fixture; the editor only borrows it.
            editor->mappingStrip = nullptr;
        }
        if (processor != nullptr)
            processor->synthHost.unloadPlugin();
        EditorTest::TearDown();
        loadRules.reset();
    }

    void loadTestSynth()
    {
        editor->onVst3FileChosen (juce::File (synthPath));
        // Returns as soon as synthLoading drops, or fails after 20000 ms.
        ASSERT_TRUE (pumpUntil ([this] { return ! editor->synthLoading; }, 20000));
        ASSERT_TRUE (processor->synthHost.isPluginLoaded());
    }
};

TEST_F (SynthSwitch, CancellingSwitchSynthKeepsThePluginAndConfirmingShowsTheBrowser)
{
    auto& e = *editor;
    loadTestSynth();
    // Filled in first, so the blank name and text and the rating of 0 at the end prove a reset.
    strip.setSynthInfo ("Tonquill Test Synth", "guide", 1);
    strip.hooks.onNewSynth();
    auto* ask = dynamic_cast<ConfirmDialog*> (e.confirmDialog.get());
    ASSERT_NE (ask, nullptr);
    ask->onResult (false);
    EXPECT_EQ (e.confirmDialog, nullptr);
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());
    EXPECT_TRUE (e.hostedPluginEditor->hasHostedEditor());

    // The hosted view's close glyph asks the same question.
    e.hostedPluginEditor->onCloseEditor();
    ask = dynamic_cast<ConfirmDialog*> (e.confirmDialog.get());
    ASSERT_NE (ask, nullptr);
    // Both are forced to the state of a shown built-in synth, which gives the confirmed switch
    // something to undo.
    e.builtInSynthShown = true;
    shell->setVisible (true);
    ask->onResult (true);
    EXPECT_FALSE (processor->synthHost.isPluginLoaded());
    // Unlike the menu's unload, which keeps the instrument mode, a confirmed switch sets it to
    // none.
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::none);
    EXPECT_FALSE (e.builtInSynthShown);
    EXPECT_FALSE (shell->isVisible());
    EXPECT_TRUE (e.hostedPluginEditor->isVisible());
    EXPECT_EQ (strip.name, "");
    EXPECT_EQ (strip.text, "");
    EXPECT_EQ (strip.rating, 0);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    // The condition is never true, so this pumps for the full 20 ms and lets posted messages
    // arrive before TearDown.
    pumpUntil ([] { return false; }, 20);
}

TEST_F (SynthSwitch, TheBrowsersBuiltInSynthUnloadsAndShowsTheShell)
{
    auto& e = *editor;
    loadTestSynth();
    // Target 1 is the marker that the reset has to remove.
    processor->mapParameter (3, 1, "Gain", 0);
    e.hostedPluginEditor->onBuiltInSynthChosen();
    EXPECT_FALSE (processor->synthHost.isPluginLoaded());
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_NE (processor->getMappableParameter (3)->getTargetIndex(), 1) << "mappings reset";
    EXPECT_FALSE (e.hostedPluginEditor->isVisible());
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (shell->tab, 0);
    EXPECT_EQ (shell->getBounds(), e.hostedPluginEditor->getBounds());
    EXPECT_EQ (strip.name, "Tonquill Synth");
    EXPECT_EQ (strip.text, "Fully MPE compatible out of the box");
    EXPECT_EQ (e.synthTabButton.label, "Piano Roll");
}

TEST_F (SynthSwitch, TheViewsEditorRequestCaptionsTheLoadedPlugin)
{
    auto& e = *editor;
    EXPECT_EQ (e.hostedPluginEditor->createEditor(), nullptr) << "nothing loaded";
    loadTestSynth();
    e.hostedPluginEditor->clearHostedEditor();  // one editor per instance
    // Emptied after the load so that the caption checked below can only come from createEditor.
    e.hostedPluginEditor->caption.clear();
    auto made = e.hostedPluginEditor->createEditor();
    EXPECT_NE (made, nullptr);
    EXPECT_EQ (e.hostedPluginEditor->caption, "Tonquill Test Synth");
}

TEST_F (SynthSwitch, ACrashFallsBackToTheBuiltInSynthWithAHint)
{
    auto& e = *editor;
    // The callback is called directly with a name; no plugin has to crash for the fall-back to
    // run.
    ASSERT_TRUE (processor->synthHost.onAudioFault != nullptr);
    processor->setBuiltInKind (BuiltInInstrumentType::none);
    processor->mapParameter (7, 2, "Gain", 0);

    // The roll shows: only the instrument changes.
    e.setActiveTab (Tab::PianoRoll);
    processor->synthHost.onAudioFault ("Bad Synth");
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_NE (processor->getMappableParameter (7)->getTargetIndex(), 2);
    EXPECT_EQ (e.getActiveTab(), Tab::PianoRoll);
    EXPECT_TRUE (shell->calls.isEmpty());
    EXPECT_EQ (strip.name, "Tonquill Synth");
    EXPECT_EQ (e.roll.hintText, "Bad Synth crashed while processing audio and was unloaded. The built-in synth is active; "
                                "reload the plugin to try again.");

    // The synth view shows: the shell takes the hosted view's place.
    e.setActiveTab (Tab::Synth);
    // Made visible so that hiding it can be seen.
    strip.setVisible (true);
    processor->synthHost.onAudioFault ("Other");
    EXPECT_FALSE (e.hostedPluginEditor->isVisible());
    // The whole log holds one entry, so the first fault, with the roll showing, asked nothing of
    // the shell.
    EXPECT_EQ (shell->calls.joinIntoString (","), "tab 0");
    EXPECT_EQ (shell->getBounds(), e.hostedPluginEditor->getBounds());
    EXPECT_FALSE (strip.isVisible());
    EXPECT_TRUE (e.roll.hintText.startsWith ("Other crashed"));
}

} // namespace
} // namespace tq
