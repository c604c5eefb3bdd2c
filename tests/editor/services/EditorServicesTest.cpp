// The editor's small services: What's New, the pattern the roll edits, the mixer panel and the
// navigation panels, the voice panel's handlers, the standalone audio devices and the window
// report file's text.

#include "editor/core/EditorFixture.h"

#include "app/AppSettings.h"
#include "online/WhatsNewDialog.h"
#include "app/StandaloneAudio.h"
#include "voice/panel/AudioDevices.h"
#include "voice/panel/VoicePanelHandlers.h"
#include "editor/services/WindowReportFile.h"
#include "pianoroll/tools/RollWarpTools.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// The sequence's notes as (key, start), sorted.
std::vector<std::pair<int, double>> keysAndStarts (const NoteSequence& seq)
{
    // Sorting by key, then start, makes two lists comparable whatever order the sequence keeps its
    // notes in.
    std::vector<std::pair<int, double>> out;
    for (const auto& n : seq.getNotes())
        out.emplace_back (n.nn, n.start);
    std::sort (out.begin(), out.end());
    return out;
}

// A key of the roll pressed as the keyboard gives it.
bool pressKey (TonquillAudioProcessorEditor& e, juce::juce_wchar c, int modifiers)
{
    // The key code is the upper-case letter while the text character stays as given, so 'a'
    // arrives as code 'A' with the character 'a'.
    return e.roll.keyPressed (juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c));
}

// Base for the tests that step the editor by hand. It also repairs the one static hook that the
// What's New test replaces.
class EditorServicesTest : public SteppedEditorTest
{
protected:
    void TearDown() override
    {
        // The factory is static and outlives the test, and the one set there captures that test's
        // locals by reference. Left in place, a later editor would call into variables that are
        // gone.
        TonquillAudioProcessorEditor::makeWhatsNewDialog = tq::makeWhatsNewDialog;
        SteppedEditorTest::TearDown();
    }

    // The main pattern bound to the processor's sequence, and a second pattern "Verse".
    std::pair<const Pattern*, Pattern*> mainAndVerse()
    {
        // The main sequence is bound first, since the adopted pattern is looked up right after.
        // Braces evaluate from left to right, so the lookup also comes before "Verse" is added.
        // The first pointer may be null, and callers assert it before use.
        auto& patterns = processor->patternList;
        patterns.bindMainSequence (processor->mainSequence);
        return { patterns.findAdoptedPattern(), &patterns.addPattern ("Verse", 8.0) };
    }
};

TEST_F (EditorServicesTest, WhatsNewOpensOneDialogAndClosesItLater)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    TonquillAudioProcessorEditor::makeWhatsNewDialog = nullptr;
    e.showWhatsNew (true);  // no dialog: nothing
    EXPECT_EQ (e.whatsNewDialog, nullptr);

    int made = 0;
    bool flagSeen = false;
    juce::String versionSeen;
    std::function<void()> close;
    // Stands in for the real dialog: it counts its calls, keeps the arguments and moves the close
    // callback out, so the test can close the dialog from outside.
    TonquillAudioProcessorEditor::makeWhatsNewDialog = [&] (bool flag, const juce::String& version, std::function<void()> c)
    {
        ++made;
        flagSeen = flag;
        versionSeen = version;
        close = std::move (c);
        return std::make_unique<juce::Component>();
    };
    e.setSize (900, 600);
    e.showWhatsNew (true);
    // A second request while the dialog is open makes no new one, so the flag seen below is still
    // the true of the first call.
    e.showWhatsNew (false);
    EXPECT_EQ (made, 1);
    EXPECT_TRUE (flagSeen);
    EXPECT_EQ (versionSeen, "0.9.10.0");
    ASSERT_NE (e.whatsNewDialog, nullptr);
    EXPECT_EQ (e.whatsNewDialog->getParentComponent(), &e);
    EXPECT_EQ (e.whatsNewDialog->getBounds(), e.getLocalBounds());

    close();
    EXPECT_EQ (e.whatsNewDialog, nullptr);
    // Runs what closing left on the message queue while the editor still exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (EditorServicesTest, APatternSwitchCancelsFreeTransformAndTheDetuneRail)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    const auto [main, other] = mainAndVerse();
    ASSERT_NE (main, nullptr);
    auto& seq = processor->mainSequence;
    // One note at beat 1. Moving every mesh node by 2 beats shifts the whole mesh, so the warped
    // note starts at 1 + 2 = 3.
    const int id = seq.addNote (60, 1.0, 1.0);
    e.roll.refreshNoteCache();
    e.roll.selectedNoteIds = { id };
    auto* tools = warpToolsOf (e.roll);
    ASSERT_NE (tools, nullptr);
    tools->startFreeTransform();
    auto& mesh = tools->getMesh();
    ASSERT_TRUE (mesh.active);
    for (auto& n : mesh.nodes)
        n.beat += 2.0;
    tools->applyWarpToNotes();
    ASSERT_DOUBLE_EQ (seq.getNotes().front().start, 3.0);

    // The switch cancels the transform before the roll leaves the main pattern. Both seq and mesh
    // still refer to the main pattern's notes and the same mesh, so the checks below see the start
    // go back from 3 to 1.
    e.selectPatternForEditing (other->id, 0.0);
    EXPECT_FALSE (mesh.active);
    EXPECT_DOUBLE_EQ (seq.getNotes().front().start, 1.0);
    EXPECT_FALSE (tools->isDetuneArmed());
}

// A Quantize preview open on the main pattern when the roll goes to another pattern, the
// workspace is reset, the host restores a saved state or a template is applied: the preview is
// cancelled on the notes it is in (the main pattern gets its notes back, a template keeps them
// without the preview, the restored notes stay as saved) and no dialog is left over new notes.
TEST_F (EditorServicesTest, NotesReplacedAsAWholeCancelAToolPreviewFirst)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    auto& seq = processor->mainSequence;
    const auto starts = [&seq] { return keysAndStarts (seq); };
    const auto key = [&e] (juce::juce_wchar c, int modifiers) { return pressKey (e, c, modifiers); };
    // Replaces the notes directly in the sequence. The roll works from a cache, so it is refreshed
    // before keys are sent to it.
    const auto place = [&seq, &e] (std::initializer_list<std::pair<int, double>> notes)
    {
        seq.clear();
        for (const auto& [nn, start] : notes)
            seq.addNote (nn, start, 0.9);
        e.roll.refreshNoteCache();
    };
    enum class Way { patternSwitch, newWorkspace, hostRestore, openTemplate };
    tq::test::ScratchTempFile templateFile (".tqt");
    // The template holds a tempo and no notes, so applying it has nothing of its own to put in
    // place of the main pattern's notes.
    ASSERT_TRUE (templateFile.getFile().replaceWithText ("<?xml version=\"1.0\"?>\n<Tonquill isTemplate=\"1\" tempoBpm=\"100\"></Tonquill>"));
    for (const auto way : { Way::patternSwitch, Way::newWorkspace, Way::hostRestore, Way::openTemplate })
    {
        SCOPED_TRACE (static_cast<int> (way));
        const auto [main, verse] = mainAndVerse();
        ASSERT_NE (main, nullptr);
        // The pattern switch of an earlier round leaves the roll on its "Verse", so each round
        // first goes back to the main pattern.
        e.selectPatternForEditing (main->id, 0.0);
        // These notes exist to be saved in the host state. They differ in key and start from the
        // ones placed next, so a restore that worked can be told from one overwritten by the
        // cancelled preview.
        place ({ { 72, 0.53 }, { 76, 3.31 } });
        const auto saved = starts();
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // The starts lie off the grid on purpose: Quantize has to move them, or the preview could
        // not be told from the original notes.
        place ({ { 60, 1.07 }, { 64, 2.55 } });
        const auto before = starts();
        // Select all, then Shift+Q opens Quantize, which previews at once by writing the moved
        // starts into the sequence itself.
        ASSERT_TRUE (key ('a', juce::ModifierKeys::ctrlModifier));
        ASSERT_TRUE (key ('Q', juce::ModifierKeys::shiftModifier));
        ASSERT_NE (e.roll.editDialogs.quantizeDialog, nullptr);
        ASSERT_NE (starts(), before) << "Quantize previews";

        if (way == Way::newWorkspace)
            e.resetWorkspace();
        else if (way == Way::patternSwitch)
            e.selectPatternForEditing (verse->id, 0.0);
        else if (way == Way::openTemplate)
        {
            // Neither this call nor setStateInformation below is followed by a look at the roll
            // until two ticks have run, which is when the editor takes over the new state.
            ASSERT_TRUE (e.applyTemplateFile (templateFile.getFile(), true));
            e.runTick();
            e.runTick();
        }
        else
        {
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            e.runTick();  // (the first tick stops before the view exchange)
            e.runTick();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (e.roll.editDialogs.quantizeDialog, nullptr) << "the dialog stays over the new notes";
        // The snapshot holds the notes a cancel would write back. If it survived, a later cancel
        // could put old notes over the new ones.
        EXPECT_TRUE (e.roll.quantizeSnapshot.empty());
        if (way == Way::patternSwitch)
        {
            EXPECT_EQ (starts(), before) << "the preview stays in the pattern left";
            EXPECT_TRUE (verse->sequence->getNotes().empty());
        }
        else if (way == Way::newWorkspace)
            EXPECT_TRUE (seq.getNotes().empty());
        else if (way == Way::openTemplate)
            EXPECT_EQ (starts(), before) << "the template kept the preview as the notes";
        else
            EXPECT_EQ (starts(), saved) << "the dialog's notes were written over the restored ones";
    }
}

// The roll on another pattern: an edit made there under a Strum preview (Ctrl+B), then Cancel and
// Ctrl+Z, leaves that pattern's notes as before the dialog opened. Once the editor is gone, an
// undo step on either pattern reaches no roll.
TEST_F (EditorServicesTest, UndoStepsUnderAPreviewHoldNoneInEveryPattern)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    const auto [main, verse] = mainAndVerse();
    ASSERT_NE (main, nullptr);
    e.selectPatternForEditing (verse->id, 0.0);
    ASSERT_EQ (e.roll.getSequence(), verse->sequence);
    auto& seq = *verse->sequence;
    std::set<int> ids;
    // Three notes with one common start, so that a strum, which spreads the starts, shows as a
    // difference.
    for (const int nn : { 60, 64, 67 })
        ids.insert (seq.addNote (nn, 1.0, 1.0));
    e.roll.refreshNoteCache();
    e.roll.selectedNoteIds = ids;
    const auto starts = [&seq] { return keysAndStarts (seq); };
    const auto before = starts();

    const auto key = [&e] (juce::juce_wchar c, int modifiers) { return pressKey (e, c, modifiers); };
    ASSERT_TRUE (key ('g', 0));
    ASSERT_NE (e.roll.editDialogs.strumDialog, nullptr);
    // The synchronous notification runs the slider's handler before setValue returns, so the
    // preview is in the notes on the next line.
    e.roll.editDialogs.strumDialog->amountSlider.setValue (0.5, juce::sendNotificationSync);
    ASSERT_NE (starts(), before) << "the strum previews";
    const int depth = seq.getUndoDepth();
    // The edit adds undo steps while the strummed starts are in the sequence. Those steps must
    // hold the notes without the preview, or the undo after Cancel would bring the strum back.
    EXPECT_TRUE (key ('b', juce::ModifierKeys::ctrlModifier));
    EXPECT_GT (seq.getUndoDepth(), depth);
    auto cancel = e.roll.editDialogs.strumDialog->onCancel;  // the call deletes the dialog
    cancel();
    EXPECT_TRUE (key ('z', juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (starts(), before) << "undo brings back the cancelled preview";

    // Both sequences outlive the editor. Pushing a step on each shows that neither still calls
    // into the destroyed roll.
    editor.reset();
    processor->mainSequence.pushUndo();
    seq.pushUndo();
    EXPECT_EQ (starts(), before);
}

TEST_F (EditorServicesTest, SelectingPatternsForEditing)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    const auto [main, verse] = mainAndVerse();
    ASSERT_NE (main, nullptr);
    auto& other = *verse;
    // Set so that the switch has a value to carry over: services.patternTrig is expected to be
    // true afterwards.
    other.trig = true;

    int closed = 0;
    // Replaces the hook that closes the roll's open edits with a counter, so each real switch
    // shows as one more call.
    e.services.closeRollEditsForPatternSwitch = [&] { ++closed; };
    // Puts made-up selections in the roll and empties the hint. No such notes are needed, since
    // the test looks just at whether the sets are kept or cleared.
    const auto select = [&]
    {
        e.roll.selectedNoteIds = { 1, 2 };
        e.roll.selectedPoints = { { 1, 0 } };
        e.roll.selectedSegments = { { 1, 0 } };
        e.roll.hintText.clear();
    };

    // The pattern already edited, same offset: a hint, nothing closes.
    select();
    e.selectPatternForEditing (main->id, 0.0);
    EXPECT_EQ (e.roll.hintText, "Editing " + juce::String (main->name));
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (e.roll.selectedNoteIds.size(), 2u);

    // An unknown id: nothing at all.
    e.roll.hintText.clear();
    e.selectPatternForEditing (9999, 0.0);
    EXPECT_TRUE (e.roll.hintText.isEmpty());
    EXPECT_EQ (e.currentPatternId, main->id);

    // A new pattern: dialogs closed, selection cleared, the roll on its notes.
    select();
    e.selectPatternForEditing (other.id, 0.0);
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (e.roll.selectedNoteIds.empty());
    EXPECT_TRUE (e.roll.selectedPoints.empty());
    EXPECT_TRUE (e.roll.selectedSegments.empty());
    EXPECT_EQ (e.roll.getSequence(), other.sequence);
    EXPECT_EQ (e.currentPatternId, other.id);
    // The processor is told as well: its bound pattern has to match the one on the roll.
    EXPECT_EQ (processor->boundPatternId.load(), other.id);
    EXPECT_TRUE (e.services.patternTrig);
    EXPECT_EQ (e.roll.hintText, "Editing Verse");

    // The same pattern at another offset switches too.
    e.selectPatternForEditing (other.id, 16.0);
    EXPECT_EQ (closed, 2);
    EXPECT_DOUBLE_EQ (e.services.patternOffset, 16.0);
}

TEST_F (EditorServicesTest, NavigationPanelsFollowTheSettings)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    auto& s = AppSettings::getInstance();
    const auto saved = std::make_pair (s.playlistOpen, s.mixerPanelOpen);
    // The guard puts the shared settings back on every way out of the test, a failed assertion's
    // early return included.
    const juce::ScopeGuard restore { [&] { std::tie (s.playlistOpen, s.mixerPanelOpen) = saved; } };

    bool viewVisible = false;
    std::vector<bool> shown;
    e.services.isPlaylistViewVisible = [&] { return viewVisible; };
    // Keeps the state as the real view would and logs each call, so an unneeded call shows up as
    // an extra entry.
    e.services.setPlaylistViewVisible = [&] (bool v) { viewVisible = v; shown.push_back (v); };

    s.playlistOpen = false;
    e.syncNavigationPanels();
    EXPECT_TRUE (shown.empty());  // already matching: no relayout
    // The setting now differs from the view, so exactly one call with true is expected.
    s.playlistOpen = true;
    e.syncNavigationPanels();
    EXPECT_EQ (shown, std::vector<bool> { true });

    processor->block.playbackMode.store (1);
    e.syncNavigationPanels();
    EXPECT_TRUE (e.playlistNavButton.isActive());
    EXPECT_TRUE (e.playlistNavButton.isVisible());

    std::vector<bool> mixer;
    // The hook should get each request in order, while the setting ends up as the last one.
    e.services.showMixerPanel = [&] (bool open) { mixer.push_back (open); };
    e.setMixerPanelOpen (false);
    EXPECT_FALSE (s.mixerPanelOpen);
    e.setMixerPanelOpen (true);
    EXPECT_TRUE (s.mixerPanelOpen);
    EXPECT_EQ (mixer, (std::vector<bool> { false, true }));
}

TEST_F (EditorServicesTest, FullscreenHooksOnlyInTheStandaloneProgram)
{
    {
        auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_TRUE (static_cast<bool> (e.fullscreenButton.onClick));
        EXPECT_TRUE (static_cast<bool> (e.roll.onToggleFullscreen));
        // Set directly to show that the roll asks the editor for the flag each time and keeps no
        // copy. It is cleared again before the next editor is opened.
        e.fullscreen = true;
        EXPECT_TRUE (e.roll.isFullscreen());
        e.fullscreen = false;
    }
    {
        auto& e = openStepped (juce::AudioProcessor::wrapperType_VST3);
        EXPECT_FALSE (static_cast<bool> (e.roll.onToggleFullscreen));
        // Even when called directly, the toggle leaves the flag false in a plug-in, so the rule
        // does not rest on the missing hook alone.
        e.toggleFullscreen();
        EXPECT_FALSE (e.fullscreen);
    }
}

// A voice panel without a screen or engine. The getters return what a test sets and the setters
// store what the handlers send. The manual gain and the knob's position are separate fields, so a
// handler that updates just one of them is noticed.
class FakeVoicePanel : public VoiceGainControls
{
public:
    bool switchOn = false, engineAutoGain = false, knobEnabled = true;
    float applied = 1.0f, manual = 1.0f, knob = 1.0f;
    int tab = 0;

    bool isAutoGainSwitchOn() const override { return switchOn; }
    void setEngineAutoGain (bool on) override { engineAutoGain = on; }
    float getAppliedAutoGain() const override { return applied; }
    void setManualGain (float g) override { manual = g; }
    void setGainKnobEnabled (bool e) override { knobEnabled = e; }
    void setGainKnobQuietly (float g) override { knob = g; }
    void setVoiceTab (int i) override { tab = i; }
};

TEST (VoicePanelHandlers, AutoGainKeepsTheLevelItReached)
{
    FakeVoicePanel panel;
    // Manual gain and knob start at 0.8 and the applied gain at 2.5, three distinct states the
    // checks below can tell apart.
    panel.manual = panel.knob = 0.8f;
    panel.applied = 2.5f;

    panel.switchOn = true;
    // Switching on starts the engine's automatic gain and locks the knob. The manual gain stays at
    // 0.8, as the automatic one has not been handed over yet.
    onAutoGainClicked (panel);
    EXPECT_TRUE (panel.engineAutoGain);
    EXPECT_FALSE (panel.knobEnabled);
    EXPECT_FLOAT_EQ (panel.manual, 0.8f);

    panel.applied = 3.2f;  // after a loud passage
    panel.switchOn = false;
    // Switching off copies the gain applied at that moment, 3.2 and not the earlier 2.5, to both
    // the manual gain and the knob, so the level does not jump back to 0.8.
    onAutoGainClicked (panel);
    EXPECT_FALSE (panel.engineAutoGain);
    EXPECT_TRUE (panel.knobEnabled);
    EXPECT_FLOAT_EQ (panel.manual, 3.2f);
    EXPECT_FLOAT_EQ (panel.knob, 3.2f);

    // The function returns a handler bound to the panel and the tab number; the second pair of
    // brackets runs it at once.
    makeVoiceTabHandler (panel, 5)();
    EXPECT_EQ (panel.tab, 5);
}

TEST (StandaloneAudioDevices, SettingsWindowSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        float scale;
        std::optional<R> area;
        int w, h;
    };
    // The base size is 640 by 560, multiplied by a scale held between 1 and 2: 1.5 gives 960 by
    // 840, and 2.5 counts as 2 and gives 1280 by 1120. A known area limits the result further:
    // 1040 high leaves 960, which is 80 less, while the width of 1280 fits as it is.
    const Case cases[] = {
        { 1.0f, std::nullopt, 640, 560 },
        { 0.75f, std::nullopt, 640, 560 },  // never below 1
        { 1.5f, R (0, 0, 2560, 1400), 960, 840 },
        { 2.5f, std::nullopt, 1280, 1120 },  // capped at 2
        { 2.5f, R (0, 0, 1920, 1040), 1280, 960 },
    };
    for (const auto& c : cases)
    {
        const auto r = audioSettingsSize (c.scale, c.area);
        EXPECT_EQ (r.getWidth(), c.w) << c.scale;
        EXPECT_EQ (r.getHeight(), c.h) << c.scale;
    }
}

TEST (StandaloneAudioDevices, ColoursTakeTheAccent)
{
    juce::LookAndFeel_V4 lnf;
    applyAudioSetupColours (lnf, juce::Colour (0xff22c55e));
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff0a0a10));
    EXPECT_EQ (lnf.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff22c55e));
    // The accent's red, green and blue stay and just the alpha changes: 0x38 for the highlighted
    // menu row and 0x33 for selected text. The background and the scroll bar's thumb do not take
    // the accent.
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x3822c55e));
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId), juce::Colour (0x3322c55e));
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff3a3a48));
}

TEST (StandaloneAudioDevices, DeviceStateAndInputCheckWithoutADevice)
{
    juce::AudioDeviceManager dm;
    juce::PropertySet settings;
    // An old entry is put in first, to show that saving removes it and does not merely skip
    // writing.
    settings.setValue ("audioSetup", "stale");
    saveDeviceState (dm, settings, true);
    EXPECT_FALSE (settings.containsKey ("audioSetup"));  // no explicit settings: the key goes
    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput"));
    saveDeviceState (dm, settings, false);
    // The default is true, so a false here proves that the value was stored; a missing key would
    // give true.
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

    // The manager was never initialised and has no device, so there are no inputs to switch on and
    // the answer is false.
    EXPECT_FALSE (enableFirstTwoInputs (dm));
}

TEST_F (EditorServicesTest, DeviceSaverWritesOnEveryDeviceChange)
{
    juce::AudioDeviceManager dm;
    juce::PropertySet settings;
    // Copies of a juce::Value share one source, so the assignment further down also reaches the
    // copy given to the editor.
    juce::Value mute (true);
    // Has to be in place before the editor opens, because the saver is made from what this finds.
    StandaloneAudio::find = [&]() -> std::optional<StandaloneAudio> { return StandaloneAudio { &dm, &settings, mute }; };
    // The hook is static and its lambda refers to locals of this test. The guard is declared after
    // them, so it clears the hook before they are destroyed.
    const juce::ScopeGuard restore { [] { StandaloneAudio::find = nullptr; } };

    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_NE (e.deviceStateSaver, nullptr);
    // Calls the listeners before returning, so the saved value can be read straight away without
    // running the message loop.
    dm.sendSynchronousChangeMessage();
    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput"));
    mute = false;
    dm.sendSynchronousChangeMessage();
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
    EXPECT_FALSE (e.standaloneHasAudioInput());
    // The saver listens to a device manager that is local to this test, so the editor must go
    // first. The message after it then has no saver to reach.
    editor.reset();  // unregisters
    dm.sendSynchronousChangeMessage();
}

TEST_F (EditorServicesTest, NoHolderMeansNoDeviceFeatures)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (e.deviceStateSaver, nullptr);
    EXPECT_FALSE (e.standaloneHasAudioInput());
    e.showAudioSettings();  // does nothing
}

TEST (WindowReportFile, HostNotesDefaultToNone)
{
    // An empty note is written as "none", so both lines are there whatever the host reported, and
    // the report itself gets a line end.
    EXPECT_EQ (windowReportFileText ("report", "", ""), "report\nhost_fit none\nhost_scale_calls none\n");
    EXPECT_EQ (windowReportFileText ("r", "shrunk 12", "1.5"), "r\nhost_fit shrunk 12\nhost_scale_calls 1.5\n");
}

TEST_F (EditorServicesTest, TheWindowReportFileNeedsTheReport)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    const auto file = getAppDataFolder().getChildFile ("window-report.txt");
    // A file left by an earlier run would make the check for "not written" fail.
    file.deleteFile();
    ASSERT_TRUE (static_cast<bool> (e.onWriteWindowReport));
    // Without a report builder the button's handler returns without creating a file.
    e.headerActions.buildWindowReport = nullptr;
    e.onWriteWindowReport();
    EXPECT_FALSE (file.exists());

    e.headerActions.buildWindowReport = [] { return juce::String ("line one\nline two"); };
    e.onWriteWindowReport();
    // The text is built with plain "\n" and turned into "\r\n" on writing, also inside the report,
    // which is why the expected text differs from what the builder returns.
    EXPECT_EQ (file.loadFileAsString(), "line one\r\nline two\r\nhost_fit none\r\nhost_scale_calls none\r\n");
}

} // namespace
} // namespace tq::test
