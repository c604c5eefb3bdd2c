// The header's buttons and menus with a real processor: the settings menu per build, the record
// menu over the controller lanes, arming, follow, mute, undo and redo, the loop toggle with its
// hints, the metronome and its popup, and the tempo hooks.

#include "editor/core/EditorFixture.h"
#include "editor/core/EditorMenuCapture.h"

#include "app/AppSettings.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{
namespace
{

// Menus mark a choice that is on with this prefix in the item's text. The settings items keep
// their ticked flag false, even for fullscreen.
const juce::String tick = juce::String::fromUTF8 ("\xe2\x9c\x93 ");

// Opens an editor for the wanted build and records its popup menus instead of showing them, so
// that a test can read the items and then answer with an item's ID as a user's choice would.
class HeaderActions : public EditorTest
{
protected:
    // Builds a new processor and editor, so tests may call it again for each case and should then
    // use the newest reference. Ticking is stopped so that the state changes only through the
    // test's own steps, and the menu capture is attached to the new editor.
    TonquillAudioProcessorEditor& open (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
    {
        makeProcessor (type);
        auto& e = openEditor();
        e.stopTicking();
        menus.attach (e);
        return e;
    }

    EditorMenuCapture menus;
};

// Audio Settings and Fullscreen belong to the standalone build, so the VST3 menu lacks both. The
// order and the separators are compared too, because the whole list of texts must match.
TEST_F (HeaderActions, SettingsMenuPerBuild)
{
    using W = juce::AudioProcessor::WrapperType;
    struct Case
    {
        W type;
        bool fullscreen;
        std::vector<juce::String> texts;
    } cases[] = {
        { W::wrapperType_Standalone, false,
          { "User Preferences...", "MIDI Settings...", "Audio Settings...", "Recording Settings...", "-", "Change Design",
            "Customize Shortcuts", "-", "Camera Settings...", "Fullscreen  (F11)" } },
        { W::wrapperType_Standalone, true,
          { "User Preferences...", "MIDI Settings...", "Audio Settings...", "Recording Settings...", "-", "Change Design",
            "Customize Shortcuts", "-", "Camera Settings...", tick + "Fullscreen  (F11)" } },
        { W::wrapperType_VST3, false,
          { "User Preferences...", "MIDI Settings...", "Recording Settings...", "-", "Change Design", "Customize Shortcuts",
            "-", "Camera Settings..." } },
    };
    for (const auto& c : cases)
    {
        auto& e = open (c.type);
        e.fullscreen = c.fullscreen;
        // Empty actions are enough here: an item is enabled when its action is set, whatever the
        // action does.
        e.headerActions.showMidiSettings = [] (int) {};
        e.headerActions.showAudioSettings = [] {};
        e.headerActions.toggleFullscreen = [] {};
        e.settingsButton.onClick();
        EXPECT_EQ (menus.texts(), c.texts) << c.type << " " << c.fullscreen;
        EXPECT_EQ (menus.menus.back().target, &e.settingsButton);
        for (const auto& item : menus.menus.back().items)
            EXPECT_TRUE (item.enabled && ! item.ticked) << item.text;
    }
    // The editor wires MIDI Settings itself; without its action the item is disabled. The
    // standalone program has its own Audio Settings and fullscreen.
    auto& e = open();
    e.settingsButton.onClick();
    EXPECT_TRUE (menus.item (settingsMidi).enabled);
    // Whether an item is enabled is decided when the menu is built, so each change of an action
    // needs a new click before it can be seen.
    e.headerActions.showMidiSettings = nullptr;
    e.settingsButton.onClick();
    EXPECT_FALSE (menus.item (settingsMidi).enabled);
    EXPECT_TRUE (menus.item (settingsAudio).enabled);
    EXPECT_TRUE (menus.item (settingsFullscreen).enabled);
    e.headerActions.showAudioSettings = nullptr;
    e.headerActions.toggleFullscreen = nullptr;
    e.settingsButton.onClick();
    EXPECT_FALSE (menus.item (settingsAudio).enabled);
    EXPECT_FALSE (menus.item (settingsFullscreen).enabled);
}

// Each choice opens something that belongs to the piano roll, so the editor must leave the synth
// view first or the modal would open out of sight. The table pairs a menu ID with the roll flag
// that its choice sets.
TEST_F (HeaderActions, SettingsChoicesOpenTheirPlaceFromTheSynthView)
{
    const std::pair<int, bool PianoRollEditor::*> cases[] = {
        { settingsPreferences, &PianoRollEditor::preferencesOpen }, { settingsRecording, &PianoRollEditor::mpeRecordOpen },
        { settingsDesign, &PianoRollEditor::designModalOpen },      { settingsCamera, &PianoRollEditor::cameraModalOpen },
        { settingsShortcuts, &PianoRollEditor::shortcutOverlayOpen },
    };
    for (const auto& [id, flag] : cases)
    {
        // A new editor per choice, so a modal left open by the case before cannot satisfy the
        // check.
        auto& e = open();
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
        // Leftovers of an earlier visit to the shortcut sheet: a search, a key capture in progress
        // and a scrolled list. Choosing Customize Shortcuts has to clear all three.
        e.roll.shortcutSheet.searchText = "old";
        e.roll.shortcutSheet.captureActive = true;
        e.roll.shortcutScrollbar.offset = 40.0f;
        e.settingsButton.onClick();
        menus.answer (id);
        EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll) << id;
        EXPECT_TRUE (e.roll.*flag) << id;
        if (id == settingsShortcuts)
        {
            EXPECT_TRUE (e.roll.shortcutSheet.keyEditorOpen);
            EXPECT_TRUE (e.roll.shortcutSheet.searchText.isEmpty());
            EXPECT_FALSE (e.roll.shortcutSheet.captureActive);
            EXPECT_FLOAT_EQ (e.roll.shortcutScrollbar.offset, 0.0f);
        }
    }
    auto& e = open();
    // 99 is a start value that no choice passes on, so the -1 seen later must come from the
    // action.
    int midiTab = 99, audio = 0, fullscreen = 0;
    e.headerActions.showMidiSettings = [&] (int tab) { midiTab = tab; };
    e.headerActions.showAudioSettings = [&] { ++audio; };
    e.headerActions.toggleFullscreen = [&] { ++fullscreen; };
    // The closing 0 is a menu dismissed without a choice; the counts of 1 show that it runs
    // nothing. The conversions to int give the braced list a single element type, which the loop
    // needs.
    for (const int id : { int (settingsMidi), int (settingsAudio), int (settingsFullscreen), 0 })
    {
        e.settingsButton.onClick();
        menus.answer (id);
    }
    EXPECT_EQ (midiTab, -1) << "the tab shown last";
    EXPECT_EQ (audio, 1);
    EXPECT_EQ (fullscreen, 1);
}

// Without controller lanes the menu ends at the settings item. With lanes it gains a section that
// lists them in the order they were added, with the armed ones marked.
TEST_F (HeaderActions, RecordMenuListsTheControllerLanes)
{
    auto& e = open();
    e.recordButton.onRightClick();
    EXPECT_EQ (menus.texts(), (std::vector<juce::String> { "Notes", tick + "Record Expression", "-", "Recording Settings..." }));
    EXPECT_EQ (menus.menus.back().target, &e.recordButton);

    auto& seq = processor->mainSequence;
    const int volume = seq.addCCLane (7, "Volume");
    // A lane without a name is listed by its controller, here as Aftertouch, and the one below as
    // Pitch Bend. The second pressure lane has a name of its own and keeps it.
    const int touch = seq.addCCLane (CCAutomationLane::kChannelPressure, "");
    seq.addCCLane (CCAutomationLane::kPitchBend, "");
    seq.addCCLane (CCAutomationLane::kChannelPressure, "Squeeze");
    // Arming is stored by lane ID, so of the two pressure lanes only this one is marked in the
    // menu.
    e.roll.expr.ccLaneRecArmed[touch] = true;
    processor->recordingArmed = true;
    e.recordButton.onRightClick();
    // The # at the start of a captured text stands for a section header; the menu that is shown
    // has the plain title.
    EXPECT_EQ (menus.texts(), (std::vector<juce::String> { tick + "Notes", tick + "Record Expression", "-", "Recording Settings...", "-", "#CC Automation",
                                                           "Volume", tick + "Aftertouch", "Pitch Bend", "Squeeze" }));

    // A lane's item flips its flag (an absent one starts as false); an index past the list
    // copied when the menu opened is ignored, even after a lane was added since.
    menus.answer (kRecordLaneBase);
    // The volume lane had no entry in the map before, so at() also proves that the choice created
    // one.
    EXPECT_TRUE (e.roll.expr.ccLaneRecArmed.at (volume));
    menus.answer (kRecordLaneBase + 1);
    EXPECT_FALSE (e.roll.expr.ccLaneRecArmed.at (touch));
    // The open menu knew four lanes, at offsets 0 to 3. This fifth lane would be offset 4 in the
    // live list, and the choice must not reach it.
    const int later = seq.addCCLane (1, "Mod");
    const auto flagsBefore = e.roll.expr.ccLaneRecArmed;
    menus.answer (kRecordLaneBase + 4);
    EXPECT_EQ (e.roll.expr.ccLaneRecArmed, flagsBefore);
    // Looked up with count, since operator[] would add the missing entry itself.
    EXPECT_EQ (e.roll.expr.ccLaneRecArmed.count (later), 0u);

    // "Notes" flips arming without stopping a preview; the settings item opens the modal.
    processor->previewMode = 1;
    processor->previewActive = true;
    // Both answers go to the menu opened earlier. Arming was on, so the first turns it off and the
    // second on again, and the preview runs on through both.
    menus.answer (recordNotes);
    EXPECT_FALSE (processor->recordingArmed.load());
    menus.answer (recordNotes);
    EXPECT_TRUE (processor->recordingArmed.load());
    EXPECT_TRUE (e.recordButton.armed);
    EXPECT_TRUE (processor->previewActive.load());
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    menus.answer (recordSettings);
    EXPECT_TRUE (e.roll.mpeRecordOpen);
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
}

// Builds the real popup menu from the items, where the lane section must become a header that
// cannot be chosen. The lane's item is numbered by its place in the list, starting at 100; its
// lane ID of 4 only finds the armed flag.
TEST (EditorMenus, TheLaneSectionIsAHeaderOfTheShownMenu)
{
    CCAutomationLane lane;
    lane.id = 4;
    lane.cc = 11;
    lane.name = "Expression";
    const auto menu = buildRollPopupMenu (recordMenuItems (false, true, { lane }, { { 4, true } }));
    std::vector<std::pair<juce::String, int>> seen;  // text, item id (-1 for a header)
    // The iterator starts before the first item, so next() has to run before getItem() is used.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            seen.emplace_back (item.text, item.isSectionHeader ? -1 : item.itemID);
    }
    EXPECT_EQ (seen, (std::vector<std::pair<juce::String, int>> {
                         { "Notes", 1 }, { tick + "Record Expression", 2 }, { "Recording Settings...", 20 }, { "CC Automation", -1 }, { tick + "Expression", 100 } }));
}

// Arming with the button stops a running preview, unlike the Notes item of the record menu, which
// leaves it alone.
TEST_F (HeaderActions, ArmingFromTheButtonStopsAPreview)
{
    auto& e = open();
    processor->previewMode = 1;
    processor->previewActive = true;
    e.recordButton.onClick();
    EXPECT_TRUE (processor->recordingArmed.load());
    EXPECT_TRUE (e.recordButton.armed);
    EXPECT_FALSE (processor->previewActive.load()) << "arming stops the preview";

    // Arming has just stopped the preview, so it is switched on again to see that disarming does
    // not touch it.
    processor->previewActive = true;
    e.recordButton.onClick();
    EXPECT_FALSE (processor->recordingArmed.load());
    EXPECT_FALSE (e.recordButton.armed);
    EXPECT_TRUE (processor->previewActive.load()) << "disarming leaves it";
}

// The follow button is a plain switch over four modes: 0 goes to 1, and 1, 2 and 3 all go to 0.
TEST_F (HeaderActions, FollowMuteAndReveal)
{
    auto& e = open();
    const struct
    {
        int before, after, button;
    } follow[] = { { 0, 1, 1 }, { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 } };
    for (const auto& c : follow)
    {
        e.roll.uiFollow = c.before;
        // The camera may be following a single note. Turning follow off must drop that note,
        // giving -1, while turning it on keeps the 7.
        e.roll.camera.followNoteId = 7;
        e.followButton.onClick();
        EXPECT_EQ (e.roll.uiFollow, c.after) << c.before;
        EXPECT_EQ (e.followButton.followMode, c.button) << c.before;
        EXPECT_EQ (e.roll.camera.followNoteId, c.after == 0 ? -1 : 7) << c.before;
    }

    // Muting keeps the roll going; unmuting restores output at once.
    processor->outputEnabled = true;
    e.soundButton.onClick();
    EXPECT_FALSE (processor->outputEnabled.load());
    EXPECT_FALSE (e.soundButton.outputOn);
    e.soundButton.onClick();
    EXPECT_TRUE (processor->outputEnabled.load());
    EXPECT_TRUE (e.soundButton.outputOn);

    e.revealButton.onClick();
    EXPECT_TRUE (e.roll.uiReveal);
    EXPECT_TRUE (e.revealButton.revealOn);
}

TEST_F (HeaderActions, UndoAndRedoButtons)
{
    auto& e = open();
    auto& seq = processor->mainSequence;
    // Empty history: nothing happens.
    const auto revision = seq.getRevision();
    e.undoButton.onClick();
    e.redoButton.onClick();
    EXPECT_EQ (seq.getRevision(), revision);

    // The undo step is pushed before the edit because it records the state to go back to. The
    // other order would save the note as part of that state.
    seq.pushUndo();
    seq.addNote (64, 0.0, 1.0);
    e.undoButton.onClick();
    EXPECT_TRUE (seq.getNotes().empty());
    e.redoButton.onClick();
    ASSERT_EQ (seq.getNotes().size(), 1u);
    EXPECT_EQ (seq.getNotes().front().nn, 64);
}

// The header's buttons and the FILE menu's Undo and Redo wait while a tool dialog previews, as
// the roll's keys do: the notes under the strum stay, the dialog stays, and its Cancel puts the
// notes back with nothing to redo.
TEST_F (HeaderActions, UndoAndRedoWaitForAnOpenToolDialog)
{
    auto& e = open();
    auto& seq = processor->mainSequence;
    // Each note gets an undo step of its own, which makes the depth 3. The checks below rely on
    // that number and on one undo later removing one note.
    for (const auto& [nn, start] : { std::pair { 88, 1.07 }, std::pair { 86, 1.09 }, std::pair { 89, 2.55 } })
    {
        seq.pushUndo();
        seq.addNote (nn, start, 0.9);
    }
    e.roll.refreshNoteCache();
    const auto notes = [&seq]
    {
        // Pitch and start are enough to tell the states apart, because the strum preview moves the
        // starts.
        std::vector<std::pair<int, double>> out;
        for (const auto& n : seq.getNotes())
            out.emplace_back (n.nn, n.start);
        return out;
    };
    const auto before = notes();
    // Ctrl+A selects all notes and G then opens the strum dialog on them. Without a selection the
    // dialog would have nothing to move.
    ASSERT_TRUE (e.roll.keyPressed (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 'a')));
    ASSERT_TRUE (e.roll.keyPressed (juce::KeyPress ('G', {}, 'g')));
    auto* strum = e.roll.editDialogs.strumDialog.get();
    ASSERT_NE (strum, nullptr);
    // The synchronous notification runs the slider's listeners before the call returns, so the
    // preview is already in the notes on the next line.
    strum->amountSlider.setValue (0.5, juce::sendNotificationSync);
    const auto preview = notes();
    // If the strum moved nothing, the later comparisons with preview and before could not tell a
    // waiting undo from one that ran.
    ASSERT_NE (preview, before);

    // Four ways to the same two commands. The FILE entries first open the captured menu and then
    // answer it.
    const std::vector<std::pair<const char*, std::function<void()>>> routes {
        { "undo button", [&e] { e.undoButton.onClick(); } },
        { "redo button", [&e] { e.redoButton.onClick(); } },
        { "FILE > Undo", [&e, this] { e.fileButton.onClick(); menus.answer (fileUndo); } },
        { "FILE > Redo", [&e, this] { e.fileButton.onClick(); menus.answer (fileRedo); } },
    };
    for (const auto& [name, route] : routes)
    {
        SCOPED_TRACE (name);
        route();
        EXPECT_EQ (notes(), preview);
        EXPECT_EQ (e.roll.editDialogs.strumDialog.get(), strum);
        // The preview adds no undo step of its own, so the depth is still that of the three notes.
        EXPECT_EQ (seq.getUndoDepth(), 3);
        EXPECT_FALSE (seq.canRedo());
    }

    // The callback is copied first because the dialog owns the original, which would otherwise be
    // destroyed while it is running.
    auto cancel = strum->onCancel;  // deletes the dialog
    cancel();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (notes(), before);
    // Cancel leaves nothing to redo, so this click has no effect. The undo after it works on the
    // ordinary history and removes the last note added, and redo brings that note back.
    e.redoButton.onClick();
    EXPECT_EQ (notes(), before);
    e.undoButton.onClick();
    EXPECT_EQ (seq.getNotes().size(), 2u);
    e.redoButton.onClick();
    EXPECT_EQ (notes(), before);

    // Free Transform takes the roll's Ctrl+Z for its own steps; the header's undo waits for it.
    auto& settings = AppSettings::getInstance();
    // Ctrl+T starts Free Transform only while this setting is on. It belongs to the whole process,
    // so the old value is kept and restored at the end.
    const bool savedShortcut = std::exchange (settings.freeTransformShortcut, true);
    ASSERT_TRUE (e.roll.keyPressed (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 'a')));
    ASSERT_TRUE (e.roll.keyPressed (juce::KeyPress ('T', juce::ModifierKeys::ctrlModifier, 't')));
    ASSERT_TRUE (e.roll.transformTools != nullptr && e.roll.transformTools->isFreeTransformActive());
    // Read after the transform has begun, since starting it adds a step. The undo button must
    // leave exactly this depth.
    const int transformDepth = seq.getUndoDepth();  // with the transform's own step
    e.undoButton.onClick();
    EXPECT_EQ (notes(), before);
    EXPECT_EQ (seq.getUndoDepth(), transformDepth);
    EXPECT_TRUE (e.roll.transformTools->isFreeTransformActive());
    // Escape ends the transform without having changed a note, so the notes match the first state
    // again.
    EXPECT_TRUE (e.roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e.roll.transformTools->isFreeTransformActive());
    settings.freeTransformShortcut = savedShortcut;
    EXPECT_EQ (notes(), before);
}

// One click either turns the loop on or off or sets it from the time selection. A selection equal
// to a loop that is on turns it off; any other active selection becomes the loop; without a
// selection the stored loop is turned on, or one is made from the notes.
TEST_F (HeaderActions, LoopToggleCasesAndHints)
{
    struct Case
    {
        const char* name;
        bool manual, on;
        double loopStart, loopEnd;
        bool selection;
        double selStart, selEnd;
        // expected
        bool onAfter;
        // The loop expected after the click. A selection from 2 to 2.5 is shorter than a beat, so
        // the loop becomes 2 to 3. It then still differs from the selection, which is why that
        // case keeps the offer to loop the selection.
        double startAfter, endAfter;
        juce::String hint;  // empty: the playback-end form of "Loop on"
        bool selectionHint;
    } cases[] = {
        { "loop equal to the selection turns off", true, true, 4.0, 8.0, true, 4.0, 8.0, false, 4.0, 8.0, "Loop off", true },
        { "selection after off sets the loop from it", true, false, 4.0, 8.0, true, 4.0, 8.0, true, 4.0, 8.0,
          "Loop 4.00 - 8.00 b", false },
        { "no selection turns the set loop on", true, false, 2.0, 6.0, false, 0.0, 0.0, true, 2.0, 6.0, {}, false },
        { "never set: to the bar after the last note", false, false, 0.0, -1.0, false, 0.0, 0.0, true, 0.0, 8.0,
          "Loop 0.00 - 8.00 b", false },
        { "a selection of a beat or more becomes the loop", true, true, 0.0, 4.0, true, 2.0, 6.0, true, 2.0, 6.0,
          "Loop 2.00 - 6.00 b", false },
        { "a short selection is lengthened and keeps the hint", true, true, 0.0, 4.0, true, 2.0, 2.5, true, 2.0, 3.0,
          "Loop 2.00 - 3.00 b", true },
    };
    for (const auto& c : cases)
    {
        auto& e = open();
        // The only note ends at beat 5, inside the second bar of four beats. A loop that was never
        // set therefore runs to the end of that bar, from 0 to 8.
        processor->mainSequence.addNote (60, 4.0, 1.0);  // ends at beat 5
        e.roll.refreshNoteCache();
        auto& r = e.roll;
        r.loopEndManual = c.manual;
        // A ghosted marker is a loop that is off but keeps its range, so the case's flag is
        // inverted here.
        r.loopMarkerGhosted = ! c.on;
        r.loopWrapStart = c.loopStart;
        r.loopEndBeat = c.loopEnd;
        r.timeSelectionActive = c.selection;
        r.timeSelectionStart = c.selStart;
        r.timeSelectionEnd = c.selEnd;
        e.loopButton.onClick();
        EXPECT_EQ (r.isLoopOn(), c.onAfter) << c.name;
        EXPECT_EQ (e.loopButton.loopOn, c.onAfter) << c.name;
        EXPECT_DOUBLE_EQ (r.loopWrapStart, c.startAfter) << c.name;
        EXPECT_DOUBLE_EQ (r.loopEndBeat, c.endAfter) << c.name;
        // Only the case without a selection takes the second form. It names the playback end with
        // one decimal, where the others give the loop's range with two.
        const auto hint = c.hint.isNotEmpty() ? c.hint
                                              : "Loop on  " + juce::String (c.startAfter, 1) + " - "
                                                    + juce::String (r.getPlaybackEndBeat(), 1) + " b";
        EXPECT_EQ (r.hintText, hint) << c.name;
        EXPECT_EQ (e.loopButton.canLoopSelection, c.selectionHint) << c.name;
        // The button must show the roll's current tooltip, so it has to be refreshed together with
        // the loop.
        EXPECT_EQ (e.loopButton.getTooltip(), r.getLoopTooltip()) << c.name;
    }
}

// Clicking switches the metronome, and a right click opens a popup that starts from the stored
// settings and writes each change straight back to them.
TEST_F (HeaderActions, MetronomeToggleAndPopup)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    auto& e = open();
    // The call-out box takes the focus: the editor is on screen.
    e.addToDesktop (0);
    e.setVisible (true);
    auto& m = processor->block.metronome;
    m.on = false;
    e.metronomeButton.onClick();
    EXPECT_TRUE (m.on.load());
    EXPECT_TRUE (e.metronomeButton.on);
    e.metronomeButton.onClick();
    EXPECT_FALSE (m.on.load());

    // The popup shows the volume held within 0 to 2: a stored 3 appears as 2 and a stored -1 as 0.
    const std::pair<float, float> volumes[] = { { 3.0f, 2.0f }, { -1.0f, 0.0f }, { 1.5f, 1.5f } };
    for (const auto& [stored, shown] : volumes)
    {
        // The changes made through the popup overwrite these settings, so each pass stores them
        // anew.
        m.volume = stored;
        m.sound = 2;
        m.midiChannel = 9;
        m.midiNote = 40;
        e.metronomeButton.onRightClick();
        juce::CallOutBox* box = nullptr;
        // The box is added to the editor as a child and has no window of its own, so it is found
        // among the children.
        for (auto* child : e.getChildren())
            if (auto* b = dynamic_cast<juce::CallOutBox*> (child))
                box = b;
        ASSERT_NE (box, nullptr);
        // The box's first child is its content, here the popup. The cast gives null if it is
        // anything else.
        auto* popup = dynamic_cast<MetronomeVolumePopup*> (box->getChildComponent (0));
        ASSERT_NE (popup, nullptr);
        EXPECT_FLOAT_EQ (popup->volume, shown) << stored;
        EXPECT_EQ (popup->mode, 2);
        EXPECT_EQ (&box->getLookAndFeel(), e.glassCallOutLookAndFeel.get());
        const float s = AppSettings::getInstance().getUiScale();
        // The size follows the interface scale and is cut down to whole pixels, so the expectation
        // has to truncate as well.
        EXPECT_EQ (popup->getWidth(), static_cast<int> (214.0f * s));
        EXPECT_EQ (popup->getHeight(), static_cast<int> (148.0f * s));

        popup->onVolumeChange (0.7f);
        popup->onModeChange (1);
        popup->onMidiClickChange ({ 3, 81 });
        EXPECT_FLOAT_EQ (m.volume.load(), 0.7f);
        EXPECT_EQ (m.sound.load(), 1);
        EXPECT_EQ (m.midiChannel.load(), 3);
        EXPECT_EQ (m.midiNote.load(), 81);
        // Dismissing the box takes effect through the message loop. Running messages lets it go
        // before the next pass searches the children for a new one.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (30);
    }
    e.removeFromDesktop();
}

TEST_F (HeaderActions, TempoHooks)
{
    auto& e = open();
    // The display's callback is called directly, which checks the wiring to the processor without
    // a mouse event.
    e.bpmDisplay.onTempoChanged (133.25);
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 133.25);

    double asked = 0.0;
    e.headerActions.stretchSketchToTempo = [&] (double bpm) { asked = bpm; };
    // The hooks are built from the actions when they are installed, so a changed action takes
    // effect after installing them again.
    e.installHeaderActions();
    ASSERT_TRUE (e.bpmDisplay.onStretchMidiToBpm != nullptr);
    e.bpmDisplay.onStretchMidiToBpm();
    // The stretch action receives the tempo set at the start, which shows that the hook passes on
    // the current value.
    EXPECT_DOUBLE_EQ (asked, 133.25);

    e.bpmDisplay.onLockedClick();
    EXPECT_EQ (e.roll.hintText, "Tempo follows your DAW - change it there");
}

// At beat 1.5 the notes of 0 to 2 and 1 to 3 sound, while the one that starts at 3 does not, so
// the hook returns 60 and 67.
TEST_F (HeaderActions, ScopeHooks)
{
    auto& e = open();
    processor->mainSequence.addNote (60, 0.0, 2.0);
    processor->mainSequence.addNote (67, 1.0, 2.0);
    e.roll.refreshNoteCache();
    processor->mainSequence.addNote (72, 3.0, 1.0);
    // The roll reads its own copy of the notes, which has to be refreshed after the sequence
    // changes.
    e.roll.refreshNoteCache();
    e.roll.playing = true;
    e.roll.playheadBeat = 1.5;
    auto hooks = makeHeaderScopeHooks (e);
    EXPECT_EQ (hooks.soundingPitches(), (std::vector<double> { 60.0, 67.0 }));

    EXPECT_FALSE (hooks.anyVisualizerOpen());
    // Serves as both the action's effect and the reported count: opening raises it to 1, and the
    // hook then answers that a visualizer is open.
    int open = 0;
    e.headerActions.openVisualizer = [&] { ++open; };
    e.headerActions.openVisualizerCount = [&] { return open; };
    hooks.openVisualizer();
    EXPECT_TRUE (hooks.anyVisualizerOpen());
    hooks.openTuningSnap();
    EXPECT_TRUE (e.roll.tuningSnapOpen);
}

TEST_F (HeaderActions, PlaylistToggleSavesTheSettingAndShowsTheView)
{
    auto& s = AppSettings::getInstance();
    const bool saved = s.playlistOpen;
    // The button flips the stored setting, so starting from false makes the first click show the
    // view and the second hide it.
    s.playlistOpen = false;
    auto& e = open();
    std::vector<bool> shown;
    EXPECT_TRUE (e.playlistNavButton.isEnabled()) << "the editor's playlist view is wired";
    e.headerActions.showPlaylistView = [&] (bool visible) { shown.push_back (visible); };
    // The replaced action is picked up only by installing again; without this the clicks would
    // still go to the editor's own playlist view.
    e.installHeaderActions();
    EXPECT_TRUE (e.playlistNavButton.isEnabled());
    e.playlistNavButton.onClick();
    e.playlistNavButton.onClick();
    EXPECT_EQ (shown, (std::vector<bool> { true, false }));
    EXPECT_NE (processor->patternList.findAdoptedPattern(), nullptr) << "the main sequence has its pattern";
    s.playlistOpen = saved;
}

} // namespace
} // namespace tq::test
