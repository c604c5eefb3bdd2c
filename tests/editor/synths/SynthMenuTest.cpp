// The synth menu: its items for each instrument state, and what each result does (built-in
// instruments with and without the parameter mappings, unload, scans, detected synths whose
// entry vanished), against the editor with a real processor.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"

#include "ui/ConfirmDialog.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Drives the editor's synth menu through buildSynthMenu and onSynthMenuResult on a real processor,
// then checks the instrument, mappings, labels and scan counts that follow. The fixture replaces
// the browser card with one that counts calls, so a requested scan shows up as a number and no
// folder is searched. SetUp makes the processor first, opens the editor on it and stops its
// ticking. The later tests leave the menu for the hosted view's close question, window growth in
// full screen, and an editor destroyed during a load.
struct CountingBrowser : SynthBrowserCard
{
    juce::Component component;
    int quickScans = 0, deepScans = 0, rebuilds = 0;
    juce::Component& getComponent() override { return component; }
    void setControlsVisible (bool) override {}
    bool isMpeColumnEmpty() const override { return false; }
    void rebuildSynthList() override { ++rebuilds; }
    void startQuickScan (bool) override { ++quickScans; }
    void confirmDeepScan() override { ++deepScans; }
};

using test::describeMenu;

struct SynthMenuTest : test::EditorTest
{
    // Not owned: SetUp moves the card into the hosted view, so this pointer is good only while the
    // editor lives.
    CountingBrowser* browser = nullptr;
    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        auto card = std::make_unique<CountingBrowser>();
        // Taken before the move below, which leaves card null.
        browser = card.get();
        e.hostedPluginEditor->setBrowser (std::move (card));
    }
};

TEST_F (SynthMenuTest, ItemsFollowTheInstrumentAndTheCatalogue)
{
    auto& e = *editor;
    const auto tick = juce::String::fromUTF8 ("\xe2\x9c\x93 ");
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    auto items = describeMenu (e.buildSynthMenu());
    // In these strings "=50" is the id later handed to onSynthMenuResult, "-" a separator and "#"
    // a section heading. The tick sits on the active built-in instrument.
    EXPECT_EQ (items.joinIntoString ("|"), (tick + "Tonquill Synth =50|Tonquill Sampler =51|Tonquill SF Loader =52|-|"
                                            "Browse for VST3... =1|-|Scan for all VSTs... =3"));
    EXPECT_EQ (browser->quickScans, 1) << "no catalogue and no cache: a quick scan starts; the menu shows at once";

    PluginScanner::PluginEntry a, b;
    a.name = "Alpha";
    a.file = juce::File ("/p/Alpha.vst3");
    b.name = "Beta";
    b.file = juce::File ("/p/Beta.vst3");
    // Detected synths get ids from 100 in list order, so Alpha is 100 and Beta 101.
    processor->getPluginScanner().addEntries ({ a, b });
    processor->setBuiltInKind (BuiltInInstrumentType::soundFont);
    items = describeMenu (e.buildSynthMenu());
    EXPECT_EQ (items.joinIntoString ("|"), ("Tonquill Synth =50|Tonquill Sampler =51|" + tick + "Tonquill SF Loader =52|-|"
                                            "Browse for VST3... =1|-|#Detected Synths|Alpha =100|Beta =101|-|Scan for all VSTs... =3"));
    EXPECT_EQ (browser->quickScans, 1) << "a catalogue in memory: no scan";
}

TEST_F (SynthMenuTest, ResultsSwitchInstrumentsKeepOrResetMappingsAndIgnoreVanishedEntries)
{
    auto& e = *editor;
    // Target 777 is a marker: it must survive the sampler and be gone after the synth. The sampler
    // therefore has to be tried first.
    processor->mapParameter (120, 777, "Cutoff", 0);
    e.onSynthMenuResult (51);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::sampler);
    EXPECT_EQ (processor->getMappableParameter (120)->getTargetIndex(), 777) << "the sampler keeps the mappings";
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);

    e.onSynthMenuResult (50);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_NE (processor->getMappableParameter (120)->getTargetIndex(), 777) << "the built-in synth resets them";

    e.onSynthMenuResult (52);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::soundFont);

    e.onSynthMenuResult (3);
    EXPECT_EQ (browser->deepScans, 1);

    // A detected synth whose entry is gone, a dismissed menu, unknown ids: nothing.
    for (const int id : { 100, 0, 4, 99 })
        e.onSynthMenuResult (id);
    // No entry was added in this test, so id 100 has no first catalogue entry to load.
    EXPECT_FALSE (e.hostedPluginEditor->loading);

    // The handler takes id 2 although the menus listed in the test above don't offer it.
    e.onSynthMenuResult (2);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::soundFont) << "unload keeps the instrument mode";
}

TEST_F (SynthMenuTest, TheChromesCloseGlyphAsksBeforeLeavingTheSynth)
{
    auto& e = *editor;
    auto& view = *e.hostedPluginEditor;
    // A plain component plays the plugin's editor, so the question can be tested with no plugin
    // loaded.
    auto stand = std::make_unique<juce::Component>();
    stand->setSize (300, 200);
    view.setHostedEditor (std::move (stand), "Some Synth");
    view.onCloseEditor();
    EXPECT_TRUE (view.hiddenByApp) << "the synth's window is hidden while the question shows";
    auto* ask = dynamic_cast<ConfirmDialog*> (e.confirmDialog.get());
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->title, "Switch Synth?");
    EXPECT_EQ (ask->message, "Your current synth settings will be lost.");
    EXPECT_EQ (ask->confirmLabel, "Switch");
    ask->onResult (false);
    EXPECT_FALSE (view.hiddenByApp) << "cancel shows it again";
    EXPECT_TRUE (view.hasHostedEditor());

    // Answering a question ends that dialog, so the second one is fetched afresh from
    // confirmDialog and not reached through ask.
    view.onCloseEditor();
    dynamic_cast<ConfirmDialog*> (e.confirmDialog.get())->onResult (true);
    EXPECT_FALSE (view.hasHostedEditor()) << "switch leaves the synth";
    EXPECT_EQ (e.synthTabButton.label, "Synth");
}

TEST_F (SynthMenuTest, FullScreenChangesTheLimitsButNotTheSize)
{
    auto& e = *editor;
    e.setSize (1000, 700);
    e.fullscreen = true;
    // The request is larger than the window, yet in full screen only the constrainer's limits may
    // follow it.
    e.growWindowForHostedEditor (1300, 900);
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 700);
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 600);
    // The sum comes to 1322, which is 22 more than the requested hosted width of 1300.
    EXPECT_GE (e.getConstrainer()->getMaximumWidth(), 1322 + 200 - 200);
    e.fullscreen = false;
    e.growWindowForHostedEditor (300, 200);
    EXPECT_EQ (e.getWidth(), 1000) << "never smaller than the window is";
}

TEST_F (SynthMenuTest, AnEditorClosedDuringALoadDropsTheResult)
{
    auto& e = *editor;
    // The shown name is the file name without folder or extension: "/nonexistent/Gone.vst3" gives
    // "Gone".
    e.startSynthLoad ("/nonexistent/Gone.vst3", TonquillAudioProcessorEditor::SynthLoadSource::chooser);
    EXPECT_EQ (e.hostedPluginEditor->loadingName, "Gone");
    editor.reset();
    // Runs the message loop for about 50 x 10 ms, so a result posted after the editor's end still
    // gets delivered within the test.
    for (int i = 0; i < 50; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    SUCCEED() << "no crash: the posted result found no editor";
}

} // namespace
} // namespace tq
