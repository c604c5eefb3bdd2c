// The synth menu's results, the synth tab's unload menu, loads by path and the scan-folder
// rules, against a view that records what the editor asks of it.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"

#include "editor/hosted/HostedPluginEditor.h"
#include "hosting/PluginScanner.h"
#include "support/BareHostedView.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Feeds menu ids, file choices and load results to the editor and compares the calls logged by a
// recording view in place of the real hosted one. The SynthHandlers fixture also collects the
// warnings and counts how often the mixer is placed, so a test can check both what happened and in
// which order. Loads finish later through the message loop, so tests that start one pump messages
// until synthLoading is false. The last test needs no editor and checks the chooser's start folder
// on a temporary home.
struct RecordingView : test::BareHostedView
{
    void destroyFloatWindow() override { calls.add ("float"); }
    void clearHostedEditor() override { calls.add ("clear"); }
    void setLoadingState (bool loading, const juce::String& name) override
    {
        calls.add (loading ? "loading " + name : "loaded");
    }
    void setBrowserControlsVisible (bool visible) override { calls.add (visible ? "controls" : "no controls"); }
    void confirmDeepScan() override { calls.add ("deep scan"); }

    juce::StringArray calls;
};

struct SynthHandlers : test::EditorTest
{
    RecordingView view;
    juce::StringArray warnings;
    int mixerPlacements = 0;

    void SetUp() override
    {
        EditorTest::SetUp();
        // The catalogue starts empty: no scan results left by an earlier test's deep scan.
        getScanResultsCacheFile().deleteFile();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.stopTicking();
        // The real view stays out of the catalogue: shown, it would load or scan one.
        e.hostedPluginEditor->scanner = nullptr;
        e.hostedView = &view;
        // A failed load adds a line here instead of opening a message box, so tests can read the
        // text and count the reports.
        e.showWarningBox = [this] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };
        e.onUpdateMixerPanelPlacement = [this] { ++mixerPlacements; };
    }

    // The recording view dies with this fixture, so the editor gets its own view back before the
    // base class cleans up.
    void TearDown() override
    {
        if (editor != nullptr)
            editor->hostedView = editor->hostedPluginEditor.get();
        EditorTest::TearDown();
    }

    // Writes straight into the processor's catalogue without a scan; the path need not exist.
    void addEntry (const juce::String& name, const juce::String& path)
    {
        PluginScanner::PluginEntry entry;
        entry.name = name;
        entry.file = juce::File (path);
        processor->getPluginScanner().addEntries ({ entry });
    }
};

TEST_F (SynthHandlers, MenuIdsDoWhatTheyName)
{
    auto& e = *editor;
    using Tab = TonquillAudioProcessorEditor::Tab;
    struct Case
    {
        int id;
        const char* calls;
        BuiltInInstrumentType kind;
        Tab tab;
    };
    // The rows build on each other, because the chosen kind carries over. 50 comes after 51 and 52
    // so that the rows below it, which choose nothing, find the synth.
    const Case cases[] = {
        { 51, "float,clear", BuiltInInstrumentType::sampler, Tab::Synth },
        { 52, "float,clear", BuiltInInstrumentType::soundFont, Tab::Synth },
        { 50, "float,clear", BuiltInInstrumentType::synth, Tab::Synth },
        { 3, "deep scan", BuiltInInstrumentType::synth, Tab::PianoRoll },
        { 2, "float,clear", BuiltInInstrumentType::synth, Tab::PianoRoll },
        // Dismissed, unknown, and a detected synth beyond the (empty) list: nothing.
        { 0, "", BuiltInInstrumentType::synth, Tab::PianoRoll },
        { 4, "", BuiltInInstrumentType::synth, Tab::PianoRoll },
        { 99, "", BuiltInInstrumentType::synth, Tab::PianoRoll },
        { 100, "", BuiltInInstrumentType::synth, Tab::PianoRoll },
    };
    for (const auto& c : cases)
    {
        view.calls.clear();
        // Each row starts from the piano roll, so ending on the synth tab shows that the id
        // switched it.
        e.setActiveTab (Tab::PianoRoll);
        e.onSynthMenuResult (c.id);
        EXPECT_EQ (view.calls.joinIntoString (","), c.calls) << c.id;
        EXPECT_EQ (processor->getBuiltInKind(), c.kind) << c.id;
        EXPECT_EQ (e.getActiveTab(), c.tab) << c.id;
    }
    EXPECT_EQ (e.synthTabButton.label, "Synth") << "unload names the tab again";
    // The three are ids 51, 52 and 50; unloading and the deep scan do not place the mixer.
    EXPECT_EQ (mixerPlacements, 3) << "each built-in choice re-places the mixer";
    EXPECT_FALSE (e.synthLoading);
}

TEST_F (SynthHandlers, ALoadByPathBeginsInOrderAndEndsOnceWithTheControlsBack)
{
    auto& e = *editor;
    e.onVst3FileChosen (juce::File ("/nonexistent/dir/My.Synth.vst3"));
    // The name shown is the file name less its last extension only, so the dot inside My.Synth
    // stays.
    EXPECT_EQ (view.calls.joinIntoString (","), "float,clear,loading My.Synth");
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_TRUE (e.synthLoading);

    ASSERT_TRUE (test::pumpUntil ([&] { return ! e.synthLoading; }, 20000));
    // Another 50 ms of messages gives a second completion the chance to show up in the log and the
    // warnings.
    test::pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (view.calls.joinIntoString (","), "float,clear,loading My.Synth,loaded,controls");
    ASSERT_EQ (warnings.size(), 1) << "one completion, reported through the attach step";
    EXPECT_TRUE (warnings[0].startsWith ("Failed to load plugin: "));

    view.calls.clear();
    // An empty file is what a cancelled chooser gives; nothing may be unloaded for it.
    e.onVst3FileChosen (juce::File());  // cancelled
    EXPECT_TRUE (view.calls.isEmpty());
    EXPECT_FALSE (e.synthLoading);
}

TEST_F (SynthHandlers, ADetectedSynthLoadsItsCataloguePath)
{
    addEntry ("Alpha", "/nowhere/Alpha.vst3");
    addEntry ("Beta", "/nowhere/Beta Two.vst3");
    // Detected synths are numbered from 100, so two entries take 100 and 101, and 102 is the first
    // id past the end.
    editor->onSynthMenuResult (102);
    EXPECT_TRUE (view.calls.isEmpty()) << "beyond the list";
    // The position is looked up by name, so the test does not depend on the catalogue's order. A
    // missing entry gives 0, the dismissed id, and the next check then fails.
    const int beta = [this] {
        const auto entries = processor->getPluginScanner().copyAllEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "Beta")
                return 100 + static_cast<int> (i);
        return 0;
    }();
    editor->onSynthMenuResult (beta);
    // The name comes from the file, Beta Two, and not from the entry's name, Beta.
    EXPECT_EQ (view.calls.joinIntoString (","), "float,clear,loading Beta Two");
    // The load is allowed to finish before TearDown swaps out the view it reports to.
    ASSERT_TRUE (test::pumpUntil ([this] { return ! editor->synthLoading; }, 20000));
}

TEST_F (SynthHandlers, ACompletionForAClosedEditorDoesNothing)
{
    // Made while the editor lives, then called from another thread after it is gone. The join ends
    // the call itself, and the pump below runs whatever it may have posted.
    auto done = editor->makeSynthLoadCompletion (TonquillAudioProcessorEditor::SynthLoadSource::chooser);
    editor.reset();
    std::thread loader ([&] { done (false, "late"); });
    loader.join();
    test::pumpUntil ([] { return false; }, 50);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (SynthHandlers, UnloadMenuOfTheSynthTab)
{
    auto& e = *editor;
    EXPECT_EQ (test::describeMenu (e.buildUnloadSynthMenu()).joinIntoString ("|"), "#|Unload Synth =1");
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    // A wrong label on purpose, so that the return to Synth after unloading can be seen.
    e.synthTabButton.setLabel ("Piano Roll");
    for (const int id : { 0, 2 })
        e.onUnloadSynthMenuResult (id);
    EXPECT_TRUE (view.calls.isEmpty());
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);

    e.onUnloadSynthMenuResult (1);
    EXPECT_EQ (view.calls.joinIntoString (","), "float,clear");
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
    EXPECT_NE (e.synthTabButton.onRightClick, nullptr);
}

TEST (ScanFolderStart, OwnFolderElseTheSystemOne)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("home-" + juce::Uuid().toString());
    home.createDirectory();
    EXPECT_EQ (TonquillAudioProcessorEditor::scanFolderChooserStart (home), juce::File ("/usr/lib/vst3"));
    // Existing is not enough: a plain file of that name still leads to the system folder. It has
    // to be deleted before the directory can take its name.
    home.getChildFile (".vst3").replaceWithText ("a file, not a folder");
    EXPECT_EQ (TonquillAudioProcessorEditor::scanFolderChooserStart (home), juce::File ("/usr/lib/vst3"));
    home.getChildFile (".vst3").deleteFile();
    home.getChildFile (".vst3").createDirectory();
    EXPECT_EQ (TonquillAudioProcessorEditor::scanFolderChooserStart (home), home.getChildFile (".vst3"));
    home.deleteRecursively();
}

} // namespace
} // namespace tq
