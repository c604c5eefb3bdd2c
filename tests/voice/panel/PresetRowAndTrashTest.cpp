// The preset row and the start-up load through the panel's host, and the take row's Trash.

#include "platform/AppFolders.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "voice/panel/RoutesPage.h"
#include "voice/panel/VoicePanelRig.h"
#include "voice/presets/VoicePresetFlow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tq
{
namespace
{

// Records what the preset and trash code asks of its host. A rebuild is only counted, so the panel
// under test stays alive after a load or save.
struct FlowHost : testpanel::RigHost
{
    std::vector<std::pair<juce::String, juce::String>> tips;
    int rebuilds = 0, routeListStores = 0;
    std::vector<bool> trackerSwitches;
    void showHeaderTip (const juce::String& t, const juce::String& d) override { tips.emplace_back (t, d); }
    void recreateVoicePanel() override { ++rebuilds; }
    void storeVoiceRouteLists() override { ++routeListStores; }
    void setVoiceTrackerActive (bool on) override
    {
        // The rig's own handling still runs; the list adds the order and number of the switches.
        RigHost::setVoiceTrackerActive (on);
        trackerSwitches.push_back (on);
    }
};

// Documents is redirected into a temporary folder for the life of the fixture. The order of the
// members matters: redirect takes its path from docs, so docs has to be built before it and
// destroyed after it.
struct PresetFlow : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder docs;
    platform::ScopedFolderOverride redirect { platform::UserFolder::documents, docs.child ("Documents") };
    FlowHost host;

    juce::File preset (const juce::String& name, const juce::String& xml)
    {
        const auto f = getVoicePresetsFolder().getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (xml));
        return f;
    }
};

// A load touches the tracker, the panel state and the host together: the engine values land in the
// tracker, the route rows in the state with one store, the live tracker is switched on and one
// rebuild is requested.
TEST_F (PresetFlow, LoadingShowsTheResultAndRebuildsThePanel)
{
    const auto f = preset ("Lead.tvp", "<TQVoicePreset><Engine sensitivity=\"0.6\" routeSlots=\"4,1\"/>"
                                        "<UI previewMonitor=\"1\"/></TQVoicePreset>");
    EXPECT_TRUE (loadVoicePreset (host, f, false));
    EXPECT_FLOAT_EQ (host.tracker.sensitivity.load(), 0.6f);
    EXPECT_EQ (host.state.routeSlots, (std::vector<int> { 4, 1 }));
    EXPECT_EQ (host.routeListStores, 1);
    EXPECT_EQ (host.trackerSwitches, std::vector<bool> { true });
    EXPECT_EQ (host.rebuilds, 1);
    ASSERT_EQ (host.tips.size(), 1u);
    EXPECT_EQ (host.tips[0].first, "Preset loaded: Lead");
    EXPECT_EQ (host.tips[0].second, "All tabs applied.");

    // The root tag decides whether a file is a preset. A refused file leaves the rebuild count at
    // 1 and names the file, extension included, in the notice.
    const auto foreign = preset ("Other.tvp", "<VoiceProfile/>");
    EXPECT_FALSE (loadVoicePreset (host, foreign, false));
    EXPECT_EQ (host.tips.back().first, "Could not read preset");
    EXPECT_EQ (host.tips.back().second, "Other.tvp");
    EXPECT_EQ (host.rebuilds, 1);
}

// The flag is passed by reference and set by the first attempt even when there is no file to load.
// A Default preset that appears later is therefore ignored until a caller comes with a fresh flag.
TEST_F (PresetFlow, DefaultLoadsSilentlyOncePerProcessor)
{
    bool loadedBefore = false;
    EXPECT_FALSE (loadDefaultVoicePresetOnce (host, loadedBefore));  // none saved yet
    EXPECT_TRUE (loadedBefore);
    preset ("Default.tvp", "<TQVoicePreset><Engine octaveShift=\"1\"/><UI previewMonitor=\"1\"/></TQVoicePreset>");
    EXPECT_FALSE (loadDefaultVoicePresetOnce (host, loadedBefore));  // the processor's flag is spent
    bool freshProcessor = false;
    EXPECT_TRUE (loadDefaultVoicePresetOnce (host, freshProcessor));
    EXPECT_EQ (host.tracker.octaveShift.load(), 1);
    EXPECT_TRUE (host.tips.empty());
    // The preset asks for previewMonitor, as the one in the loading test does, yet no switch
    // reaches the host on this path.
    EXPECT_TRUE (host.trackerSwitches.empty());  // the live preview is left alone
}

TEST_F (PresetFlow, TheRowListsSavesAndAsksBeforeAFixReplacesAFile)
{
    preset ("b.tvp", "<TQVoicePreset/>");
    preset ("A.tvp", "<TQVoicePreset/>");
    VoiceSettingsComponent panel (host);
    auto& row = panel.routesPage->presetRow;
    // Items show file names without the extension, "A" ahead of "b" although b.tvp was written
    // first, and nothing is selected at the start.
    ASSERT_EQ (panel.frame.panelPresetBox.getNumItems(), 2);
    EXPECT_EQ (panel.frame.panelPresetBox.getItemText (0), "A");
    EXPECT_EQ (panel.frame.panelPresetBox.getText(), "");

    host.tracker.gateOn = 0.2f;
    const auto folder = getVoicePresetsFolder();
    // The chosen name's extension is replaced, not extended, so "My.Voice" is saved as My.tvp. No
    // such file exists yet, so it is written without a question.
    row.onVoicePresetFileChosen (folder.getChildFile ("My.Voice"));
    EXPECT_TRUE (folder.getChildFile ("My.tvp").existsAsFile());
    EXPECT_EQ (host.tips.back().first, "Preset saved: My");
    testpanel::turnMessageLoop (50);
    EXPECT_EQ (host.rebuilds, 1);

    // "b" chosen without an extension lands on the existing b.tvp: asked first.
    int asked = 0;
    std::function<void (bool)> answer;
    // The answer callback is kept rather than called, which stands for a dialog still open: the
    // row has to return without writing and finish the save when the answer arrives.
    row.confirmReplace = [&] (const juce::File& target, std::function<void (bool)> a) {
        ++asked;
        EXPECT_EQ (target.getFileName(), "b.tvp");
        answer = std::move (a);
    };
    row.onVoicePresetFileChosen (folder.getChildFile ("b"));
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (folder.getChildFile ("b.tvp").loadFileAsString(), "<TQVoicePreset/>");
    // A refusal leaves the file alone. The same callback is then called with true; the old text
    // has no Engine element, so finding one proves that the file was rewritten.
    answer (false);
    EXPECT_EQ (folder.getChildFile ("b.tvp").loadFileAsString(), "<TQVoicePreset/>");
    answer (true);
    EXPECT_TRUE (folder.getChildFile ("b.tvp").loadFileAsString().contains ("Engine"));

    // A write that fails names the path.
    const auto blocked = folder.getChildFile ("Blocked.tvp");
    // A folder with the preset's name can't be overwritten by a file, which forces the write to
    // fail. The confirm function above expects "b.tvp" only, so a question about this target would
    // fail the test too.
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    row.onVoicePresetFileChosen (blocked);
    EXPECT_EQ (host.tips.back().first, "Could not save preset");
    EXPECT_EQ (host.tips.back().second, blocked.getFullPathName());

    // Choosing a menu item loads it on a later turn of the loop.
    panel.frame.panelPresetBox.setSelectedId (1, juce::sendNotificationSync);
    // The previous notice is still the latest one right after the synchronous selection, so the
    // load hasn't run yet. A load asks the host to recreate the panel that owns this box, and the
    // delay lets the box's callback finish first.
    EXPECT_EQ (host.tips.back().first, "Could not save preset");
    testpanel::turnMessageLoop (50);
    EXPECT_EQ (host.tips.back().first, "Preset loaded: A");
}


TEST_F (PresetFlow, TrashMovesTheTakeAndClearsTheLastTake)
{
    // On Linux the home trash lives in the Trash folder under XDG_DATA_HOME. Pointing the variable
    // at the temporary folder keeps the user's real trash out of the test.
    const auto data = docs.child ("data");
    const auto* previous = std::getenv ("XDG_DATA_HOME");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    const juce::String saved = previous != nullptr ? juce::String (previous) : juce::String();
    ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);

    const auto take = docs.child ("take_1.wav");
    ASSERT_TRUE (take.replaceWithText ("RIFF"));
    host.state.lastTakeFile = take;
    VoiceSettingsComponent panel (host);
    panel.frame.takeRow.getLastTakePath = [this] { return host.state.lastTakeFile.getFullPathName(); };
    panel.frame.takeRow.getScanLayerPath = [] { return juce::String(); };
    // triggerClick only posts the click, so the loop must turn before the effects can be checked.
    panel.frame.takeTrashButton.triggerClick();
    testpanel::turnMessageLoop (20);
    EXPECT_FALSE (take.exists());
    // A trashed file has two parts: the file itself under files, and a .trashinfo record under
    // info.
    EXPECT_TRUE (data.getChildFile ("Trash/files/take_1.wav").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Trash/info/take_1.wav.trashinfo").existsAsFile());
    EXPECT_EQ (host.state.lastTakeFile, juce::File());
    ASSERT_FALSE (host.tips.empty());
    EXPECT_EQ (host.tips.back().first, "Moved to Trash: take_1.wav");
    EXPECT_EQ (host.tips.back().second, "Recoverable from the Trash if you need it back.");

    // Nothing to trash: no notice. A refused move: the failure notice, the last take kept.
    host.tips.clear();
    // The successful move has emptied lastTakeFile, so this second call finds no take and returns
    // without a notice.
    panel.routesPage->takeActions.moveTakeToTrash();
    EXPECT_TRUE (host.tips.empty());
    const auto other = docs.child ("take_2.wav");
    ASSERT_TRUE (other.replaceWithText ("RIFF"));
    host.state.lastTakeFile = other;
    // The move itself is a replaceable function. This one fails and fills in an error text, and
    // the row must then keep lastTakeFile pointing at the file that is still there.
    panel.routesPage->takeActions.moveToTrash = [] (const juce::File&, juce::String& e) {
        e = "busy";
        return false;
    };
    panel.routesPage->takeActions.moveTakeToTrash();
    EXPECT_EQ (host.tips.back().first, "Could not delete take_2.wav");
    EXPECT_EQ (host.state.lastTakeFile, other);

    // The environment belongs to the whole process and later tests may read it. A variable that
    // was absent is removed again rather than left as an empty string.
    if (previous != nullptr)
        ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");
}

// The check on whether a target may be written comes before the question about replacing it, so
// the user is never asked to confirm a save that would then be refused.
TEST_F (PresetFlow, SavingRefusesWhatMayNotBeWrittenBeforeAsking)
{
    VoiceSettingsComponent panel (host);
    auto& row = panel.routesPage->presetRow;
    std::vector<juce::File> asked;
    std::function<void (bool)> answer;
    row.confirmReplace = [&] (const juce::File& target, std::function<void (bool)> a) {
        asked.push_back (target);
        answer = std::move (a);
    };
    const auto folder = getVoicePresetsFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto cases = test::makeRefusedWrites (folder, "Lead.tvp");
    // Without at least two cases the loop below could pass while checking next to nothing.
    ASSERT_GE (cases.size(), 2u);
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.file.getFileName());
        // Both spellings must end at the same target: a check made on the name before ".tvp" is
        // added would look at a different file.
        for (const auto& chosen : { refused.file, refused.file.withFileExtension ({}) })  // with and without ".tvp"
        {
            row.onVoicePresetFileChosen (chosen);
            EXPECT_TRUE (asked.empty()) << "asked whether to replace it";
            ASSERT_FALSE (host.tips.empty());
            // The notice carries the full path and, on a second line, the reason that belongs to
            // the case.
            EXPECT_EQ (host.tips.back(), std::make_pair (juce::String ("Could not save preset"),
                                                         refused.file.getFullPathName() + "\n" + refused.reason));
            EXPECT_TRUE (test::leftAsItWas (refused));
        }
    }
    // The loop turns first so that a rebuild posted for later would be counted as well.
    testpanel::turnMessageLoop (50);
    EXPECT_EQ (host.rebuilds, 0);

    // An ordinary preset chosen by its full name: the row asks (the chooser no longer does).
    const auto mine = preset ("Mine.tvp", "<TQVoicePreset/>");
    row.onVoicePresetFileChosen (mine);
    // One entry in the list also shows that none of the refused targets above was ever asked
    // about.
    ASSERT_EQ (asked, std::vector<juce::File> { mine });
    EXPECT_EQ (mine.loadFileAsString(), "<TQVoicePreset/>");
    answer (true);
    EXPECT_TRUE (mine.loadFileAsString().contains ("Engine"));
}

} // namespace
} // namespace tq
