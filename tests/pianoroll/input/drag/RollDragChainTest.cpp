// The drag chain's order: with two gestures armed at once the earlier step wins, stops the
// event or lets it go on.

#include "RollDragFixture.h"

#include "pianoroll/seams/RollTransformTools.h"

#include <functional>

namespace tq::test
{

namespace
{

// Each test presses or places a note, sets the roll's gesture state by hand and sends drag events,
// then reads from the sequence or the roll which step of the chain acted. The fake tools answer
// from two flags, so a case can have Free Transform or the detune rail take an event or pass it
// on. The roll holds only a pointer to the fake, which lives in the fixture and is unhooked before
// the base class tears down. The table test uses one roll for all its cases and therefore clears
// the gestures before each of them.
class FakeTransformTools : public RollTransformTools
{
public:
    // Each flag drives two answers, whether the tool is active or armed and whether it takes the
    // drag, so a tool with its flag off is both inactive and passing.
    bool takeTransform = false, takeDetune = false;
    int transformDrags = 0, detuneDrags = 0;
    bool isFreeTransformActive() const override { return takeTransform; }
    bool isFreeTransformDragIdle() const override { return true; }
    // Returning true ends the chain for this event, so the pressed note stays at 2.0; false lets
    // the later steps run and the note reaches 3.1.
    bool freeTransformMouseDrag (const RollPointer&) override { ++transformDrags; return takeTransform; }
    void freeTransformMouseUp (const RollPointer&) override {}
    bool freeTransformHoverHint (const RollPointer&) override { return false; }
    bool freeTransformKeyPressed (const juce::KeyPress&) override { return false; }
    bool isDetuneArmed() const override { return takeDetune; }
    bool detuneDragHint (const RollPointer&) override { ++detuneDrags; return takeDetune; }
    void detuneMouseUp (const RollPointer&) override {}
    bool detuneHover (const RollPointer&) override { return false; }
    bool detuneKeyPressed (const juce::KeyPress&) override { return false; }
    bool detuneWheel (const RollPointer&, float) override { return false; }
};

} // namespace

class DragChainTest : public RollDragTest
{
protected:
    void TearDown() override
    {
        // The fake is a member of this class while the roll comes from the base, so the pointer is
        // cleared before the base teardown can use it.
        roll->transformTools = nullptr;
        RollDragTest::TearDown();
    }
    FakeTransformTools tools;
};

TEST_F (DragChainTest, TheEarlierStepWinsStopsOrGoesOn)
{
    struct Case
    {
        const char* name;
        // Runs after the press, when the note drag is already armed, and adds the second gesture
        // that competes with it.
        std::function<void (PianoRollEditor&, FakeTransformTools&, juce::Point<float> from, int note, int other)> arm;
        double expectedStart;  // of the pressed note after a 1.1 beat drag with time snapping off
        double expectedLength;
        int notesLeft;
    };
    // The pressed note starts at 2.0 with length 1.0, and 1.1 beats tells the winners apart: the
    // note drag gives start 3.1, the selection move 3.0, the resize length 2.1, and a stopped
    // event changes nothing. In the right-drag row the other note is deleted, leaving one, and the
    // erase stroke then keeps the pressed note in place.
    const Case cases[] = {
        { "note drag alone", [] (PianoRollEditor&, FakeTransformTools&, juce::Point<float>, int, int) {}, 3.1, 1.0, 2 },
        { "selection move before the note drag",
          [] (PianoRollEditor& r, FakeTransformTools&, juce::Point<float> from, int note, int) { r.beginSelectionMove (pointer (from), note, false); }, 3.0, 1.0, 2 },
        { "resize before the note drag",
          [] (PianoRollEditor& r, FakeTransformTools&, juce::Point<float> from, int note, int) {
              // The resize state is filled in by hand. originLengths holds the length before the
              // drag, to which the 1.1 beats are added.
              auto& resize = r.pencilPress.noteResize;
              resize = {};
              resize.active = true;
              resize.noteId = note;
              resize.originLengths[note] = 1.0;
          },
          2.0, 2.1, 2 },
        { "AI connect modal stops", [] (PianoRollEditor& r, FakeTransformTools& tools, juce::Point<float>, int, int) { r.aiConnectOpen = true; }, 2.0, 1.0, 2 },
        { "export modal stops", [] (PianoRollEditor& r, FakeTransformTools& tools, juce::Point<float>, int, int) { r.exportModalOpen = true; }, 2.0, 1.0, 2 },
        { "Free Transform takes the event",
          [] (PianoRollEditor& r, FakeTransformTools& tools, juce::Point<float>, int, int) {
              tools.takeTransform = true;
              r.transformTools = &tools;
          },
          2.0, 1.0, 2 },
        { "a tool that passes lets the drag go on",
          [] (PianoRollEditor& r, FakeTransformTools& tools, juce::Point<float>, int, int) { r.transformTools = &tools; }, 3.1, 1.0, 2 },
        { "Detuned Unison rail takes the event",
          [] (PianoRollEditor& r, FakeTransformTools& tools, juce::Point<float>, int, int) {
              tools.takeDetune = true;
              r.transformTools = &tools;
          },
          2.0, 1.0, 2 },
        { "right-drag delete goes on, then the erase stroke stops",
          [] (PianoRollEditor& r, FakeTransformTools&, juce::Point<float>, int, int other) { r.rightPressState.rightDragNote = { true, other, -1, 0, 0, 0 }; },
          2.0, 1.0, 1 },
        { "a pending click is cancelled and the drag goes on",
          [] (PianoRollEditor& r, FakeTransformTools&, juce::Point<float> from, int note, int) { r.pencilPress.pendingPointAdd = { note, from.x, from.y }; },
          3.1, 1.0, 2 },
    };
    for (const auto& c : cases)
    {
        // A gesture left over from the previous case could win the chain in this one, so notes,
        // tool pointer, modals and drag states are all reset before the press.
        seq.clear();
        roll->transformTools = nullptr;
        roll->aiConnectOpen = roll->exportModalOpen = false;
        tools = {};
        roll->rightPressState = {};
        roll->press.selectionMove = {};
        roll->pencilPress.noteResize = {};
        roll->drag.resetAll();
        // With snapping on, 1.1 beats could land on a grid line and the expected 3.1 and 2.1 would
        // not hold.
        roll->timeSnapping = false;
        const int note = addNote (60, 2.0, 1.0);
        const int other = addNote (70, 8.0, 1.0);
        roll->selectedNoteIds.clear();
        press (onNote (note, 0.3f));
        ASSERT_TRUE (roll->pencilPress.noteDrag.active) << c.name;
        c.arm (*roll, tools, from, note, other);
        dragTo (by (from, 1.1, 0.0));
        EXPECT_EQ (seq.getNumNotes(), c.notesLeft) << c.name;
        if (seq.findNote (note) == nullptr)
            continue;
        // The tolerance absorbs the rounding between pixels and beats, yet is far below the 0.1
        // that separates a note drag from a selection move.
        EXPECT_NEAR (cached (note).start, c.expectedStart, 1.0e-3) << c.name;
        EXPECT_NEAR (cached (note).len, c.expectedLength, 1.0e-3) << c.name;
        // A pending click at the press point must have been cancelled by the drag, which shows as
        // a note id of -1.
        if (roll->pencilPress.pendingPointAdd.x == from.x)
        {
            EXPECT_EQ (roll->pencilPress.pendingPointAdd.noteId, -1) << c.name;
        }
    }
}

TEST_F (DragChainTest, HandleToggleSwallowsSmallMovesAndLargerOnesCancelIt)
{
    const int note = addNote (60, 2.0, 1.0);
    press (onNote (note, 0.3f));
    // Set after the press and at the same point, so the distances below are measured from there.
    roll->editFlashKind = 1;
    roll->editFlash.pressX = from.x;
    roll->editFlash.pressY = from.y;
    // Two pixels are swallowed and the note does not move at all. Twenty pixels clear the toggle,
    // and that same event already moves the note.
    dragTo ({ from.x + 2.0f, from.y }, kLeft | kAlt);
    EXPECT_DOUBLE_EQ (cached (note).start, 2.0);
    dragTo ({ from.x + 20.0f, from.y }, kLeft | kAlt);
    EXPECT_EQ (roll->editFlashKind, 0);
    EXPECT_GT (cached (note).start, 2.0);
}

TEST_F (DragChainTest, LargestDistanceOnlyGrows)
{
    const int note = addNote (60, 2.0, 1.0);
    press (onNote (note, 0.3f));
    // Zeroed so that the result comes from the two moves alone: 12 pixels out, then back to 3,
    // must leave 12.
    roll->press.dragDistance = 0.0f;
    dragTo ({ from.x + 12.0f, from.y });
    dragTo ({ from.x + 3.0f, from.y });
    EXPECT_FLOAT_EQ (roll->press.dragDistance, 12.0f);
}

TEST_F (DragChainTest, GroupFollowsTheFocusedNotesShapeDuringAResize)
{
    auto a = makeNote (60, 2.0, 1.0);
    a.PP = { { 0.0, 0.0 }, { 0.3, 1.0 } };
    a.sgrp = 1;
    auto b = makeNote (64, 6.0, 1.0);
    // The shared sgrp value is what ties this note to the first one.
    b.sgrp = 1;
    const int ida = add (a);
    const int idb = add (b);
    roll->focusedNoteId = ida;
    roll->setEditLane (3);
    // Set directly because this test makes no press, so no note drag is armed when the one-pixel
    // move arrives.
    from = onNote (ida);
    dragTo ({ from.x + 1.0f, from.y });
    // Only the number of entries is compared, not their values.
    EXPECT_EQ (cached (idb).PP.size(), cached (ida).PP.size());
}

} // namespace tq::test
