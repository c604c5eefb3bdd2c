// Double-click actions: notes, undo depth and selection per action, the 500 ms guard, a point
// added 4 pixels off a focused note, LFO shape points and window, the ruler and the modals.

#include "RollHoverFixture.h"

namespace tq::test
{
namespace
{

class RollDoubleClickTest : public RollHoverTest
{
protected:
    void SetUp() override
    {
        RollHoverTest::SetUp();
        roll->tool = kToolPencil;
        roll->timeSnapping = false;
        roll->pitchSnapping = true;
    }
    void doubleClick (juce::Point<float> p, int mods = kLeft, int clicks = 2)
    {
        roll->doubleClickAt (pointer (p, mods, clicks));
    }
    int points (int id) const { return static_cast<int> (cached (id).PP.size()); }
};

TEST_F (RollDoubleClickTest, AddsAPitchPointToASelectedNoteOnly)
{
    const int id = addNote (64, 1.0, 4.0);
    // Neither selected nor focused: nothing.
    doubleClick (onNote (id));
    EXPECT_EQ (points (id), 0);
    EXPECT_EQ (undoDepth(), 0);

    // The press that selected it marks it new: still nothing.
    roll->selectedNoteIds = { id };
    roll->hover.pressSelectedNewNote = true;
    doubleClick (onNote (id));
    EXPECT_EQ (points (id), 0);

    roll->hover.pressSelectedNewNote = false;
    roll->selectedPoints = { { 99, 0 } };
    doubleClick (onNote (id, 0.5f));
    EXPECT_EQ (undoDepth(), 1);
    ASSERT_EQ (points (id), 3);  // the start and end points come with the first
    EXPECT_NEAR (cached (id).PP[1].t, 0.5, 1.0e-3);
    EXPECT_NEAR (cached (id).PP[1].p, 0.0, 1.0e-9);  // pitch snapping: on the curve
    EXPECT_EQ (roll->focusedNoteId, id);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
    EXPECT_TRUE (roll->selectedPoints.empty());
}

// The press remembers, for the double-click, whether the gesture's first click landed on a
// note that was not selected yet; the second click keeps that answer.
TEST_F (RollDoubleClickTest, ThePressMarksAFirstClickOnANewNote)
{
    const int id = addNote (64, 1.0, 4.0);
    roll->pressAt (pointer (onNote (id, 0.5f), kLeft, 1));
    EXPECT_TRUE (roll->hover.pressSelectedNewNote);
    roll->selectedNoteIds = { id };
    roll->focusedNoteId = id;
    roll->pressAt (pointer (onNote (id, 0.5f), kLeft, 2));
    EXPECT_TRUE (roll->hover.pressSelectedNewNote) << "the second click keeps the first one's answer";
    roll->pressAt (pointer (onNote (id, 0.5f), kLeft, 1));
    EXPECT_FALSE (roll->hover.pressSelectedNewNote);
}

TEST_F (RollDoubleClickTest, CtrlTakesTheMousePitch)
{
    const int id = addNote (64, 1.0, 4.0);
    roll->selectedNoteIds = { id };
    auto p = onNote (id, 0.5f);
    p.y -= roll->getRowHeight() * 0.5f;  // half a row above the centre line
    doubleClick (p, kLeft | kCtrl);
    ASSERT_EQ (points (id), 3);
    EXPECT_NEAR (cached (id).PP[1].p, 0.5, 1.0e-3);
}

TEST_F (RollDoubleClickTest, RemovalWaitsHalfASecondAndNeverOnATripleClick)
{
    const int id = addNote (64, 1.0, 4.0);
    roll->selectedNoteIds = { id };
    const auto p = onNote (id, 0.5f);
    doubleClick (p);
    ASSERT_EQ (points (id), 3);
    // The same spot again at once: the point stays.
    doubleClick (p);
    EXPECT_EQ (points (id), 3);
    clock.advance (499.0);
    doubleClick (p);
    EXPECT_EQ (points (id), 3);
    clock.advance (2.0);
    doubleClick (p, kLeft, 3);
    EXPECT_EQ (points (id), 3);
    const int depth = undoDepth();
    roll->selectedPoints = { { id, 1 } };
    doubleClick (p);
    EXPECT_EQ (points (id), 2);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_TRUE (roll->selectedPoints.empty());
}

TEST_F (RollDoubleClickTest, FourPixelsOffAFocusedNoteStillAddsToIt)
{
    const int id = addNote (64, 1.0, 4.0);
    const auto n = cached (id);
    roll->focusedNoteId = id;
    const float top = roll->noteNumberToY (n.nn);
    // Just above the note's body: no note there, but the focused one is 4 pixels away.
    const juce::Point<float> near { onNote (id, 0.5f).x, top - 2.0f };
    ASSERT_LT (roll->findNoteAt (near.x, near.y, false, false), 0);
    doubleClick (near);
    EXPECT_EQ (points (id), 3);
    // Another note that is not focused is not reached that way.
    const int other = addNote (70, 1.0, 4.0);
    const float otherTop = roll->noteNumberToY (70);
    doubleClick ({ onNote (other, 0.5f).x, otherTop - 2.0f });
    EXPECT_EQ (points (other), 0);
}

TEST_F (RollDoubleClickTest, AltClearsTheHandlesOfAPitchSegment)
{
    auto n = curve (64, 1.0, 4.0, { PitchPoint { 0.0, 0.0, 0.0, 0.0, 0.2, 0.5 }, PitchPoint { 1.0, 0.0, -0.2, 0.5, 0.0, 0.0 } });
    const int id = add (n);
    doubleClick (onNote (id, 0.5f), kLeft | kAlt);
    const auto after = cached (id);
    EXPECT_EQ (undoDepth(), 1);
    EXPECT_FALSE (after.PP[0].hasHandles());
    EXPECT_FALSE (after.PP[1].hasHandles());
}

TEST_F (RollDoubleClickTest, RulerClearsTheTimeSelectionAndModalsBlock)
{
    roll->timeSelectionActive = true;
    roll->timeSelectionStart = 2.0;
    roll->timeSelectionEnd = 6.0;
    roll->designModalOpen = true;
    const float rulerY = static_cast<float> (roll->toolbarH) + 5.0f;
    doubleClick ({ 300.0f, rulerY });
    EXPECT_TRUE (roll->timeSelectionActive);
    roll->designModalOpen = false;
    doubleClick ({ 300.0f, rulerY });
    EXPECT_FALSE (roll->timeSelectionActive);
    EXPECT_EQ (roll->timeSelectionEnd, 0.0);
}

TEST_F (RollDoubleClickTest, ScanConfirmSelectsTheWholeSection)
{
    roll->scanConfirmOpen = true;
    roll->scanModalHits.waveform = { 300.0f, 300.0f, 300.0f, 30.0f };
    auto& w = roll->scanWaveform;
    w.durationSeconds = 12.5;
    w.sectionStart = 3.0;
    w.sectionEnd = 4.0;
    w.sectionDrag = 3;
    doubleClick ({ 350.0f, 310.0f });
    EXPECT_EQ (w.sectionStart, 0.0);
    EXPECT_EQ (w.sectionEnd, 12.5);
    EXPECT_EQ (w.sectionDrag, 0);
    w.sectionStart = 3.0;
    doubleClick ({ 200.0f, 310.0f });
    EXPECT_EQ (w.sectionStart, 3.0) << "outside the waveform nothing changes";
}

TEST_F (RollDoubleClickTest, LfoEditModeAddsAShapePointBetweenTheDefaults)
{
    auto n = curve (64, 1.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
    NoteLfo lfo;
    lfo.t0 = 0.0;
    lfo.t1 = 1.0;
    lfo.dp = 1.0;
    n.LFO = { lfo };
    const int id = add (n);
    roll->hits.activeLfoSegment = { id, 0 };
    doubleClick (onNote (id, 0.5f));
    const auto dp = cached (id).LFO[0].DP;
    ASSERT_EQ (dp.size(), 3u);
    EXPECT_EQ (dp[0].t, 0.0);
    EXPECT_NEAR (dp[1].t, 0.5, 1.0e-3);
    EXPECT_NEAR (dp[1].v, 1.0, 1.0e-9);
    EXPECT_EQ (dp[2].t, 1.0);
    EXPECT_EQ (undoDepth(), 1);
}

} // namespace
} // namespace tq::test
