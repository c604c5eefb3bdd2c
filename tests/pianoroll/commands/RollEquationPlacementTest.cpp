// The Equation panel in the roll: the values it opens with, the pitch snap to the roll's grid
// and scale, the preview drawn in the roll and auditioned by the processor, Place as one undo
// step and Close without a trace; and once through a window, from the Y key to Place.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{
namespace
{

// Runs the JUCE message loop for ms milliseconds, so that work posted to the message thread gets
// done before the test goes on.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Notes mode, one note every half beat over `beats`, from beat 0.
void notesOver (EquationGen::Settings& s, double beats)
{
    s.text = "sin(x)";
    s.notesMode = true;
    // With half-beat steps the note count is beats / 0.5: 2.0 beats give 4 notes, 3.0 give 6 and
    // 0.5 gives 1. The tests below count on these numbers.
    s.stepBeats = 0.5;
    s.startBeat = 0.0;
    s.lengthBeats = beats;
}

} // namespace

class RollEquationTest : public RollTest
{
protected:
    void TearDown() override
    {
        // Also runs after tests that have already closed the panel, so closing has to be harmless
        // when no dialog is open. The loop then runs before the base TearDown, while the fixture
        // is still set up.
        roll->closeEquationDialog();
        pump (20);
        RollTest::TearDown();
    }

    // The roll owns the dialog. The reference returned here ends with the panel, so it must not be
    // used after a close or a Place.
    EquationDialog& open()
    {
        roll->showEquationDialog();
        auto* dialog = roll->editDialogs.equationDialog.get();
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    // The panel's settings changed as the panel reports it.
    void change (const std::function<void (EquationGen::Settings&)>& edit)
    {
        // Needs an open panel, as the dialog pointer is dereferenced. The settings are edited in
        // place, and the notification afterwards tells the roll to generate the preview again.
        auto& dialog = *roll->editDialogs.equationDialog;
        edit (dialog.settings);
        dialog.notifySettingsChanged();
    }
};

TEST_F (RollEquationTest, OpensOnTheTimeRangeOrAtTheCursor)
{
    struct Case
    {
        // `range` is an active time selection, `kept` says that settings remain from an earlier
        // opening, and `snapping` is the roll's time snap.
        const char* name;
        bool range, kept, snapping;
        int numerator;
        double start, length;  // negative start: the roll's grid snap of the cursor
    };
    // The selection from beat 2 to 6 gives start 2 and length 4, and wins even over kept settings.
    // Without it the start is the cursor. The length is then the kept 10 beats, or four bars: 4 *
    // 4 = 16 in 4/4 and 4 * 3 = 12 in 3/4.
    const std::vector<Case> cases {
        { "time range", true, false, true, 4, 2.0, 4.0 },
        { "time range over kept settings", true, true, true, 4, 2.0, 4.0 },
        { "cursor, no snap, four bars of 4/4", false, false, false, 4, 5.3, 16.0 },
        { "cursor, no snap, four bars of 3/4", false, false, false, 3, 5.3, 12.0 },
        { "cursor snapped", false, false, true, 4, -1.0, 16.0 },
        { "cursor with kept settings", false, true, false, 4, 5.3, 10.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& d = roll->editDialogs;
        // All cases share one roll, so each sets every input again. Length 10 and centre 33 are
        // markers: no case computes a length of 10, so finding it in the panel shows that the kept
        // settings were used.
        d.equationSettings = {};
        d.equationSettings.lengthBeats = 10.0;
        d.equationSettings.centrePitch = 33.0;
        d.equationSettingsKept = c.kept;
        roll->timeSelectionActive = c.range;
        roll->timeSelectionStart = 2.0;
        roll->timeSelectionEnd = 6.0;
        roll->timeSnapping = c.snapping;
        roll->timeSigNumerator = c.numerator;
        roll->setPlayheadBeat (5.3);

        const auto& s = open().settings;
        // The start of -1.0 is only a sign in the table: the expected beat is then whatever the
        // roll's own grid makes of 5.3.
        EXPECT_DOUBLE_EQ (s.startBeat, c.start >= 0.0 ? c.start : roll->snapBeatToGrid (5.3));
        EXPECT_DOUBLE_EQ (s.lengthBeats, c.length);
        // Without kept settings the curve is centred on the note at the middle of the visible
        // roll, held to 12..115.
        const int middle = std::clamp (roll->yToNoteNumber (roll->getRollContentArea().getCentreY()), 12, 115);
        EXPECT_DOUBLE_EQ (s.centrePitch, c.kept ? 33.0 : middle);
        EXPECT_DOUBLE_EQ (d.equationDialog->beatsPerBar, c.numerator);
        roll->closeEquationDialog();
        // The flag is set by closing alone, even in the cases that began with it false, and
        // nothing was placed here.
        EXPECT_TRUE (d.equationSettingsKept) << "closing keeps the settings";
        pump (20);
    }
}

TEST_F (RollEquationTest, SnapsGeneratedPitchesToTheGridAndTheScale)
{
    struct Case
    {
        const char* name;
        int edo;
        bool scale;
        double in, out;
    };
    // 61.3 and 60.7 both round to 61, which is not in C major. The side on which the input lies
    // picks the direction, so 61.3 goes up to 62 and 60.7 down to 60. A 19-EDO step is 12/19,
    // about 0.632 semitones: 61 lies 1.58 steps above 60 and rounds to 2 steps, about 61.263. In
    // 24-EDO 60.3 is 0.6 of a half-semitone step, which rounds to 60.5.
    for (const auto& c : { Case { "C major, above the note: up first", 12, true, 61.3, 62.0 },
                           Case { "C major, below the note: down first", 12, true, 60.7, 60.0 },
                           Case { "C major, in the scale", 12, true, 64.2, 64.0 },
                           Case { "12-tone, no scale", 12, false, 61.4, 61.0 },
                           Case { "above the range", 12, false, 130.0, 127.0 },
                           Case { "19-EDO", 19, false, 61.0, 60.0 + 12.0 / 19.0 * 2.0 },
                           Case { "24-EDO", 24, false, 60.3, 60.5 } })
    {
        SCOPED_TRACE (c.name);
        roll->edoDivisions = c.edo;
        // The first argument switches the scale on or off. The scale chosen by the zeros is the C
        // major of the case names.
        roll->setScaleHighlight (c.scale, 0, 0, false);
        EXPECT_NEAR (roll->snapEquationPitch (c.in), c.out, 1e-12);
    }
}

TEST_F (RollEquationTest, PlaceAddsThePreviewAsOneStepAndSelectsIt)
{
    struct Case
    {
        double beats;
        size_t notes;
        const char* hint;
    };
    for (const auto& c : { Case { 2.0, 4, "Placed 4 notes from y = sin(x)" }, Case { 0.5, 1, "Placed 1 note from y = sin(x)" } })
    {
        SCOPED_TRACE (c.hint);
        // Both the notes and the history are emptied for each case, so that the undo depth after
        // Place can be compared with exactly 1. The note added next must not push a step of its
        // own for that to hold.
        seq.clear();
        seq.clearHistory();
        const int existing = add (makeNote (40, 20.0, 1.0));
        // The old note is selected first, to show that Place replaces the selection instead of
        // adding to it.
        roll->selectedNoteIds = { existing };
        open();
        change ([&c] (EquationGen::Settings& s) { notesOver (s, c.beats); });
        ASSERT_EQ (roll->notePass.equationPreviewNotes.size(), c.notes) << "the preview follows the panel";
        EXPECT_EQ (seq.getNumNotes(), 1) << "the sequence changes only on Place";

        // The button's callback is called directly, as there is no window here. The panel closes
        // within the callback, so the dialog pointer is already null on the next line.
        roll->editDialogs.equationDialog->getPlaceButton().onClick();
        EXPECT_EQ (roll->editDialogs.equationDialog, nullptr);
        EXPECT_TRUE (roll->notePass.equationPreviewNotes.empty());
        EXPECT_EQ (seq.getNumNotes(), 1 + static_cast<int> (c.notes));
        EXPECT_EQ (seq.getUndoDepth(), 1);
        EXPECT_EQ (roll->selectedNoteIds.size(), c.notes);
        EXPECT_EQ (roll->selectedNoteIds.count (existing), 0u);
        // The selection is an ordered set, so its first element is the lowest of the new ids.
        EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin()) << "the first new note";
        EXPECT_EQ (roll->hintText, c.hint);
        for (int id : roll->selectedNoteIds)
            EXPECT_GE (cached (id).start, 0.0);
        seq.undo();
        EXPECT_EQ (seq.getNumNotes(), 1) << "one undo takes them all";
        pump (20);
    }
}

TEST_F (RollEquationTest, AGenerationWithoutNotesPlacesNothingAndSaysWhy)
{
    add (makeNote (40, 20.0, 1.0));
    open();
    // The unclosed bracket makes the equation unreadable, so the preview stays empty.
    change ([] (EquationGen::Settings& s) { s.text = "sin("; });
    EXPECT_TRUE (roll->notePass.equationPreviewNotes.empty());
    // Called without the button, to see the returned ids as well. With nothing to place it has to
    // stop before an undo step is pushed, and the reason goes both to the panel's message and to
    // the roll's hint.
    EXPECT_TRUE (roll->placeEquationNotes().empty());
    EXPECT_FALSE (roll->editDialogs.equationMessage.isEmpty());
    EXPECT_EQ (roll->hintText, roll->editDialogs.equationMessage);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (seq.getUndoDepth(), 0);
    EXPECT_NE (roll->editDialogs.equationDialog, nullptr) << "the panel stays open";
}

TEST_F (RollEquationTest, CloseLeavesTheSequenceAndTheUndoListAsTheyWere)
{
    add (makeNote (40, 20.0, 1.0));
    // Starts from a history that is not empty, so the depth check would catch a step taken away as
    // well as one added.
    seq.pushUndo();
    const int depth = seq.getUndoDepth();
    open();
    change ([] (EquationGen::Settings& s) { notesOver (s, 4.0); });
    ASSERT_FALSE (roll->notePass.equationPreviewNotes.empty());
    roll->editDialogs.equationDialog->getCancelButton().onClick();
    EXPECT_EQ (roll->editDialogs.equationDialog, nullptr);
    EXPECT_TRUE (roll->notePass.equationPreviewNotes.empty());
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    // A redo step here would mean that the panel had changed the sequence and then undone the
    // change.
    EXPECT_FALSE (seq.canRedo());
    // Cancelling drops the notes but not the settings: the notes mode switched on above is still
    // there.
    EXPECT_TRUE (roll->editDialogs.equationSettingsKept);
    EXPECT_TRUE (roll->editDialogs.equationSettings.notesMode) << "the next opening starts from them";
}

TEST_F (RollEquationTest, ThePreviewIsPaintedInTheRollWhileOpen)
{
    open();
    change ([] (EquationGen::Settings& s)
            {
                notesOver (s, 4.0);
                s.startBeat = 1.0;
            });
    ASSERT_FALSE (roll->notePass.equationPreviewNotes.empty());
    const auto note = roll->notePass.equationPreviewNotes.front();
    // The probe is the centre of the first preview note's outline. It has to lie inside the roll's
    // content area, or the pixel would say nothing about the preview.
    const auto centre = roll->getNoteOutlinePath (note).getBounds().getCentre();
    ASSERT_TRUE (roll->getRollContentArea().contains (centre));

    const auto shown = pixelAt (paintNotes(), centre.x, centre.y);
    EXPECT_GT (shown.getAlpha(), 0);
    EXPECT_GT (shown.getGreen(), shown.getRed()) << "the green preview fill";
    EXPECT_GT (shown.getGreen(), shown.getBlue());

    roll->closeEquationDialog();
    // The same pixel is fully transparent once the panel is closed, so nothing else is drawn there
    // and the colour above came from the preview.
    EXPECT_EQ (pixelAt (paintNotes(), centre.x, centre.y).getAlpha(), 0) << "gone with the panel";
}

TEST_F (RollProcessorTest, TheEquationPreviewIsAuditionedUntilThePanelCloses)
{
    bind();
    roll->showEquationDialog();
    auto& dialog = *roll->editDialogs.equationDialog;
    notesOver (dialog.settings, 3.0);
    dialog.notifySettingsChanged();
    const auto& preview = roll->notePass.equationPreviewNotes;
    // 3.0 beats at half-beat steps give 6 notes.
    ASSERT_EQ (preview.size(), 6u);
    EXPECT_EQ (processor->getAuditionExtraNotes().size(), preview.size());
    // A hash of 0 stands for no audition, as the check after closing shows.
    EXPECT_NE (processor->getAuditionHash(), 0u);

    roll->closeEquationDialog();
    EXPECT_TRUE (processor->getAuditionExtraNotes().empty());
    EXPECT_EQ (processor->getAuditionHash(), 0u);
    // The preview reached the processor as extra audition notes only; its main sequence never
    // received them.
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 0);
    pump (20);
}

// Y opens the panel, the equation is typed, Place puts its notes into the sketch.
TEST_F (RollEquationTest, TypedEquationPlacedThroughAWindow)
{
    // This test needs a real native window for its keyboard focus and peer events, so it is
    // skipped where there is no display.
    TQ_SKIP_WITHOUT_DISPLAY();
    ForgivingXErrors forgiving;
    roll->setTopLeftPosition (40, 40);
    // Putting the roll on the desktop is what creates its native peer, through which the keys and
    // the mouse are sent below.
    roll->addToDesktop (0);
    roll->setVisible (true);
    pump (100);
    auto* peer = roll->getPeer();
    ASSERT_NE (peer, nullptr);
    // The window system may grant focus late, so this asks up to 100 times with 20 ms of message
    // loop between attempts, about two seconds at most. The result tells whether focus arrived.
    const auto takeFocus = [] (juce::Component& c)
    {
        for (int attempt = 0; attempt < 100 && ! c.hasKeyboardFocus (false); ++attempt)
        {
            c.grabKeyboardFocus();
            if (! c.hasKeyboardFocus (false))
                pump (20);
        }
        return c.hasKeyboardFocus (false);
    };

    ASSERT_TRUE (takeFocus (*roll));
    // The peer hands key presses to the focused component, which is why the roll must hold the
    // focus first, and the editor before the typing below.
    peer->handleKeyPress (juce::KeyPress ('y', juce::ModifierKeys(), 'y'));
    pump (20);
    auto* dialog = roll->editDialogs.equationDialog.get();
    ASSERT_NE (dialog, nullptr) << "Y opens the panel";
    // As a child of the roll the panel has no window of its own, so the roll's peer can deliver
    // its keys and clicks too.
    EXPECT_EQ (dialog->getParentComponent(), roll.get());

    auto& editor = dialog->getEquationEditor();
    ASSERT_TRUE (takeFocus (editor));
    // Selects the existing equation, so that the first typed character replaces it.
    editor.selectAll();
    for (const auto c : juce::String ("cos(x/2)"))
        peer->handleKeyPress (juce::KeyPress (c, juce::ModifierKeys(), c));
    pump (20);
    EXPECT_EQ (dialog->settings.text, "cos(x/2)");
    // The count is taken from the preview before Place, which empties it. It then serves as the
    // expected number of placed notes.
    const auto expected = roll->notePass.equationPreviewNotes.size();
    ASSERT_GT (expected, 0u);

    // Peer positions are relative to the roll, the top-level component, so the roll's screen
    // position is subtracted from the button's.
    const auto place = dialog->getPlaceButton().getScreenBounds().getCentre() - roll->getScreenPosition();
    const auto at = place.toFloat();
    const auto now = juce::Time::currentTimeMillis();
    // A click takes three events at the same point: the pointer arriving with no button, the left
    // button down, then up. The times rise by 10 ms so that they stay in order.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 20);
    pump (50);

    EXPECT_EQ (roll->editDialogs.equationDialog, nullptr) << "Place closes the panel";
    EXPECT_EQ (seq.getNumNotes(), static_cast<int> (expected));
    EXPECT_EQ (roll->selectedNoteIds.size(), expected);
    EXPECT_TRUE (roll->hintText.endsWith ("from y = cos(x/2)"));
    for (const auto& n : seq.getNotes())
        EXPECT_GT (n.len, 0.0);
    roll->removeFromDesktop();
}

} // namespace tq::test
