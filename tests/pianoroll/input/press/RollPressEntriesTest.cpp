// The press entries for real: early presses, the middle button and paint-select, the canvas
// tests before the tool dispatch, and the Highlight, Cut and Camera tools. After each press the
// roll's gesture state, selection, undo depth and notes are checked.

#include "RollPressFixture.h"

#include "app/ToolRegistry.h"
#include "ui/ConfirmDialog.h"
#include "support/ProcessorOfType.h"

namespace tq::test
{

using RollPressEntriesTest = RollPressTest;

// ---- early presses -----------------------------------------------------------------------

TEST_F (RollPressEntriesTest, RightMarqueeNeedsTheHighlightModifierAndTheGrid)
{
    const int id = addNote (60, 1.0, 2.0);
    // Gives the note a real point, so that the selected pair { id, 0 } below refers to something.
    // The cache is refreshed afterwards because presses find notes through it and not through the
    // sequence.
    seq.insertPitchPoint (id, 0.0, 0.0);
    roll->refreshNoteCache();
    struct Case
    {
        const char* name;
        int mods;
        bool inKeys;
        bool marquee;
        bool keepsPoints;
    };
    const Case cases[] = {
        { "Ctrl + right in the grid", kRight | kCtrl, false, true, false },
        { "Ctrl + Shift + right keeps the points", kRight | kCtrl | kShift, false, true, true },
        { "Ctrl + right in the keyboard column", kRight | kCtrl, true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        roll->boxes.marquee = {};
        // Puts the edit mode back to 0. Otherwise the 12 left by a case with a marquee would still
        // be there in the keyboard column case, which expects 0.
        roll->setEditLane (0);
        roll->selectedPoints = { { id, 0 } };
        const auto at = c.inKeys ? juce::Point<float> (10.0f, emptyCanvas().y) : emptyCanvas();
        pressAt (at, c.mods);
        EXPECT_EQ (roll->boxes.marquee.active, c.marquee);
        EXPECT_EQ (roll->getEditMode(), c.marquee ? 12 : 0);
        // The points are cleared only when a marquee starts without Shift. The press in the
        // keyboard column starts none, so it must leave them selected although Shift is not held.
        EXPECT_EQ (roll->selectedPoints.size(), c.keepsPoints ? 1u : 0u);
        if (c.marquee)
        {
            // The Highlight tool starts the same marquee with the left button and leaves this flag
            // false, so the flag tells the two apart.
            EXPECT_TRUE (roll->boxes.marquee.byRightButton);
            EXPECT_EQ (roll->boxes.marquee.pressX, at.x);
            EXPECT_DOUBLE_EQ (roll->pencilPress.marqueePressBeat, roll->xToBeat (at.x));
        }
    }
}

TEST_F (RollPressEntriesTest, AltClickJoinsOnlyANoteThatStartsAfterTheFirstEnds)
{
    std::vector<std::pair<int, int>> joined;
    // Stands in for the real join: it takes one undo step, removes the second note and returns the
    // id of the survivor. The roll is expected to focus and select the id it gets back.
    roll->commandHooks.joinNotes = [&] (int a, int b)
    {
        roll->pushGestureUndoOnce();
        joined.emplace_back (a, b);
        seq.removeNoteById (b);
        return a;
    };
    // This note runs from beat 1 to beat 3. The second starts at 2.5, before that end, and is
    // refused; the third starts at 4.0 and can be joined.
    const int a = addNote (60, 1.0, 2.0);
    seq.insertPitchPoint (a, 0.0, 0.0);
    seq.insertPitchPoint (a, 1.0, 0.0);
    const int overlapping = addNote (62, 2.5, 2.0);
    const int later = addNote (62, 4.0, 2.0);
    roll->refreshNoteCache();
    // The join depends on the last point of the first note being selected, so its index is taken
    // from the cached note's point count.
    const int lastPoint = static_cast<int> (cached (a).PP.size()) - 1;

    roll->selectedPoints = { { a, lastPoint } };
    const int depth = undoDepth();
    pressAt (onNote (overlapping, 0.05f), kLeft | kAlt);
    EXPECT_EQ (roll->hintText, "Join: the other note must start after this one ends");
    EXPECT_TRUE (joined.empty());
    EXPECT_EQ (undoDepth(), depth);

    roll->selectedPoints = { { a, 0 } };  // not a last point: the press goes on
    roll->hintText = {};
    pressAt (onNote (later, 0.05f), kLeft | kAlt);
    EXPECT_TRUE (joined.empty());

    roll->selectedPoints = { { a, lastPoint } };
    pressAt (onNote (later, 0.05f), kLeft | kAlt);
    ASSERT_EQ (joined.size(), 1u);
    EXPECT_EQ (joined[0], std::make_pair (a, later));
    EXPECT_EQ (roll->hintText, "Joined");
    EXPECT_EQ (roll->focusedNoteId, a);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { a });
    EXPECT_TRUE (roll->selectedPoints.empty());
    // One step over all three presses: the refused one and the one that was passed on must not
    // have added any.
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (RollPressEntriesTest, ScanMoveNeedsAValidSnapshot)
{
    std::optional<double> origin;
    // Captures origin by reference, so the test changes the answer between presses. An empty
    // optional means there is no scan to move, and the press must then leave mode 16 alone.
    roll->commandHooks.scanMoveOrigin = [&] (juce::Point<float>) { return origin; };
    pressAt (emptyCanvas());
    EXPECT_FALSE (roll->press.scanMove.active);
    EXPECT_NE (roll->getEditMode(), 16);

    origin = 2.5;
    roll->scanAnchorSnap = false;
    pressAt (emptyCanvas());
    EXPECT_TRUE (roll->press.scanMove.active);
    EXPECT_EQ (roll->getEditMode(), 16);
    // The offset is what the hook returned, while the beat below comes from the press position.
    // The two are kept apart as the starting values of the move.
    EXPECT_DOUBLE_EQ (roll->press.scanMove.originOffset, 2.5);
    EXPECT_DOUBLE_EQ (roll->press.scanMove.originBeat, roll->xToBeat (emptyCanvas().x));
    EXPECT_EQ (roll->hintText, "Drag to move the scan (free - ALIGN > Snap anchor)");
}

// ---- middle button and paint-select ------------------------------------------------------

class RollMiddlePressTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        // The note starts at beat 1 and is 4 beats long. Point times are fractions of that length
        // and pitches are semitones from the note, so point 1 at 0.5 and 2.0 sits at beat 3, two
        // rows up.
        id = addNote (60, 1.0, 4.0);
        seq.insertPitchPoint (id, 0.0, 0.0);
        seq.insertPitchPoint (id, 0.5, 2.0);
        seq.insertPitchPoint (id, 1.0, 0.0);
        // The handles around the first segment are bent away from zero, so that straightening it
        // later shows as a change of value.
        seq.setPitchPointHandles (id, 0, 0.0, 0.0, 0.1, 0.5);
        seq.setPitchPointHandles (id, 1, -0.1, 0.5, 0.1, -0.5);
        roll->refreshNoteCache();
    }

    juce::Point<float> pointAt (int index)
    {
        // Works from the cached note, so a change to the sequence is seen here only after
        // refreshNoteCache.
        const auto& n = cached (id);
        return roll->pitchPointPosition (n, roll->placeNote (n), index);
    }

    // A place on the curve between points 0 and 1, away from both.
    juce::Point<float> onFirstSegment()
    {
        // The handles bend the curve, so its height cannot be interpolated from the two points.
        // The search tries x between 30 and 70 percent of the way and walks y down one pixel at a
        // time from row 66 to row 56, until the segment is hit and no point is.
        for (float f = 0.3f; f < 0.7f; f += 0.02f)
        {
            const auto a = pointAt (0), b = pointAt (1);
            const juce::Point<float> guess (a.x + (b.x - a.x) * f, 0.0f);
            for (float y = roll->noteNumberToY (66); y < roll->noteNumberToY (56); y += 1.0f)
                if (roll->hitTestPitchSegment (guess.x, y) == RollHit { id, 0 } && roll->findPitchPointAt (guess.x, y) == kNoHit)
                    return { guess.x, y };
        }
        // A function that returns a value cannot use ASSERT. This marks the test as failed, and
        // the origin is returned only so that the caller can go on.
        ADD_FAILURE() << "no segment found";
        return {};
    }

    int id = -1;
};

TEST_F (RollMiddlePressTest, PointOfASelectedNoteIsGrabbedElseTheViewPans)
{
    const int depth = undoDepth();
    // The press is right on a point, but the note is not selected, so the view pans instead.
    // Selecting the note is all that changes before the second press.
    pressAt (pointAt (1), kMiddle);  // the note is not selected
    EXPECT_TRUE (roll->press.pan.active);
    EXPECT_FALSE (roll->pencilPress.pitchPointDrag.active);
    EXPECT_EQ (roll->getEditMode(), 0);

    roll->selectedNoteIds = { id };
    pressAt (pointAt (1), kMiddle);
    EXPECT_TRUE (roll->pencilPress.pitchPointDrag.active);
    EXPECT_TRUE (roll->pencilPress.pitchPointDrag.fromPoint);
    EXPECT_EQ (roll->pencilPress.pitchPointDrag.pointIndex, 1);
    EXPECT_EQ (roll->getEditMode(), 5);
    EXPECT_EQ (roll->focusedNoteId, id);
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_EQ (undoDepth(), depth);  // grabbed, not moved yet: no step
    EXPECT_TRUE (roll->getGestureUndo().armed);
}

TEST_F (RollMiddlePressTest, TwoQuickMiddleClicksOnASegmentStraightenIt)
{
    roll->selectedNoteIds = { id };
    const auto at = onFirstSegment();
    struct Case
    {
        const char* name;
        double gapMs;
        float dx;
        bool straightens;
    };
    // The first pair is close enough in both time and place. Each of the others breaks one limit
    // only, 450 ms being too late and 25 px too far, so each limit is tested by itself.
    const Case cases[] = {
        { "350 ms and 10 px apart", 350.0, 10.0f, true },
        { "450 ms apart", 450.0, 0.0f, false },
        { "25 px apart", 100.0, 25.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.setPitchPointHandles (id, 0, 0.0, 0.0, 0.1, 0.5);
        seq.setPitchPointHandles (id, 1, -0.1, 0.5, 0.1, -0.5);
        roll->refreshNoteCache();
        // The cleared time and the jump of 5 seconds keep the first click of a round from pairing
        // with the last click of the round before.
        roll->press.lastMiddleClickMs = 0.0;
        clock.advance (5000.0);

        const int depth = undoDepth();
        pressAt (at, kMiddle);
        EXPECT_TRUE (roll->pencilPress.segmentDrag.active);
        EXPECT_EQ (roll->getEditMode(), 5);
        EXPECT_EQ (roll->selectedSegments, (std::set<std::pair<int, int>> { { id, 0 } }));
        EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
        // A segment press takes its undo step at once, unlike the grab of a point, which only arms
        // one.
        EXPECT_EQ (undoDepth(), depth + 1);

        clock.advance (c.gapMs);
        // Cleared by hand as no release is sent. The check at the end of the round then sees only
        // what the second press did.
        roll->pencilPress.segmentDrag = {};
        pressAt (at + juce::Point<float> (c.dx, 0.0f), kMiddle);
        const auto& n = *seq.findNote (id);
        // A segment is straight when the handles at both its ends that face it are zero. The note
        // is read from the sequence, as the cache may still hold the old curve.
        EXPECT_EQ (n.PP[0].hox == 0.0 && n.PP[0].hoy == 0.0 && n.PP[1].hix == 0.0 && n.PP[1].hiy == 0.0, c.straightens);
        // A click moved 25 px sideways may miss the curve altogether, so a new drag is expected
        // only where the hit test still finds this note's segment.
        EXPECT_EQ (roll->pencilPress.segmentDrag.active, ! c.straightens && roll->hitTestPitchSegment (at.x + c.dx, at.y).first == id);
    }
}

TEST_F (RollMiddlePressTest, ShiftKeepsSelectedPointsOnASegmentPress)
{
    roll->selectedNoteIds = { id };
    // Point 2 is not an end of the first segment, so it can remain selected only if Shift adds the
    // two ends to the selection instead of replacing it.
    roll->selectedPoints = { { id, 2 } };
    pressAt (onFirstSegment(), kMiddle | kShift);
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 }, { id, 2 } }));
}

TEST_F (RollPressEntriesTest, RightDoubleClickStartsPaintSelectOnlyInTheGrid)
{
    const int id = addNote (60, 1.0, 2.0);
    const int depth = undoDepth();
    pressAt (onNote (id), kRight, 2);
    EXPECT_TRUE (roll->press.paintSelect.active);
    EXPECT_EQ (roll->getEditMode(), 13);
    EXPECT_EQ (roll->selectedNoteIds.count (id), 1u);
    EXPECT_EQ (undoDepth(), depth);  // selection only

    roll->press.paintSelect = {};
    roll->setEditLane (0);
    // Two places outside the grid: x 10 is in the keyboard column, and y 40 at the note's x is
    // above the grid. The state is reset first, because the earlier press left it active.
    pressAt ({ 10.0f, onNote (id).y }, kRight, 2);
    EXPECT_FALSE (roll->press.paintSelect.active);
    pressAt ({ onNote (id).x, 40.0f }, kRight, 2);
    EXPECT_FALSE (roll->press.paintSelect.active);
}

// ---- before the tool dispatch ------------------------------------------------------------

TEST_F (RollPressEntriesTest, PressesOutsideThePlayableAreaShowAHint)
{
    // Scrolls both ways past the playable area, so that there is something before beat 0 and above
    // the top row to press on.
    roll->viewStartBeat = -4.0f;
    roll->scrollRows = -3.0f;
    const float beforeZeroX = roll->beatToX (-1.0);
    // A row within the keyboard, so the first two cases are out of range in time only. The point
    // above the top row uses beat 2 and is out of range in pitch only.
    const float inRowsY = roll->noteNumberToY (120) + 2.0f;
    const float aboveTopY = static_cast<float> (roll->headerHeight) + 2.0f;
    struct Case
    {
        const char* name;
        juce::Point<float> at;
        int mods;
        juce::String hint;
    };
    // Ctrl makes a difference only before beat 0, where it removes the hint. Above the top row the
    // hint appears with or without it.
    const Case cases[] = {
        { "before beat 0", { beforeZeroX, inRowsY }, kLeft, "Before bar 1 - the song starts at the bright line" },
        { "marquee press before beat 0", { beforeZeroX, inRowsY }, kLeft | kCtrl, {} },
        { "above the top row", { roll->beatToX (2.0), aboveTopY }, kLeft, "Past the end of the keyboard - no notes out here" },
        { "above the top row with the marquee modifier", { roll->beatToX (2.0), aboveTopY }, kLeft | kCtrl,
          "Past the end of the keyboard - no notes out here" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        roll->hintText = {};
        pressAt (c.at, c.mods);
        EXPECT_EQ (roll->hintText, c.hint);
    }
}

TEST_F (RollPressEntriesTest, PencilMovesTheSelectionButNotFromTheNoteEnd)
{
    const int id = addNote (60, 1.0, 4.0);
    const int other = addNote (62, 6.0, 2.0);
    roll->selectedNoteIds = { id, other };
    roll->boxes.pencilSelectionBox = true;
    const int depth = undoDepth();
    // Both notes are selected and the point is within one, so only the closeness to the end keeps
    // the selection from moving. The box must stay, as the press is not on empty canvas.
    pressAt (onNote (id, 0.995f));  // the end of a note without points: left to the resize
    EXPECT_FALSE (roll->press.selectionMove.active);
    EXPECT_TRUE (roll->boxes.pencilSelectionBox);

    pressAt (onNote (id, 0.4f));
    EXPECT_TRUE (roll->press.selectionMove.active);
    EXPECT_EQ (roll->focusedNoteId, id);
    // Each selected note's starting pitch and beat are stored by id, here 60 and 1.0, and the note
    // that was not pressed is included too.
    EXPECT_EQ (roll->press.selectionMove.origins.at (id), std::make_pair (60, 1.0));
    EXPECT_EQ (roll->press.selectionMove.origins.size(), 2u);
    EXPECT_EQ (undoDepth(), depth);  // armed, pushed by the first move
    EXPECT_TRUE (roll->getGestureUndo().armed);

    roll->selectedNoteIds.clear();
    roll->focusedNoteId = -1;
    pressAt (emptyCanvas());
    EXPECT_FALSE (roll->boxes.pencilSelectionBox);
}

TEST_F (RollPressEntriesTest, PencilMoveOfOneNoteSoundsItOnChannel16InOrder)
{
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Undefined);
    roll->processor = processor.get();
    const int id = addNote (60, 1.0, 4.0);
    roll->selectedNoteIds = { id };
    roll->boxes.pencilSelectionBox = true;
    // Stands for a preview that is still sounding. It has to be stopped before the new one starts,
    // which is why the first message is expected to be for note 55.
    roll->keysInput.previewNote = 55;
    pressAt (onNote (id, 0.4f));
    // The roll holds a plain pointer to a processor owned by this test, so it is taken back before
    // that goes out of scope. The last press also needs it to be null.
    roll->processor = nullptr;

    ASSERT_GE (sent.size(), 3u);
    for (const auto& m : sent)
        EXPECT_EQ (m.getChannel(), 16);
    // In MIDI a note-on with velocity 0 counts as a note-off, so either form is accepted.
    EXPECT_TRUE (sent.front().isNoteOff() || (sent.front().isNoteOn() && sent.front().getVelocity() == 0));
    EXPECT_EQ (sent.front().getNoteNumber(), 55);
    EXPECT_TRUE (sent[1].isPitchWheel());
    // 8192 is the centre of the 14-bit pitch wheel. It comes before the note-on so that the note
    // does not start with a bend left on the channel.
    EXPECT_EQ (sent[1].getPitchWheelValue(), 8192);
    EXPECT_TRUE (sent.back().isNoteOn());
    EXPECT_EQ (sent.back().getNoteNumber(), 60);
    EXPECT_EQ (sent.back().getVelocity(), 80);
    // The new note is remembered as the sounding one, so that the next preview knows which note to
    // stop.
    EXPECT_EQ (roll->keysInput.previewNote, 60);

    sent.clear();
    pressAt (onNote (id, 0.4f));  // no processor: the move starts, nothing sounds
    EXPECT_TRUE (roll->press.selectionMove.active);
    EXPECT_TRUE (sent.empty());
}

TEST_F (RollPressEntriesTest, AddPointsModifierPlacesATinyNoteOrAPointOnTheFocusedNote)
{
    roll->timeSnapping = false;
    const int depth = undoDepth();
    const auto at = emptyCanvas();
    pressAt (at, kLeft | kAlt);
    ASSERT_EQ (seq.getNumNotes(), 1);
    // A copy and not a reference, because another note is added to the sequence further down.
    const auto tiny = seq.getNotes().front();
    EXPECT_EQ (tiny.nn, 55);
    EXPECT_NEAR (tiny.start, roll->xToBeat (at.x), 1.0e-6);
    EXPECT_DOUBLE_EQ (tiny.len, 0.03125);
    EXPECT_FALSE (tiny.PP.empty());
    EXPECT_EQ (roll->focusedNoteId, tiny.id);
    EXPECT_EQ (undoDepth(), depth + 1);

    // with a focused note, a point beyond its end lengthens it first
    const int id = addNote (60, 1.0, 2.0);
    roll->focusedNoteId = id;
    // Half a row is added to aim at the middle of row 62. The note starts at beat 1 and is 2 long;
    // a press at beat 5 makes it 5 - 1 = 4 long, which puts the point at 4 / 4 = 1.0 in time and
    // 62 - 60 = 2 in pitch.
    const juce::Point<float> beyond { roll->beatToX (5.0), roll->noteNumberToY (62) + roll->getRowHeight() * 0.5f };
    pressAt (beyond, kLeft | kAlt);
    const auto& n = *seq.findNote (id);
    EXPECT_NEAR (n.len, 4.0, 1.0e-6);
    ASSERT_FALSE (n.PP.empty());
    EXPECT_NEAR (n.PP.back().t, 1.0, 1.0e-9);
    EXPECT_NEAR (n.PP.back().p, 2.0, 1.0e-6);
    EXPECT_TRUE (roll->press.newPoint.active);
    EXPECT_EQ (roll->selectedPoints.size(), 1u);
    // Lengthening the note and adding the point count as one step together, so a single undo takes
    // back both.
    EXPECT_EQ (undoDepth(), depth + 2);
}

TEST_F (RollPressEntriesTest, ShiftRightPressDragsOutALinkedCopy)
{
    const int id = addNote (60, 1.0, 2.0);
    const int depth = undoDepth();
    pressAt (onNote (id), kRight | kShift);
    ASSERT_EQ (seq.getNumNotes(), 2);
    // The press moves focus to the copy, which is how the test learns its id. The original drops
    // out of the selection, so the drag that follows moves the copy alone.
    const int copy = roll->focusedNoteId;
    EXPECT_NE (copy, id);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { copy });
    // Linked notes share a group number above 0, and 0 means unlinked. The original had no group
    // before, so the press has to give it one as well.
    EXPECT_GT (seq.findNote (id)->sgrp, 0);
    EXPECT_EQ (seq.findNote (copy)->sgrp, seq.findNote (id)->sgrp);
    EXPECT_TRUE (roll->pencilPress.noteDrag.active);
    EXPECT_EQ (roll->pencilPress.noteDrag.noteId, copy);
    EXPECT_EQ (roll->getEditMode(), 4);
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (RollPressEntriesTest, UnlinkingOneOfTwoLinkedCopiesFreesBoth)
{
    const int a = addNote (60, 1.0, 2.0);
    const int group = seq.ensureNoteGroup (a);
    // Copied only after the group exists, so the second note carries the same group number and is
    // linked by that alone.
    auto copy = *seq.findNote (a);
    copy.start = 4.0;
    const int b = seq.addNoteCopy (copy);
    roll->refreshNoteCache();
    ASSERT_EQ (seq.findNote (b)->sgrp, group);

    const int depth = undoDepth();
    // Only one id is passed, but taking it out would leave a group with a single member, so the
    // other note is freed too, in the same undo step.
    roll->unlinkSmartCopies ({ a });
    EXPECT_EQ (seq.findNote (a)->sgrp, 0);
    EXPECT_EQ (seq.findNote (b)->sgrp, 0);
    EXPECT_EQ (undoDepth(), depth + 1);

    roll->unlinkSmartCopies ({ a });  // nothing linked any more: no step
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (RollPressEntriesTest, NotesDeletedSinceTheLastPaintChangeNothing)
{
    const int id = addNote (60, 1.0, 2.0);
    roll->selectedNoteIds = { id };
    // The cache is deliberately not refreshed, so the press still finds a note that the sequence
    // no longer has.
    seq.removeNoteById (id);  // the cache still shows it
    const int depth = undoDepth();
    pressAt (onNote (id), kRight | kShift);
    roll->focusedNoteId = id;
    // With a focused id that no longer exists, the press must not fall back to placing a tiny
    // note, as it does when no note is focused.
    pressAt (emptyCanvas(), kLeft | kAlt);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (undoDepth(), depth);
}

// ---- Highlight, Cut and Camera -----------------------------------------------------------

TEST_F (RollPressEntriesTest, HighlightPressMarqueesOrMovesTheSelection)
{
    roll->setTool (kToolHighlight);
    const int a = addNote (60, 1.0, 2.0);
    const int b = addNote (62, 4.0, 2.0);
    roll->selectedNoteIds = { a };
    roll->focusedNoteId = a;

    pressAt (onNote (b));  // an unselected note: marquee, selection cleared
    EXPECT_TRUE (roll->boxes.marquee.active);
    EXPECT_FALSE (roll->boxes.marquee.byRightButton);
    EXPECT_EQ (roll->getEditMode(), 12);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);

    roll->boxes.marquee = {};
    roll->selectedNoteIds = { a, b };
    roll->focusedNoteId = a;
    pressAt (onNote (b, 0.4f));  // a selected note: the move, the focused note kept
    EXPECT_TRUE (roll->press.selectionMove.active);
    EXPECT_FALSE (roll->boxes.marquee.active);
    EXPECT_EQ (roll->focusedNoteId, a);
    EXPECT_EQ (roll->press.selectionMove.origins.size(), 2u);
    EXPECT_TRUE (sent.empty());

    roll->selectedNoteIds = { a };
    pressAt (emptyCanvas(), kLeft | kShift);  // Shift adds: the selection stays
    EXPECT_TRUE (roll->boxes.marquee.active);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { a });
}

TEST_F (RollPressEntriesTest, CutPressSnapsUnlessAlt)
{
    roll->setTool (kToolCut);
    const float x = roll->beatToX (2.13);
    pressAt ({ x, emptyCanvas().y }, kLeft | kAlt);
    EXPECT_TRUE (roll->cutDragActive);
    EXPECT_FLOAT_EQ (roll->boxes.cut.startX, x);
    EXPECT_FLOAT_EQ (roll->boxes.cut.endX, x);

    pressAt ({ x, emptyCanvas().y }, kLeft);
    // Without Alt the start is the snapped beat turned back into x, not the place of the press.
    EXPECT_FLOAT_EQ (roll->boxes.cut.startX, roll->beatToX (roll->snapBeat (2.13, false)));
    // Makes sure that 2.13 really is off the grid. If snapping left it where it is, the line above
    // would hold without any snapping.
    EXPECT_NE (roll->boxes.cut.startX, x);
}

TEST_F (RollPressEntriesTest, CameraPressSelectsNearPointsAndAddsOthers)
{
    roll->setTool (kToolCamera);
    roll->timeSnapping = false;
    const float centre = roll->getRollContentArea().getCentreY();
    PitchPoint existing;
    existing.t = 4.0;
    existing.p = 0.0;
    roll->camera.path = { existing };
    const float px = roll->beatToX (4.0);

    // 11 px from the point still selects it, while 12 px, tried next, adds a new one, so the two
    // presses enclose the limit of the hit test.
    pressAt ({ px + 11.0f, centre });
    EXPECT_EQ (roll->boxes.selectedCameraPoint, 0);
    EXPECT_EQ (roll->camera.path.size(), 1u);

    pressAt ({ px + 12.0f, centre });
    ASSERT_EQ (roll->camera.path.size(), 2u);
    EXPECT_EQ (roll->boxes.selectedCameraPoint, 1);
    EXPECT_NEAR (roll->camera.path[1].t, roll->xToBeat (px + 12.0f), 1.0e-6);

    // at the beat of an existing point: before it
    roll->timeSnapping = true;
    const float rowH = roll->getRowHeight();
    // The same beat but three rows above the centre, far enough from the old point to count as a
    // new one. It gets pitch 3 and goes in at index 0, so the points already there move up by one
    // and the selected index must follow the new order.
    pressAt ({ px, centre - 3.0f * rowH });
    ASSERT_EQ (roll->camera.path.size(), 3u);
    EXPECT_EQ (roll->boxes.selectedCameraPoint, 0);
    EXPECT_NEAR (roll->camera.path[0].t, 4.0, 1.0e-4);
    EXPECT_NEAR (roll->camera.path[0].p, 3.0, 1.0e-4);
}

} // namespace tq::test

namespace tq::test
{

TEST_F (RollPressEntriesTest, LinkedCopyBadgeAsksBeforeUnlinking)
{
    const int a = addNote (60, 2.0, 2.0);
    seq.ensureNoteGroup (a);
    auto copy = *seq.findNote (a);
    copy.start = 6.0;
    const int b = seq.addNoteCopy (copy);
    roll->refreshNoteCache();
    const juce::Point<float> badge { roll->beatToX (2.0) - 14.0f, onNote (a).y };
    // Checks that the guessed place, 14 px left of the note's start, really is on the badge. If
    // the layout changes, the test stops here and not at a missing dialog.
    ASSERT_EQ (roll->hitTestNoteBadge (badge.x, badge.y), a);

    const int depth = undoDepth();
    pressAt (badge);
    // The cast gives null for no dialog as well as for one of another type, so the assertion below
    // covers both.
    auto* question = dynamic_cast<ConfirmDialog*> (roll->press.unlinkDialog.get());
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->title, "Unlink Smart Copies");
    // The message counts the note whose badge was pressed, although the answer frees its only
    // partner as well.
    EXPECT_EQ (question->message, "1 note will break free and become independent.");
    EXPECT_EQ (question->confirmLabel, "Unlink");
    EXPECT_EQ (undoDepth(), depth);  // nothing changes before the answer

    // Answers through the callback, without a click. The roll lets go of the dialog in response,
    // so question must not be used after this call.
    question->onResult (true);
    EXPECT_EQ (seq.findNote (a)->sgrp, 0);
    EXPECT_EQ (seq.findNote (b)->sgrp, 0);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_EQ (roll->press.unlinkDialog, nullptr);
}

} // namespace tq::test

namespace tq::test
{

TEST_F (RollPressEntriesTest, PressRemembersAnUnselectedNoteAndTheFocusedLength)
{
    const int a = addNote (60, 1.0, 3.0);
    const int b = addNote (62, 6.0, 1.5);
    // The focused note is 3 beats long and the other 1.5. A new note length of 3.0 can therefore
    // come only from the focused note, whichever one is pressed.
    roll->focusedNoteId = a;
    roll->setTool (kToolCamera);  // a tool whose press leaves the notes alone
    struct Case
    {
        const char* name;
        int target;
        bool modalOpen;
        bool unselected;
    };
    const Case cases[] = {
        { "another note", b, false, true },
        { "the focused note", a, false, false },
        { "another note behind the export modal", b, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset to a value that neither note has, so that each press has to set the length itself.
        roll->newNoteLength = 1.0;
        roll->exportModalOpen = c.modalOpen;  // the memo runs before the export modal takes the press
        pressAt (onNote (c.target));
        EXPECT_EQ (roll->press.onUnselectedNote, c.unselected);
        EXPECT_DOUBLE_EQ (roll->newNoteLength, 3.0);
        // The hovered note is recorded by an entry on the plain path, which a modal press skips,
        // so it is -1 behind the export modal. The memo above belongs to the modal path and is
        // still written.
        EXPECT_EQ (roll->press.hoveredNoteId, c.modalOpen ? -1 : c.target);
    }
}

} // namespace tq::test
