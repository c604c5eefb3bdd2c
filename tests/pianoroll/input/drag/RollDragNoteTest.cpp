// The note drag and the selection move: snapping and its bypass, fractions on the curves,
// copy and duplicate made once, clamps, undo, Tuning Snap and carried controller points.

#include "RollDragFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "pianoroll/seams/RollTuningSnap.h"

#include <string>

namespace tq::test
{

namespace
{

// Checks how notes move under a drag: where they land in time and pitch, what is copied, what is
// recorded for undo and what is sounded. Offsets count from the press, so several dragTo() calls
// are positions of one gesture and do not add up. NoteDragTest arms through a real press,
// SelectionMoveTest calls beginSelectionMove() directly, and NoteDragPreviewTest works on a
// processor's sequence and collects the MIDI sent. RecordingTuningSnap changes no note; it only
// logs which snap call the roll chose.
class RecordingTuningSnap : public RollTuningSnap
{
public:
    // Kept in call order, so back() is the snap made by the latest drag event.
    std::vector<std::string> calls;
    void snapNote (int id) override { calls.push_back ("note " + std::to_string (id)); }
    // Only the number of ids is logged, which is enough to tell a group snap from a single one.
    void snapNotes (const std::set<int>& ids) override { calls.push_back ("notes " + std::to_string (ids.size())); }
    void snapDraggedNotes() override { calls.push_back ("dragged notes"); }
    void snapOverlappingNotes (double, double, const std::set<int>&) override { calls.push_back ("overlapping"); }
    void snapPitchPoint (int, int) override { calls.push_back ("point"); }
    void snapDraggedPoint() override { calls.push_back ("dragged point"); }
    void snapPoints (const std::set<std::pair<int, int>>&) override { calls.push_back ("points"); }
};

} // namespace

class NoteDragTest : public RollDragTest
{
};

TEST_F (NoteDragTest, PressArmsTheDragAndTheFirstChangePushesOneUndo)
{
    const int id = addNote (60, 2.0, 1.0);
    // Read before the press, so the test also shows that arming the drag takes no undo step by
    // itself.
    const int undo = undoDepth();
    press (onNote (id, 0.3f));
    ASSERT_TRUE (roll->pencilPress.noteDrag.active);
    EXPECT_EQ (roll->getEditMode(), 4);

    // 0.05 beat is less than half a quarter-beat step and 0.1 less than half a row, so both round
    // to no change, and an event without change must not push undo.
    dragTo (by (from, 0.05, 0.1));  // inside the same grid step and row
    EXPECT_EQ (undoDepth(), undo);
    EXPECT_DOUBLE_EQ (cached (id).start, 2.0);

    dragTo (by (from, 1.0, 2.0));
    // Counted from the press this gives 2 + 2 = 4 and 60 + 3 = 63; adding it to the event before
    // would give 5 and 65.
    dragTo (by (from, 2.0, 3.0));
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_DOUBLE_EQ (cached (id).start, 4.0);
    EXPECT_EQ (cached (id).nn, 63);
    EXPECT_EQ (roll->getEditMode(), 4);
}

TEST_F (NoteDragTest, TimeSnapAndItsBypass)
{
    struct Case
    {
        int mods;
        bool timeSnapping;
        double beats;
        double expected;
    };
    // The raw start is 2.0 + 1.1 = 3.1, and its nearest quarter beat is 3.0. The last case would
    // reach -3.0 and is held at 0.
    const Case cases[] = {
        { kLeft, true, 1.1, 3.0 },          // the start lands on the grid
        { kLeft | kAlt, true, 1.1, 3.1 },   // Alt moves freely
        { kLeft, false, 1.1, 3.1 },         // no time snapping: free
        { kLeft, true, -5.0, 0.0 },         // never before beat 0
    };
    for (const auto& c : cases)
    {
        seq.clear();
        const int id = addNote (60, 2.0, 1.0);
        roll->timeSnapping = c.timeSnapping;
        press (onNote (id, 0.3f));
        dragTo (by (from, c.beats, 0.0), c.mods);
        // The tolerance leaves room for beats that went through float pixel positions.
        EXPECT_NEAR (cached (id).start, c.expected, 1.0e-3) << c.beats << " mods " << c.mods;
    }
}

TEST_F (NoteDragTest, SelectionKeepsItsOffsetsWhileTheDraggedNoteSnaps)
{
    const int a = addNote (60, 2.0, 1.0);
    // b starts off the grid on purpose. The snapped move of a is +1.0, so b has to land on 4.1;
    // snapping b by itself would lose the 1.1-beat gap.
    const int b = addNote (64, 3.1, 1.0);
    roll->selectedNoteIds = { a, b };
    press (onNote (a, 0.3f));
    // Pressing a note that is already selected must keep the whole selection, or the drag would
    // move a alone.
    ASSERT_EQ (roll->selectedNoteIds.size(), 2u);
    dragTo (by (from, 1.1, 1.0));
    EXPECT_NEAR (cached (a).start, 3.0, 1.0e-9);
    EXPECT_NEAR (cached (b).start, 4.1, 1.0e-9);
    EXPECT_EQ (cached (a).nn, 61);
    EXPECT_EQ (cached (b).nn, 65);
}

TEST_F (NoteDragTest, FractionAddedToTheCurveThenRemovedInOneGesture)
{
    const int id = addNote (60, 2.0, 1.0);
    roll->pitchSnapping = false;
    press (onNote (id, 0.3f));
    // 2.3 rows split into 2 semitones on the note number and 0.3 on every curve point.
    dragTo (by (from, 0.0, 2.3));
    EXPECT_EQ (cached (id).nn, 62);
    ASSERT_FALSE (cached (id).PP.empty());
    for (const auto& pt : cached (id).PP)
        EXPECT_NEAR (pt.p, 0.3, 0.02);

    // The part already on the curve has to be replaced: adding the new one would give 0.3 + 0.35 =
    // 0.65.
    dragTo (by (from, 0.0, 2.35));  // the fraction is rewritten, not added up
    for (const auto& pt : cached (id).PP)
        EXPECT_NEAR (pt.p, 0.35, 0.02);

    // The setting changes in the middle of the gesture, so the drag has to read it at each event
    // and take back what it applied earlier.
    roll->pitchSnapping = true;  // back to snapped pitch: the fraction comes off again
    dragTo (by (from, 0.0, 2.3));
    EXPECT_EQ (cached (id).nn, 62);
    for (const auto& pt : cached (id).PP)
        EXPECT_NEAR (pt.p, 0.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (roll->drag.noteDrag.fractionApplied, 0.0);
}

TEST_F (NoteDragTest, CtrlGivesFreePitchWithSnappingOn)
{
    const int id = addNote (60, 2.0, 1.0);
    press (onNote (id, 0.3f));
    // 61.6 rounds to note 62, which leaves a negative rest of -0.4 on the curve.
    dragTo (by (from, 0.0, 1.6), kLeft | kCtrl);
    EXPECT_EQ (cached (id).nn, 62);
    ASSERT_FALSE (cached (id).PP.empty());
    EXPECT_NEAR (cached (id).PP.front().p, -0.4, 0.02);
}

TEST_F (NoteDragTest, NoteNumbersStayInsideTheMidiRange)
{
    roll->scrollRows = 0.0f;
    const int id = addNote (126, 2.0, 1.0);
    press (onNote (id, 0.3f));
    // Five rows up from 126 would be 131, past the highest MIDI note number.
    dragTo (by (from, 0.0, 5.0));
    EXPECT_EQ (cached (id).nn, 127);
}

TEST_F (NoteDragTest, CopyOnDragMadeOnceAtFivePixels)
{
    const int a = addNote (60, 2.0, 1.0);
    const int b = addNote (62, 3.0, 1.0);
    roll->selectedNoteIds = { a, b };
    const int undo = undoDepth();
    // Shift is held only at the press. The drags below come without it, so the copy has to depend
    // on the remembered shiftPress and not on the current modifiers.
    press (onNote (a, 0.3f), kLeft | kShift);
    ASSERT_TRUE (roll->pencilPress.noteDrag.shiftPress);

    dragTo ({ from.x + 4.0f, from.y });
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_EQ (undoDepth(), undo);

    // The copies are made here, one for each selected note, and later events have to move these
    // same copies instead of making more.
    dragTo ({ from.x + 5.0f, from.y });
    EXPECT_EQ (seq.getNumNotes(), 4);
    dragTo (by (from, 2.0, 1.0));
    dragTo (by (from, 3.0, 1.0));
    EXPECT_EQ (seq.getNumNotes(), 4);
    EXPECT_EQ (undoDepth(), undo + 1);

    // the sources stay, the copies move and are selected
    EXPECT_DOUBLE_EQ (cached (a).start, 2.0);
    EXPECT_DOUBLE_EQ (cached (b).start, 3.0);
    // Maps each source id to the id of its copy.
    const auto& copies = roll->drag.noteDrag.copyIds;
    ASSERT_EQ (copies.size(), 2u);
    // The last event is 3 beats and 1 row from the press: 2 + 3 = 5 for the copy of a, 3 + 3 = 6
    // for that of b, and row 61.
    EXPECT_DOUBLE_EQ (cached (copies.at (a)).start, 5.0);
    EXPECT_EQ (cached (copies.at (a)).nn, 61);
    EXPECT_DOUBLE_EQ (cached (copies.at (b)).start, 6.0);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { copies.at (a), copies.at (b) }));
    // The drag's own note and the focus pass to the copy, so the rest of the gesture leaves the
    // source alone.
    EXPECT_EQ (roll->pencilPress.noteDrag.noteId, copies.at (a));
    EXPECT_EQ (roll->focusedNoteId, copies.at (a));
}

TEST_F (NoteDragTest, NoteDeletedMidDragIsSkipped)
{
    const int id = addNote (60, 2.0, 1.0);
    press (onNote (id, 0.3f));
    dragTo (by (from, 1.0, 0.0));
    // The note goes away while the gesture is still armed with its id. The next event has to find
    // nothing and must not bring the note back.
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    dragTo (by (from, 2.0, 1.0));
    EXPECT_EQ (seq.getNumNotes(), 0);
}

TEST_F (NoteDragTest, TuningSnapRunsTheVariantThatFits)
{
    RecordingTuningSnap snapper;
    roll->tuningSnapper = &snapper;
    roll->tuneSnapOn = true;
    const int a = addNote (60, 2.0, 1.0);
    press (onNote (a, 0.3f));
    dragTo (by (from, 1.0, 1.0));
    ASSERT_FALSE (snapper.calls.empty());
    EXPECT_EQ (snapper.calls.back(), "note " + std::to_string (a));

    const int b = addNote (64, 6.0, 1.0);
    roll->selectedNoteIds = { a, b };
    // With two notes selected the drag of a has to use the group call, not one call for each note.
    press (onNote (a, 0.3f));
    dragTo (by (from, 1.0, 1.0));
    EXPECT_EQ (snapper.calls.back(), "notes 2");

    roll->tuneSnapOn = false;
    snapper.calls.clear();
    // Still the same gesture, so the switch has to be read at every event and not just at the
    // press.
    dragTo (by (from, 2.0, 1.0));
    EXPECT_TRUE (snapper.calls.empty());
    // The snapper is a local variable while the roll belongs to the fixture, so the roll's pointer
    // is cleared before the local ends.
    roll->tuningSnapper = nullptr;
}

TEST_F (NoteDragTest, NoProcessorMeansEditsButNoMidi)
{
    const int id = addNote (60, 2.0, 1.0);
    press (onNote (id, 0.3f));
    // Messages from the press are dropped, so only what the drag sends would count.
    sent.clear();
    dragTo (by (from, 1.0, 2.0));
    EXPECT_EQ (cached (id).nn, 62);
    EXPECT_TRUE (sent.empty());
}

// ---- the selection move -----------------------------------------------------------------------

class SelectionMoveTest : public RollDragTest
{
protected:
    // The selection move as the Highlight press arms it.
    void arm (juce::Point<float> at, int pressed, int mods = kLeft)
    {
        // No press() runs here, so the start point and the largest distance are reset by hand for
        // dragTo().
        from = at;
        largest = 0.0f;
        roll->beginSelectionMove (pointer (at, mods), pressed, false);
    }
};

TEST_F (SelectionMoveTest, MovesInWholeGridStepsEvenWithTimeSnappingOff)
{
    const int a = addNote (60, 2.0, 1.0);
    const int b = addNote (64, 3.0, 1.0);
    roll->selectedNoteIds = { a, b };
    roll->timeSnapping = false;
    arm (onNote (a, 0.3f), a);
    // The start would be 3.1 and still lands on 3.0, unlike the note drag, which moves freely when
    // time snapping is off. Only Alt frees this move.
    dragTo (by (from, 1.1, 2.0));
    EXPECT_NEAR (cached (a).start, 3.0, 1.0e-9);
    EXPECT_NEAR (cached (b).start, 4.0, 1.0e-9);
    EXPECT_EQ (cached (a).nn, 62);

    dragTo (by (from, 1.1, 2.0), kLeft | kAlt);
    EXPECT_NEAR (cached (a).start, 3.1, 1.0e-3);
}

TEST_F (SelectionMoveTest, EdoMoveKeepsEveryNoteInsideTheRange)
{
    roll->edoDivisions = 19;
    roll->scrollRows = 0.0f;
    const int low = addNote (5, 2.0, 1.0);
    const int high = addNote (120, 2.0, 1.0);
    roll->selectedNoteIds = { low, high };
    arm (onNote (high, 0.3f), high);
    // One step is 12/19, about 0.63 semitone. From 120, 11 steps reach 126.95 and a twelfth would
    // reach 127.58, so the shift has to stop there for both notes.
    dragTo (by (from, 0.0, 30.0));
    const double step = 12.0 / 19.0;
    const double highPitch = cached (high).getExactPitch();
    EXPECT_LE (highPitch, 127.0 + 1.0e-6);
    EXPECT_GT (highPitch, 127.0 - step);
    // both moved by the same number of steps (each lands on the grid)
    EXPECT_GT (highPitch, 120.0);
    // The two moves may differ by up to one step, because each note is rounded to the tuning's
    // grid from its own pitch.
    EXPECT_NEAR (cached (low).getExactPitch() - 5.0, highPitch - 120.0, step);
}

TEST_F (SelectionMoveTest, DuplicateMadeOnceAndTheSourcesStay)
{
    const int a = addNote (60, 2.0, 1.0);
    roll->selectedNoteIds = { a };
    const int undo = undoDepth();
    // Shift goes in when the move is armed; the drags that follow do not carry it.
    arm (onNote (a, 0.3f), a, kLeft | kShift);
    dragTo ({ from.x + 4.0f, from.y });
    EXPECT_EQ (seq.getNumNotes(), 1);
    dragTo (by (from, 1.0, 0.0));
    dragTo (by (from, 2.0, 0.0));
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_DOUBLE_EQ (cached (a).start, 2.0);
    // The copy sits at 2 + 2 = 4, counted from the source's start and not from where the event
    // before had put the copy.
    const int copy = roll->drag.selectionMove.copyIds.at (a);
    EXPECT_DOUBLE_EQ (cached (copy).start, 4.0);
    EXPECT_EQ (roll->focusedNoteId, copy);
}

TEST_F (SelectionMoveTest, CarriedLanePointsStopAtBeatZero)
{
    const int lane = seq.addCCLane (1, "Mod");
    // The first point lies under the note, which covers beats 2 to 3, and has to travel with it;
    // the one at beat 8 has to stay.
    seq.setCCLanePoints (lane, { { 2.5, 0.5 }, { 8.0, 0.2 } });
    roll->expressionCcLaneId = lane;
    roll->expr.lockOn = true;
    const int a = addNote (60, 2.0, 1.0);
    roll->selectedNoteIds = { a };
    arm (onNote (a, 0.3f), a);
    dragTo (by (from, 1.0, 0.0));
    auto lanes = seq.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_NEAR (lanes[0].points[0].t, 3.5, 1.0e-9);

    // The note can go back only 2 beats, so the point has to use that limited shift: 2.5 - 2 =
    // 0.5. The full -5 would put it before beat 0.
    dragTo (by (from, -5.0, 0.0));
    lanes = seq.getCCLanes();
    EXPECT_NEAR (cached (a).start, 0.0, 1.0e-9);
    EXPECT_NEAR (lanes[0].points[0].t, 0.5, 1.0e-9);  // shifted by -2, not -5
    EXPECT_NEAR (lanes[0].points[1].t, 8.0, 1.0e-9);  // not under the note
}

// ---- previews with a processor -------------------------------------------------------------------

class NoteDragPreviewTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        // Outgoing messages are stored in the order sent, which the tests rely on when they index
        // them.
        roll->midiOut = [this] (const juce::MidiMessage& m) { sent.push_back (m); };
        roll->scrollRows = 50.0f;
        roll->viewStartBeat = 0.0f;
    }
    std::vector<juce::MidiMessage> sent;
};

TEST_F (NoteDragPreviewTest, OneDraggedNoteBendsChannel16)
{
    auto& seq = processor->mainSequence;
    const int id = seq.addNote (60, 2.0, 1.0);
    // The note was added to the processor's sequence directly, so the cache is rebuilt before
    // findCachedNote() looks for it.
    roll->refreshNoteCache();
    const auto* n = roll->findCachedNote (id);
    const juce::Point<float> at (roll->beatToX (n->start + 0.3), roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f);
    // One record serves both press and drag: later only the position and distance change, so
    // pressPosition keeps pointing at the press.
    RollPointer p;
    p.position = p.pressPosition = at;
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.clickCount = 1;
    roll->pressAt (p);
    ASSERT_EQ (roll->keysInput.previewNote, 60);
    sent.clear();

    p.position = { at.x, at.y - 2.0f * roll->getRowHeight() };
    p.roundedDistance = static_cast<int> (std::lround (2.0f * roll->getRowHeight()));
    roll->dragAt (p);
    // Exactly one message: the sounding note 60 is bent and not struck again.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isPitchWheel());
    EXPECT_EQ (sent[0].getChannel(), 16);
    // 8192 is the wheel's centre and 16383 its top. With 4096 units per semitone, for example, two
    // semitones would give 16384 and be limited to 16383.
    EXPECT_EQ (sent[0].getPitchWheelValue(), juce::jlimit (0, 16383, 8192 + juce::roundToInt (2.0 * roll->getPitchBendUnitsPerSemitone())));
    EXPECT_EQ (roll->pencilPress.previewPitch, 62);
}

TEST_F (NoteDragPreviewTest, PlacementDragSoundsTheNewRowOnChannel16)
{
    // The processor fixture does not set the quarter-beat grid of RollDragTest, so it is set here.
    roll->uiGridFixed = 3;
    const juce::Point<float> at (roll->beatToX (6.5), roll->noteNumberToY (55) + roll->getRowHeight() / 2.0f);
    RollPointer p;
    p.position = p.pressPosition = at;
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.clickCount = 1;
    roll->pressAt (p);
    ASSERT_TRUE (roll->pencilPress.newNoteDrag.active);
    ASSERT_EQ (roll->keysInput.previewNote, 55);
    sent.clear();

    p.position = { at.x, at.y - 2.0f * roll->getRowHeight() };
    p.roundedDistance = static_cast<int> (std::lround (2.0f * roll->getRowHeight()));
    roll->dragAt (p);
    // Note 55 ends first, the wheel returns to the centre, and 57 starts last, so the new note
    // does not begin with an old bend. Other messages may come in between.
    ASSERT_GE (sent.size(), 3u);
    EXPECT_TRUE (sent.front().isNoteOff());
    EXPECT_EQ (sent.front().getNoteNumber(), 55);
    EXPECT_TRUE (sent[1].isPitchWheel());
    EXPECT_EQ (sent[1].getPitchWheelValue(), 8192);
    EXPECT_TRUE (sent.back().isNoteOn());
    EXPECT_EQ (sent.back().getNoteNumber(), 57);
    EXPECT_EQ (sent.back().getVelocity(), 80);
    for (const auto& m : sent)
        EXPECT_EQ (m.getChannel(), 16);
    EXPECT_EQ (roll->keysInput.previewNote, 57);

    sent.clear();
    // The row has not changed since the last event, so the preview must not be struck again.
    roll->dragAt (p);  // the same row again: nothing new sounds
    EXPECT_TRUE (sent.empty());
}

} // namespace tq::test
