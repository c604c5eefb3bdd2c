// The roll's handlers behind the note-editing dialogs, driven through the real dialogs: their
// controls make the previews, their buttons apply and cancel. Each dialog is opened the way its
// opener does (prepare, create, install), then checked by the notes' values, the selection, the
// focused note and the undo and redo lists.

#include "pianoroll/core/RollFixture.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <tuple>

namespace tq::test
{
namespace
{

using NoteValue = std::tuple<int, double, double>;  // note number, start, length

// The third ending matters most for undo: another step then lies on top of the dialog's, so a
// cancel that simply undid the newest step would take away the wrong edit.
enum class Ending
{
    applyAfterPreviews,
    cancelAfterPreviews,
    cancelAfterUnrelatedEdit
};

const char* nameOf (Ending e)
{
    return e == Ending::applyAfterPreviews ? "apply" : e == Ending::cancelAfterPreviews ? "cancel" : "cancel after an edit";
}

// Runs the message loop for 20 ms, so that work a closing dialog has put off to a later turn is
// done before the next case or the teardown.
void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

} // namespace

// The tests compare what notes contain through values(), which leaves ids out. Ids are checked
// separately, through the selection and the focus. A test repeats the opener's steps by hand,
// moves the dialog's controls, calls a button's handler and then counts the undo steps.
class RollDialogCallbacksTest : public RollTest
{
protected:
    std::vector<NoteValue> values() const
    {
        std::vector<NoteValue> out;
        for (const auto& n : seq.getNotes())
            out.emplace_back (n.nn, n.start, n.len);
        // Sorted so that the comparison does not depend on the sequence's own order, which may
        // differ after notes were taken out and put back.
        std::sort (out.begin(), out.end());
        return out;
    }

    // An empty sequence without history, for the next case of a table.
    void restart()
    {
        // The history goes last, so that nothing from clearing the notes stays in it. The roll's
        // selection, focus and settings are not touched, so each case has to set those it relies
        // on.
        seq.clear();
        seq.clearHistory();
    }

    // An unrelated edit while a dialog is open: its own undo step and a new note.
    int unrelatedEdit()
    {
        // The step is pushed before the note is added, so undoing it removes the note. Number 40
        // at beat 30 lies clear of the notes the dialogs work on.
        seq.pushUndo();
        return add (makeNote (40, 30.0, 1.0));
    }

    // The notes as they were, with the unrelated edit's note when there was one.
    static std::vector<NoteValue> withUnrelated (std::vector<NoteValue> notes, bool edited)
    {
        // Sorted again after the insertion, because the result is compared with values(), which is
        // sorted.
        if (edited)
        {
            notes.emplace_back (40, 30.0, 1.0);
            std::sort (notes.begin(), notes.end());
        }
        return notes;
    }

    // A C major chord at beat 0 (selected, the first focused) and a note elsewhere.
    std::vector<int> chord()
    {
        // A braced list is evaluated from left to right, so the notes are added in the order 60,
        // 64, 67 and ids follows that order.
        std::vector<int> ids { add (makeNote (60, 0.0, 2.0)), add (makeNote (64, 0.0, 2.0)), add (makeNote (67, 0.0, 2.0)) };
        add (makeNote (72, 8.0, 1.0));
        roll->selectedNoteIds = { ids.begin(), ids.end() };
        // The focus is put on the 64. A cancel moves it to ids.front(), the 60, which can be seen
        // only because the two differ.
        roll->focusedNoteId = ids[1];
        return ids;
    }
};

TEST_F (RollDialogCallbacksTest, ArpeggiatePreviewsThenEnds)
{
    for (const auto ending : { Ending::applyAfterPreviews, Ending::cancelAfterPreviews, Ending::cancelAfterUnrelatedEdit })
    {
        SCOPED_TRACE (nameOf (ending));
        restart();
        const auto ids = chord();
        const auto before = values();
        const int depth = seq.getUndoDepth();

        // Preparing takes the chord out of the sequence, which leaves just the 72. The previews
        // then stand in for the chord until Apply keeps them or Cancel brings the sources back.
        roll->prepareArpeggiate();
        auto& d = roll->editDialogs;
        d.arpDialog = std::make_unique<ArpDialog>();
        roll->installArpCallbacks();
        roll->addChildComponent (*d.arpDialog);
        EXPECT_EQ (seq.getNumNotes(), 1) << "the sources left the sequence";
        d.arpDialog->updatePreview();
        // The synchronous notification runs the preview handler before setValue returns. This
        // second preview has to replace the first one's notes.
        d.arpDialog->gateKnob.setValue (d.arpDialog->gateKnob.getMinimum(), juce::sendNotificationSync);
        // A copy, because closing the dialog empties the list and the ids are still needed for the
        // checks after Apply.
        const auto preview = d.arpPreviewIds;
        ASSERT_FALSE (preview.empty());
        EXPECT_EQ (seq.getNumNotes(), 1 + static_cast<int> (preview.size())) << "only the last preview's notes";
        EXPECT_EQ (roll->selectedNoteIds, std::set<int> (preview.begin(), preview.end()));
        EXPECT_EQ (roll->focusedNoteId, preview.front());

        int other = -1;
        if (ending == Ending::cancelAfterUnrelatedEdit)
            other = unrelatedEdit();
        if (ending == Ending::applyAfterPreviews)
        {
            // The handler is called directly, without a mouse event. It destroys the dialog, but d
            // stays valid because it refers to the roll's set of dialogs.
            d.arpDialog->applyButton.onClick();
            EXPECT_EQ (roll->selectedNoteIds, std::set<int> (preview.begin(), preview.end()));
            EXPECT_EQ (roll->focusedNoteId, preview.front());
            EXPECT_EQ (seq.getUndoDepth(), depth + 1) << "the whole arpeggio is one step";
            // One undo has to remove the arpeggio and bring the sources back together.
            seq.undo();
            EXPECT_EQ (values(), before);
        }
        else
        {
            d.arpDialog->cancelButton.onClick();
            EXPECT_EQ (values(), withUnrelated (before, other >= 0));
            EXPECT_EQ (roll->selectedNoteIds, std::set<int> (ids.begin(), ids.end()));
            EXPECT_EQ (roll->focusedNoteId, ids.front()) << "the lowest saved id";
            // With nothing on top, the dialog's own step is dropped and the depth is as before.
            // With the unrelated edit on top it stays, so two steps are counted: the dialog's and
            // the edit's.
            EXPECT_EQ (seq.getUndoDepth(), depth + (other >= 0 ? 2 : 0));
            EXPECT_FALSE (seq.canRedo()) << "no redo that deletes the sources";
        }
        EXPECT_EQ (d.arpDialog, nullptr);
        EXPECT_TRUE (d.arpPreviewIds.empty());
        drain();
    }
}

TEST_F (RollDialogCallbacksTest, UnisonPreviewsThenEnds)
{
    for (const auto ending : { Ending::applyAfterPreviews, Ending::cancelAfterPreviews, Ending::cancelAfterUnrelatedEdit })
    {
        SCOPED_TRACE (nameOf (ending));
        restart();
        const int source = add (makeNote (62, 1.0, 2.0));
        add (makeNote (70, 6.0, 1.0));
        roll->selectedNoteIds = { source };
        roll->focusedNoteId = source;
        const auto before = values();
        const int depth = seq.getUndoDepth();

        ASSERT_TRUE (roll->prepareUnison());
        auto& d = roll->editDialogs;
        d.unisonDialog = std::make_unique<UnisonDialog>();
        roll->installUnisonCallbacks();
        d.unisonDialog->voicesSlider.setValue (3.0, juce::sendNotificationSync);
        // The second value has to replace the first one's voices. With the source taken out, 5
        // voices and the other note make 6; had the 3 earlier voices stayed, there would be 9.
        d.unisonDialog->voicesSlider.setValue (5.0, juce::sendNotificationSync);
        ASSERT_EQ (d.unisonPreviewIds.size(), 5u);
        EXPECT_EQ (seq.getNumNotes(), 6);

        int other = -1;
        if (ending == Ending::cancelAfterUnrelatedEdit)
            other = unrelatedEdit();
        if (ending == Ending::applyAfterPreviews)
        {
            d.unisonDialog->setCentsMode (true);
            // Read before Apply, because Apply destroys the dialog. The remembered detune has to
            // equal this value although the dialog is showing cents.
            const double semitones = d.unisonDialog->detuneSemitones();
            // Copied after the mode switch, so that it names the notes present when Apply runs.
            const auto preview = d.unisonPreviewIds;
            d.unisonDialog->applyButton.onClick();
            EXPECT_TRUE (roll->noteCommands.unisonRemembered);
            EXPECT_EQ (roll->noteCommands.lastUnisonVoices, 5);
            EXPECT_DOUBLE_EQ (roll->noteCommands.lastUnisonDetune, semitones) << "stored in semitones in cents mode";
            EXPECT_EQ (roll->selectedNoteIds, std::set<int> (preview.begin(), preview.end()));
            EXPECT_EQ (seq.getUndoDepth(), depth + 1);
        }
        else
        {
            d.unisonDialog->cancelButton.onClick();
            EXPECT_EQ (values(), withUnrelated (before, other >= 0));
            EXPECT_EQ (roll->selectedNoteIds, std::set<int> { source });
            EXPECT_EQ (roll->focusedNoteId, source);
            EXPECT_EQ (seq.getUndoDepth(), depth + (other >= 0 ? 2 : 0));
            EXPECT_FALSE (seq.canRedo());
        }
        EXPECT_EQ (d.unisonDialog, nullptr);
        // The value for no open dialog. Both endings must set it back, or the next opening would
        // start with an old note's id.
        EXPECT_EQ (d.unisonContextBackup, -1);
        drain();
    }
}

TEST_F (RollDialogCallbacksTest, StrumPreviewsOnTheNotesAndEndsInOneStepOrNone)
{
    for (const auto ending : { Ending::applyAfterPreviews, Ending::cancelAfterPreviews, Ending::cancelAfterUnrelatedEdit })
    {
        SCOPED_TRACE (nameOf (ending));
        restart();
        const auto ids = chord();
        const auto before = values();
        const int depth = seq.getUndoDepth();

        // Strum moves the chord's notes in place instead of replacing them, so their ids and the
        // selection are the same after either ending.
        ASSERT_TRUE (roll->prepareStrum());
        auto& d = roll->editDialogs;
        d.strumDialog = std::make_unique<StrumDialog>();
        roll->installStrumCallbacks();
        d.strumDialog->amountSlider.setValue (0.25, juce::sendNotificationSync);
        // Worked out from the saved notes, not from the first preview. The amount is spread over
        // the chord, so 0.5 gives delays of 0, 0.25 and 0.5. Added to the first preview, the 67
        // would start at 0.75.
        d.strumDialog->amountSlider.setValue (0.5, juce::sendNotificationSync);
        // Up with "Maintain": 60 stays, 64 starts 0.25 later, 67 0.5 later, the ends kept.
        EXPECT_EQ (values(), (std::vector<NoteValue> { { 60, 0.0, 2.0 }, { 64, 0.25, 1.75 }, { 67, 0.5, 1.5 }, { 72, 8.0, 1.0 } }))
            << "the previews do not pile up";
        EXPECT_EQ (seq.getUndoDepth(), depth);

        int other = -1;
        if (ending == Ending::cancelAfterUnrelatedEdit)
            other = unrelatedEdit();
        if (ending == Ending::applyAfterPreviews)
        {
            d.strumDialog->applyButton.onClick();
            EXPECT_EQ (values(), (std::vector<NoteValue> { { 60, 0.0, 2.0 }, { 64, 0.25, 1.75 }, { 67, 0.5, 1.5 }, { 72, 8.0, 1.0 } }));
            EXPECT_TRUE (roll->strumSettingsStored);
            EXPECT_DOUBLE_EQ (roll->strumAmount, 0.5);
            EXPECT_EQ (seq.getUndoDepth(), depth + 1);
            // The previews had already moved the notes, so the step must hold them as they were
            // before the first preview, not as they were when Apply was pressed.
            seq.undo();
            EXPECT_EQ (values(), before);
        }
        else
        {
            d.strumDialog->cancelButton.onClick();
            EXPECT_EQ (values(), withUnrelated (before, other >= 0));
            // Strum previews push no step, so a cancel has none to drop and only the unrelated
            // edit's is counted. Arpeggiate and Unison count two here.
            EXPECT_EQ (seq.getUndoDepth(), depth + (other >= 0 ? 1 : 0));
        }
        EXPECT_EQ (roll->selectedNoteIds, std::set<int> (ids.begin(), ids.end()));
        EXPECT_EQ (d.strumDialog, nullptr);
        drain();
    }
}

TEST_F (RollDialogCallbacksTest, RampPreviewIsWhatApplyWritesAndCancelPutsTheCurveBack)
{
    for (const auto ending : { Ending::applyAfterPreviews, Ending::cancelAfterPreviews, Ending::cancelAfterUnrelatedEdit })
    {
        SCOPED_TRACE (nameOf (ending));
        restart();
        const int id = add (curve (60, 2.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 1.0 } }));
        roll->selectedNoteIds = { id };
        // The reference for everything below: the expected preview is computed from it, and both
        // endings must lead back to it.
        const auto saved = cached (id);
        const int depth = seq.getUndoDepth();

        ASSERT_TRUE (roll->prepareRamp());
        auto& d = roll->editDialogs;
        d.rampDialog = std::make_unique<RampDialog>();
        roll->installRampCallbacks();
        // Two controls change one after the other, which makes two previews. The second must start
        // from the saved curve again, as the expected result below applies the final settings just
        // once.
        d.rampDialog->depthSlider.setValue (4.0, juce::sendNotificationSync);
        d.rampDialog->timeSlider.setValue (0.5, juce::sendNotificationSync);
        const auto settings = d.rampDialog->getSettings();
        const auto expected = applyRampToNote (saved.PP, saved.start, saved.len, 0, settings);
        // Makes sure the ramp changes the number of points. Otherwise the size checks that follow
        // would also pass with no preview at all.
        ASSERT_NE (expected.points.size(), saved.PP.size());
        const auto previewed = cached (id);
        ASSERT_EQ (previewed.PP.size(), expected.points.size());
        EXPECT_EQ (seq.getUndoDepth(), depth);

        if (ending == Ending::cancelAfterUnrelatedEdit)
            unrelatedEdit();
        if (ending == Ending::applyAfterPreviews)
        {
            d.rampDialog->applyButton.onClick();
            const auto applied = cached (id);
            // Stops on different sizes, because the loop below uses one index for both lists.
            ASSERT_EQ (applied.PP.size(), previewed.PP.size()) << "the preview is what Apply writes";
            for (size_t i = 0; i < applied.PP.size(); ++i)
            {
                EXPECT_DOUBLE_EQ (applied.PP[i].t, previewed.PP[i].t);
                EXPECT_DOUBLE_EQ (applied.PP[i].p, previewed.PP[i].p);
            }
            EXPECT_EQ (seq.getUndoDepth(), depth + 1);
            seq.undo();
            // The undo went straight to the sequence, and cached() reads the roll's copy of the
            // notes, which has to be brought up to date first.
            roll->refreshNoteCache();
        }
        else
        {
            d.rampDialog->cancelButton.onClick();
        }
        // Reached by undo after Apply and by the button after Cancel. Both ways must give the same
        // saved note.
        const auto back = cached (id);
        EXPECT_DOUBLE_EQ (back.start, saved.start);
        EXPECT_DOUBLE_EQ (back.len, saved.len);
        ASSERT_EQ (back.PP.size(), saved.PP.size());
        EXPECT_DOUBLE_EQ (back.PP[1].p, 1.0);
        EXPECT_EQ (d.rampDialog, nullptr);
        drain();
    }
}

// Chop previews are written into the notes as live chop settings, and an undo step exists from the
// opening on. Each ending deals with that one step: Cancel drops it, Apply and Bake keep it.
class RollChopCallbacksTest : public RollDialogCallbacksTest
{
protected:
    // Two selected notes, the second with a chop of its own, opened as the opener does.
    void openChop()
    {
        restart();
        plain = add (makeNote (60, 0.0, 4.0));
        auto withChop = makeNote (64, 4.0, 4.0);
        withChop.chop = true;
        withChop.chopSettings.slices = 3;
        own = add (withChop);
        roll->selectedNoteIds = { plain, own };
        // Taken before the step is pushed, so "depth + 1" in the tests means the opener's step and
        // no other.
        depth = seq.getUndoDepth();
        // Pushed before the first preview, so undoing it gives the notes without the dialog's
        // chop. Its id is kept so that it can be told from steps pushed later.
        seq.pushUndo();
        auto& d = roll->editDialogs;
        d.chopUndoId = seq.getNewestUndoId();
        // Whole notes are kept, because the preview overwrites each note's chop settings. The
        // second note's 3 slices become 6 and could not be brought back otherwise.
        roll->noteCommands.chopOriginals = { cached (plain), cached (own) };
        d.chopDialog = std::make_unique<ChopDialog>();
        roll->installChopCallbacks();
        d.chopDialog->slicesSlider.setValue (6.0, juce::sendNotificationSync);
    }

    // Set anew by each openChop(), as restart() removes the notes the earlier ids belonged to.
    int plain = -1, own = -1, depth = 0;
};

TEST_F (RollChopCallbacksTest, PreviewIsALiveChopOfEachNote)
{
    openChop();
    for (int id : { plain, own })
    {
        const auto n = cached (id);
        EXPECT_TRUE (n.chop);
        EXPECT_EQ (n.chopSettings.slices, 6);
        // Six slices have seven borders, counting both ends of the note.
        EXPECT_EQ (n.chopSettings.CSlice.size(), 7u);
    }
}

TEST_F (RollChopCallbacksTest, CancelGivesEachNoteItsOwnChopBackAndLeavesNoStep)
{
    for (const bool unrelated : { false, true })
    {
        SCOPED_TRACE (unrelated ? "after an unrelated edit" : "directly");
        openChop();
        if (unrelated)
            unrelatedEdit();
        roll->editDialogs.chopDialog->cancelButton.onClick();
        // The chop dialog closes on a later turn of the message loop, so its pointer can be
        // checked only after this.
        drain();
        roll->refreshNoteCache();
        EXPECT_FALSE (cached (plain).chop);
        EXPECT_TRUE (cached (own).chop);
        EXPECT_EQ (cached (own).chopSettings.slices, 3);
        // Directly after the previews the opener's step is dropped. Under the unrelated edit it
        // has to stay, which gives two.
        EXPECT_EQ (seq.getUndoDepth(), depth + (unrelated ? 2 : 0)) << "no empty step";
        EXPECT_EQ (roll->editDialogs.chopDialog, nullptr);
        EXPECT_TRUE (roll->noteCommands.chopOriginals.empty());
    }
}

TEST_F (RollChopCallbacksTest, ApplyKeepsTheLiveChopAndRemembersIt)
{
    openChop();
    roll->editDialogs.chopDialog->saveButton.onClick();
    EXPECT_NE (roll->editDialogs.chopDialog, nullptr) << "closed on the next turn of the loop";
    drain();
    EXPECT_EQ (roll->editDialogs.chopDialog, nullptr);
    EXPECT_TRUE (roll->noteCommands.chopRemembered);
    EXPECT_EQ (roll->noteCommands.lastChop.slices, 6);
    EXPECT_EQ (cached (plain).chopSettings.slices, 6);
    // Apply adds no step of its own: this is the one pushed at the opening.
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
}

TEST_F (RollChopCallbacksTest, BakeSelectsTheSlicesAsOneStep)
{
    openChop();
    roll->editDialogs.chopDialog->bakeButton.onClick();
    drain();
    EXPECT_EQ (seq.getNumNotes(), 12) << "six slices of each note";
    EXPECT_EQ (roll->selectedNoteIds.size(), 12u);
    // A std::set is ordered, so its first element is the lowest id.
    EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    seq.undo();
    // The step dates from before the first preview, so one undo removes the twelve slices and
    // brings both whole notes back.
    EXPECT_EQ (values(), (std::vector<NoteValue> { { 60, 0.0, 4.0 }, { 64, 4.0, 4.0 } }));
}

// ---- Groove

class RollGrooveDialogTest : public RollDialogCallbacksTest
{
protected:
    // Eighth notes over two beats.
    std::vector<int> eighths()
    {
        std::vector<int> ids;
        // The starts are 0, 0.5, 1 and 1.5. The notes at odd indices lie off the beat and are the
        // ones swing moves. The different numbers keep the notes apart in values().
        for (int i = 0; i < 4; ++i)
            ids.push_back (add (makeNote (60 + i, 0.5 * i, 0.25)));
        return ids;
    }

    GrooveDialog& open()
    {
        // Goes through the roll's own command, so unlike the dialogs above nothing is prepared or
        // installed by hand. The returned reference is good only until the dialog closes.
        roll->commandHooks.showGrooveDialog();
        return *roll->editDialogs.grooveDialog;
    }

    static void swing (GrooveDialog& dialog, float amount)
    {
        // Writes the settings directly and then reports the change, which runs a preview without
        // moving a control.
        dialog.settings.division = 2;
        dialog.settings.swing = amount;
        dialog.notifyChange();
    }
};

TEST_F (RollGrooveDialogTest, WholeTrackKeepLiveBakeAndCancel)
{
    for (const int way : { 0, 1, 2 })  // Keep live, Bake, Cancel
    {
        SCOPED_TRACE (way);
        restart();
        // restart() does not reset the groove, and the Keep live case leaves one active. Without
        // this line the Bake case would begin with a grooved grid.
        roll->applyGrooveSettings ({});
        eighths();
        const auto before = values();
        auto& dialog = open();
        EXPECT_TRUE (roll->grooveDialogOpen);
        swing (dialog, 0.3f);
        swing (dialog, 0.6f);
        const auto grooved = values();
        EXPECT_NE (grooved, before) << "the preview moves the off-beats";
        EXPECT_TRUE (roll->grooveSettings.isActive()) << "and grooves the grid";
        // The previews push no step. Keep live and Bake add theirs only when they end the dialog.
        EXPECT_EQ (seq.getUndoDepth(), 0);

        if (way == 0)
            dialog.onKeepLive();
        else if (way == 1)
            dialog.onBake();
        else
            dialog.onCancel();
        // The ending closed the dialog, so the reference `dialog` must not be used from here on.
        EXPECT_FALSE (roll->grooveDialogOpen);
        EXPECT_EQ (roll->editDialogs.grooveDialog, nullptr);
        EXPECT_EQ (values(), way == 2 ? before : grooved);
        // Keep live and Bake both keep the moved notes, but they differ in the grid: Keep live
        // leaves it grooved, Bake makes it straight again. Cancel gives back both the notes and
        // the grid.
        EXPECT_EQ (roll->grooveSettings.isActive(), way == 0);
        EXPECT_EQ (seq.getUndoDepth(), way == 2 ? 0 : 1);
        if (way != 2)
        {
            seq.undo();
            // The undo was made on the sequence, past the roll. This call lets the roll catch up,
            // including its groove settings.
            roll->afterUndoRedo();
            EXPECT_EQ (values(), before);
            EXPECT_FALSE (roll->grooveSettings.isActive());
        }
        drain();
    }
}

TEST_F (RollGrooveDialogTest, SelectionModeMovesOnlyTheTargetsAndGivesTheGridBack)
{
    const auto ids = eighths();
    // Both targets lie off the beat, so swing has something to move in each of them.
    roll->selectedNoteIds = { ids[1], ids[3] };
    const auto before = values();
    auto& dialog = open();
    EXPECT_TRUE (dialog.hasSelection);
    EXPECT_EQ (dialog.selectionLabel, "Selection - 2 notes");
    dialog.applyToSelection = true;
    dialog.onApplyToChanged (true);
    swing (dialog, 0.6f);
    EXPECT_FALSE (roll->grooveSettings.isActive()) << "the selection mode leaves the grid alone";
    dialog.onKeepLive();
    // The checks below read the roll's cached copies, so these are refreshed after the dialog has
    // written to the sequence.
    roll->refreshNoteCache();
    EXPECT_DOUBLE_EQ (cached (ids[0]).start, 0.0);
    EXPECT_DOUBLE_EQ (cached (ids[2]).start, 1.0);
    EXPECT_GT (cached (ids[1]).start, 0.5);
    EXPECT_GT (cached (ids[3]).start, 1.5);
    EXPECT_FALSE (roll->grooveSettings.isActive());
    EXPECT_EQ (seq.getUndoDepth(), 1);
    seq.undo();
    EXPECT_EQ (values(), before);
}

TEST_F (RollGrooveDialogTest, FocusedNoteAloneIsTheSelectionAndApplyToBackPutsNotesBack)
{
    const auto ids = eighths();
    // No note is selected, only focused. The dialog treats this one note as a selection.
    roll->focusedNoteId = ids[1];
    const auto before = values();
    auto& dialog = open();
    EXPECT_EQ (dialog.selectionLabel, "Selection - 1 note");
    swing (dialog, 0.6f);  // whole track
    // The whole track preview had moved both off-beat notes. Switching must rebuild from the
    // starts saved at the opening: the note at 1.5 returns, and the focused one is moved again.
    dialog.onApplyToChanged (true);
    roll->refreshNoteCache();
    EXPECT_GT (cached (ids[1]).start, 0.5);
    EXPECT_DOUBLE_EQ (cached (ids[3]).start, 1.5) << "switching to the selection put the others back";
    dialog.onCancel();
    EXPECT_EQ (values(), before);
}

TEST_F (RollGrooveDialogTest, EmptyRollGroovesOnlyTheGrid)
{
    auto& dialog = open();
    EXPECT_FALSE (dialog.hasNotes);
    EXPECT_FALSE (dialog.hasSelection);
    swing (dialog, 0.5f);
    dialog.onKeepLive();
    EXPECT_TRUE (roll->grooveSettings.isActive());
    // No note was moved, so there is nothing to undo and no step is pushed, although the groove
    // itself is kept.
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollGrooveDialogTest, ShiftGOpensItOnceAndReopeningCancelsTheOpenOne)
{
    eighths();
    const auto before = values();
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('G', juce::ModifierKeys::shiftModifier, 'G')));
    ASSERT_NE (roll->editDialogs.grooveDialog, nullptr);
    EXPECT_EQ (roll->editDialogs.grooveDialog->getParentComponent(), roll.get());
    swing (*roll->editDialogs.grooveDialog, 0.6f);
    // The open dialog has a preview in the notes at this point. It has to be cancelled before the
    // new one saves its starting positions, or the swung starts would pass for the originals.
    roll->showGrooveDialog();
    EXPECT_EQ (values(), before) << "the new dialog starts from the notes as they were";
    EXPECT_FALSE (roll->grooveSettings.isActive());
    roll->editDialogs.grooveDialog->onCancel();
    drain();
}

// ---- Escape

TEST_F (RollDialogCallbacksTest, EscapeCancelsTheFirstOpenDialogInOrder)
{
    const auto ids = chord();
    ASSERT_TRUE (roll->prepareStrum());
    auto& d = roll->editDialogs;
    d.strumDialog = std::make_unique<StrumDialog>();
    roll->installStrumCallbacks();
    d.strumDialog->amountSlider.setValue (0.5, juce::sendNotificationSync);
    // Cancelling Chop restores notes from this list, so it is filled by hand as the opener would
    // do.
    roll->noteCommands.chopOriginals = { cached (ids[0]) };
    d.chopDialog = std::make_unique<ChopDialog>();
    roll->installChopCallbacks();

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_TRUE (roll->keyPressed (escape));
    EXPECT_EQ (d.strumDialog, nullptr) << "Strum comes before Chop";
    EXPECT_NE (d.chopDialog, nullptr);
    // The preview had this note at 0.5. Back at 0.0, it shows that Escape ran the dialog's cancel
    // and did not merely close it.
    EXPECT_DOUBLE_EQ (cached (ids[2]).start, 0.0) << "the strum was cancelled";
    EXPECT_TRUE (roll->keyPressed (escape));
    // Strum was gone at once after its Escape, but Chop closes on a later turn of the loop, so its
    // pointer is checked after draining.
    drain();
    EXPECT_EQ (d.chopDialog, nullptr);
    EXPECT_FALSE (roll->cancelFirstOpenDialog()) << "nothing open";
}

// ---- LFO

class RollLfoDialogCallbacksTest : public RollDialogCallbacksTest
{
protected:
    static CCPoint at (double t, double v)
    {
        CCPoint p;
        p.t = t;
        p.v = v;
        return p;
    }

    // A generator on note `id` between points first and last.
    void openGenerator (int id, int first, int last)
    {
        // Two records describe the open generator. This view holds the note, the indices of the
        // two end points and a copy of the points; lfoGen holds the span and the curve that
        // previews start from. Both indices must exist in the note's curve.
        auto& view = roll->pointMarks.lfoGenerator;
        view.open = true;
        view.noteId = id;
        view.startIndex = first;
        view.endIndex = last;
        // A copy, since previews rewrite the note's own points and the curve from before the
        // opening is still needed.
        view.points = cached (id).PP;
        const auto& a = view.points[static_cast<size_t> (first)];
        const auto& b = view.points[static_cast<size_t> (last)];
        // The two times come first, then the two pitches.
        roll->lfoGen.span = { a.t, b.t, a.p, b.p };
        roll->lfoGen.baseCurve = view.points;
        auto& d = roll->editDialogs;
        d.lfoDialog = std::make_unique<LFODialog>();
        // A plain pointer to a dialog that editDialogs owns. It has to be cleared when the dialog
        // closes, which the cancel test checks.
        roll->lfoGen.generator = d.lfoDialog.get();
        roll->installLfoGeneratorCallbacks();
    }

    // Five points over the whole note, up and down, ending at 0.5.
    static CCPointList wave() { return { at (0.0, 0.0), at (0.25, 1.0), at (0.5, 0.0), at (0.75, -1.0), at (1.0, 0.5) }; }

    // The point in the middle lies inside a span from 0 to 2, so a preview has to replace it,
    // while a wave over the note leaves the outer two in place.
    int flatNote (int nn = 60) { return add (curve (nn, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 0.0 }, PitchPoint { 1.0, 0.0 } })); }
};

TEST_F (RollLfoDialogCallbacksTest, TiedPreviewKeepsTheEndsAndUntiedReplacesThem)
{
    const int id = flatNote();
    openGenerator (id, 0, 2);
    auto& dialog = *roll->editDialogs.lfoDialog;

    dialog.setTiedEndpoints (true);
    dialog.onPreview (wave());
    auto pp = cached (id).PP;
    ASSERT_EQ (pp.size(), 5u) << "the first and last saved points and the three inside";
    EXPECT_DOUBLE_EQ (pp.front().p, 0.0);
    EXPECT_DOUBLE_EQ (pp.back().p, 0.0) << "a tied end keeps its value";
    EXPECT_DOUBLE_EQ (pp[1].p, 1.0);

    // The same wave again on the same span. The count stays at five because each preview starts
    // from the saved curve, not from the one before.
    dialog.setTiedEndpoints (false);
    dialog.onPreview (wave());
    pp = cached (id).PP;
    ASSERT_EQ (pp.size(), 5u);
    EXPECT_DOUBLE_EQ (pp.back().p, 0.5) << "untied: the generated end";
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollLfoDialogCallbacksTest, AnOriginEndPointTakesTheCurvesValue)
{
    auto n = curve (60, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
    // A marked end point is the exception to tying: it takes the wave's last value, 0.5, loses the
    // mark, and the generator's end value follows.
    n.PP[1].org = 1;
    const int id = add (n);
    openGenerator (id, 0, 1);
    roll->editDialogs.lfoDialog->setTiedEndpoints (true);
    roll->editDialogs.lfoDialog->onPreview (wave());
    const auto pp = cached (id).PP;
    EXPECT_EQ (pp.back().org, 0);
    EXPECT_DOUBLE_EQ (pp.back().p, 0.5);
    EXPECT_DOUBLE_EQ (roll->lfoGen.endValue, 0.5);
}

TEST_F (RollLfoDialogCallbacksTest, CancelOfAnEditedRegionRestoresItsPointsAndAddsNoStep)
{
    const int id = flatNote();
    NoteLfo region;
    region.t0 = 0.0;
    region.t1 = 1.0;
    // The same two indices are passed to openGenerator below, so the region covers exactly the
    // generator's span.
    region.ai0 = 0;
    region.ai1 = 2;
    region.GP = wave();
    seq.setNoteLfo (id, region);
    seq.setNoteLfoGPPoints (id, 0, {});  // the opener clears the rendered points
    // openGenerator copies the points from the roll's cache, so the cache must already hold the
    // region set above.
    roll->refreshNoteCache();
    openGenerator (id, 0, 2);
    // Tells the generator that it edits the note's first region instead of making a new one. A
    // cancel then has to leave that region in place.
    roll->lfoGen.regionIndex = 0;
    roll->lfoGen.savedRendered = wave();
    const auto saved = cached (id).PP;
    roll->editDialogs.lfoDialog->onPreview (wave());
    roll->editDialogs.lfoDialog->onCancel();
    const auto back = cached (id);
    ASSERT_EQ (back.PP.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (back.PP[i].t, saved[i].t);
        EXPECT_DOUBLE_EQ (back.PP[i].p, saved[i].p);
    }
    ASSERT_EQ (back.LFO.size(), 1u);
    EXPECT_EQ (back.LFO[0].ai0, 0);
    EXPECT_EQ (back.LFO[0].ai1, 2);
    EXPECT_DOUBLE_EQ (back.LFO[0].t1, 1.0);
    // The region was written straight to the sequence without a step, so a depth of 0 means that
    // neither the preview nor the cancel left one.
    EXPECT_EQ (seq.getUndoDepth(), 0);
    EXPECT_EQ (roll->lfoGen.generator, nullptr);
    EXPECT_EQ (roll->pointMarks.lfoGenerator.noteId, -1);
    drain();
}

TEST_F (RollLfoDialogCallbacksTest, DeleteOfAnEditedRegionIsOneStep)
{
    const int id = flatNote();
    NoteLfo region;
    region.ai0 = 0;
    region.ai1 = 2;
    seq.setNoteLfo (id, region);
    roll->refreshNoteCache();
    openGenerator (id, 0, 2);
    roll->lfoGen.regionIndex = 0;
    // The preview puts five points on the note, so the three found after the deletion show that
    // the saved curve was put back.
    roll->editDialogs.lfoDialog->onPreview (wave());
    roll->editDialogs.lfoDialog->onDeleteLfo();
    EXPECT_TRUE (cached (id).LFO.empty());
    EXPECT_EQ (cached (id).PP.size(), 3u);
    EXPECT_EQ (seq.getUndoDepth(), 1);
    drain();
}

TEST_F (RollLfoDialogCallbacksTest, BakeOnThreeNotesIsOneStep)
{
    const int main = flatNote (60);
    const int two = add (curve (64, 4.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } }));
    // One point alone spans nothing, so this note needs a point at its start before an LFO can be
    // laid between the two.
    const int single = add (curve (67, 8.0, 2.0, { PitchPoint { 0.5, 1.0 } }));
    openGenerator (main, 0, 2);
    // The generator was opened on the first note only. Bake carries its wave over to the notes
    // listed here, whatever their length or number of points.
    roll->lfoGen.otherSelectedIds = { two, single };
    roll->editDialogs.lfoDialog->onPreview (wave());
    roll->editDialogs.lfoDialog->onBake();

    EXPECT_GT (cached (main).PP.size(), 3u);
    EXPECT_GT (cached (two).PP.size(), 2u);
    EXPECT_GT (cached (single).PP.size(), 2u) << "the single point got a start point, then the LFO";
    EXPECT_DOUBLE_EQ (cached (single).PP.front().t, 0.0);
    for (int id : { main, two, single })
        EXPECT_TRUE (cached (id).LFO.empty()) << "baked into points";
    EXPECT_TRUE (roll->lfoGen.hasLastLfo);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (seq.getUndoDepth(), 1);
    // A single undo has to take back all three notes, including the start point added to the last
    // one.
    seq.undo();
    roll->refreshNoteCache();
    EXPECT_EQ (cached (main).PP.size(), 3u);
    EXPECT_EQ (cached (two).PP.size(), 2u);
    EXPECT_EQ (cached (single).PP.size(), 1u);
    drain();
}

TEST_F (RollLfoDialogCallbacksTest, ExpressionPreviewMapsValuesAndApplyWritesARegion)
{
    const int id = add (makeNote (60, 0.0, 4.0));
    const CCPointList saved { at (0.0, 0.5), at (1.0, 0.5) };
    seq.setNotePressurePoints (id, saved);
    roll->refreshNoteCache();
    auto& e = roll->lfoGen.curveEdit;
    // Resets the record to its defaults, so that only the fields set below count. This record
    // takes the place of the span and base curve used for pitch.
    e = {};
    e.active = true;
    e.noteId = id;
    // The curve is counted from 1 but the stored region's type from 0: curve 1 writes pressure
    // here and ends up as type 0.
    e.curve = 1;
    e.firstPoint = 0;
    e.lastPoint = 1;
    e.savedPoints = saved;
    e.t0 = 0.0;
    e.t1 = 1.0;
    e.v0 = e.v1 = 0.5;
    roll->editDialogs.lfoDialog = std::make_unique<LFODialog>();
    roll->lfoGen.generator = roll->editDialogs.lfoDialog.get();
    roll->installCurveLfoCallbacks();

    // A generated value p becomes 0.5 + p / 12, limited to 0 to 1: 7 gives about 1.08 and stops at
    // 1, and -7 gives about -0.08 and stops at 0. A handle is an offset, so it is only divided: 6
    // / 12 is 0.5.
    auto g = CCPointList { at (0.0, 0.0), at (0.5, 7.0), at (1.0, -7.0) };
    g[1].hoy = 6.0;
    roll->lfoGen.generator->onPreview (g);
    const auto pressure = cached (id).PressP;
    ASSERT_EQ (pressure.size(), 3u);
    EXPECT_DOUBLE_EQ (pressure[0].v, 0.5);
    EXPECT_DOUBLE_EQ (pressure[1].v, 1.0) << "+6 or more is 1";
    EXPECT_DOUBLE_EQ (pressure[2].v, 0.0) << "-6 or less is 0";
    EXPECT_DOUBLE_EQ (pressure[1].hoy, 0.5);

    roll->lfoGen.generator->onApply();
    const auto n = cached (id);
    ASSERT_EQ (n.ExprLFO.size(), 1u);
    EXPECT_EQ (n.ExprLFO[0].type, 0);
    // The preview had put three points here. Apply puts the two saved ones back and keeps the LFO
    // as a region next to them.
    EXPECT_EQ (n.PressP.size(), 2u) << "the curve itself as it was";
    EXPECT_FALSE (n.ExprLFO[0].EAP.empty());
    EXPECT_EQ (seq.getUndoDepth(), 1);
    // The record belongs to the roll, not to the dialog, so the reference can still be read after
    // Apply has closed it.
    EXPECT_FALSE (e.active);
    drain();
}

TEST_F (RollLfoDialogCallbacksTest, LanePreviewMapsTimesAndADeletedLaneIsLeftAlone)
{
    const int lane = seq.addCCLane (1, "Mod");
    // Lane points lie at beats, not at fractions of a note, so the generator's times from 0 to 1
    // have to be stretched over the span from 4 to 6.
    const CCPointList saved { at (4.0, 0.5), at (6.0, 0.5) };
    seq.setCCLanePoints (lane, saved);
    roll->refreshCCLaneCache();
    auto& e = roll->lfoGen.curveEdit;
    e = {};
    e.active = true;
    e.isLane = true;
    e.laneId = lane;
    e.firstPoint = 0;
    e.lastPoint = 1;
    e.savedPoints = saved;
    e.t0 = 4.0;
    e.t1 = 6.0;
    e.v0 = e.v1 = 0.5;
    roll->editDialogs.lfoDialog = std::make_unique<LFODialog>();
    roll->lfoGen.generator = roll->editDialogs.lfoDialog.get();
    roll->installCurveLfoCallbacks();

    auto g = CCPointList { at (0.0, 0.0), at (0.5, 0.0), at (1.0, 0.0) };
    g[1].hix = -0.1;
    g[1].hox = 0.1;
    roll->lfoGen.generator->onPreview (g);
    // A copy of the points, so it does not depend on the lane, which is removed below.
    auto points = seq.getCCLaneForEdit (lane)->points;
    ASSERT_EQ (points.size(), 3u);
    // 4 + 0.5 * 2 is 5. The handle is an offset, so it is scaled without adding the start: 0.1 * 2
    // is 0.2.
    EXPECT_DOUBLE_EQ (points[1].t, 5.0);
    EXPECT_DOUBLE_EQ (points[1].hox, 0.2) << "handle x times the span's length";

    // The lane goes away while its dialog is open. The handlers hold only its id, so each call has
    // to look the lane up and do nothing when it is not found.
    seq.removeCCLane (lane);
    roll->lfoGen.generator->onPreview (g);
    roll->lfoGen.generator->onApply();
    EXPECT_NE (roll->editDialogs.lfoDialog, nullptr) << "Apply without the lane leaves the dialog open";
    EXPECT_EQ (seq.getUndoDepth(), 0);
    // There is no lane left to restore, but Cancel still has to close the dialog.
    roll->lfoGen.generator->onCancel();
    EXPECT_EQ (roll->editDialogs.lfoDialog, nullptr);
    drain();
}

} // namespace tq::test
