// Free Transform on a real roll: its entry points and refusals, node, line, rotation and slice
// gestures, mesh undo, commit and cancel as one sequence step, and the overlay's toolbar.

#include "RollWarpToolsFixture.h"

#include "model/CurveEval.h"
#include "pianoroll/lfo/RollLfoGeneratorFixture.h"
#include "support/PointBuilders.h"

#include <cmath>

namespace tq::test
{
namespace
{

using testing::pitchPoint;

// Drives Free Transform on a roll with key presses, mouse gestures and direct calls, then reads
// back the mesh and the cached notes. A start builds a mesh around the selected notes or points
// and takes one undo step on the sequence; edits to the active mesh go on its own undo and redo
// lists while the notes follow live. Enter keeps the result and Esc puts the notes back. Nodes are
// addressed as (column, row) from the bottom left, so (1, 1) is the top right corner until slices
// are added. The last suite repeats the toolbar test at two UI scales.
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

class RollFreeTransformTest : public RollWarpToolsTest
{
};

TEST_F (RollFreeTransformTest, EveryEntryPointStartsAndAStartWhileActiveCommits)
{
    const int id = add (makeNote (60, 1.0, 1.0));
    // startCommits tells whether the same action, repeated on an active mesh, ends the transform.
    // The hint entry needs Enter instead.
    struct Entry { std::function<void()> start; bool startCommits; };
    const Entry entries[] = {
        { [this] { EXPECT_TRUE (key ('t', kCtrl, 't')); }, true },
        { [this] { roll->commandHooks.startFreeTransform ({ *roll->selectedNoteIds.begin() }); }, true },
        // the warp hint beside the selection box (hidden, and under the mesh's presses, while active)
        { [this]
          {
              roll->boxes.warpHintRect = { 300.0f, 200.0f, 20.0f, 20.0f };
              press ({ 310.0f, 210.0f });
              release ({ 310.0f, 210.0f });
          },
          false },
    };
    for (const auto& entry : entries)
    {
        // The second entry dereferences the first selected id, so the selection must be filled
        // before start runs.
        roll->selectedNoteIds = { id };
        // Committed steps stay in the history from one entry to the next, so each pass compares
        // with its own starting depth.
        const int depth = seq.getUndoDepth();
        entry.start();
        ASSERT_TRUE (mesh().active);
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
        EXPECT_DOUBLE_EQ (mesh().beatStart, 1.0);
        EXPECT_DOUBLE_EQ (mesh().beatEnd, 2.0);
        // A single flat note has no height of its own, so the mesh reaches half a semitone to each
        // side: 60 gives 59.5 to 60.5.
        EXPECT_DOUBLE_EQ (mesh().pitchLow, 59.5);
        EXPECT_DOUBLE_EQ (mesh().pitchHigh, 60.5);
        EXPECT_TRUE (roll->status.freeTransformActive());
        EXPECT_EQ (roll->getModalBlockerMessage(), "Apply or cancel Free Transform first (Enter / Esc)");
        if (entry.startCommits)
            entry.start();
        else
            EXPECT_TRUE (key (juce::KeyPress::returnKey));
        EXPECT_FALSE (mesh().active);
        // Start and commit share one sequence step: the depth is still one above the beginning,
        // not two.
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    }
}

TEST_F (RollFreeTransformTest, RefusalsTakeNoUndoStep)
{
    add (makeNote (60, 1.0, 1.0));
    roll->selectedNoteIds.clear();
    tools().startFreeTransform();
    EXPECT_FALSE (mesh().active);
    EXPECT_EQ (roll->statusText, "Select notes first - Free Transform works on a selection");
    EXPECT_EQ (seq.getUndoDepth(), 0);

    // The roll gets a pointer to this local, so it is cleared straight after the call. Left in
    // place, it would also make the points case below fail for the wrong reason.
    FakeLfoGenerator generator;
    roll->lfoGen.generator = &generator;
    roll->selectedNoteIds = { roll->noteCache.begin()->id };
    tools().startFreeTransform();
    roll->lfoGen.generator = nullptr;
    EXPECT_FALSE (mesh().active);
    EXPECT_EQ (roll->statusText, "Close the LFO Generator before transforming");
    EXPECT_EQ (seq.getUndoDepth(), 0);

    // selected points whose indices are gone leave nothing to transform
    roll->selectedNoteIds.clear();
    roll->tool = kToolPoint;
    roll->selectedPoints = { { roll->noteCache.begin()->id, 5 } };
    tools().startFreeTransform();
    EXPECT_FALSE (mesh().active);
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollFreeTransformTest, BoundsCoverCurvesAndPointsAndRowCentres)
{
    const int a = add (curve (60, 0.0, 1.0, { pitchPoint (0.0, 0.0), pitchPoint (0.5, 3.0), pitchPoint (1.0, 0.0) }));
    const int b = add (makeNote (64, 2.0, 1.0));
    roll->selectedNoteIds = { a, b };
    tools().startFreeTransform();
    // The curve peaks at 60 + 3 = 63 and the second note lies at 64, so the range is 60 to 64. It
    // already has a height, so no half semitone is added around it.
    EXPECT_DOUBLE_EQ (mesh().pitchLow, 60.0);
    EXPECT_DOUBLE_EQ (mesh().pitchHigh, 64.0);
    EXPECT_DOUBLE_EQ (mesh().beatEnd, 3.0);
    // The first transform has to end here, because a start on an active mesh commits it instead of
    // opening a new one.
    key (juce::KeyPress::escapeKey);

    // points mode: points at one time give a quarter beat around them
    roll->tool = kToolPoint;
    roll->selectedNoteIds.clear();
    roll->selectedPoints = { { a, 1 } };
    tools().startFreeTransform();
    ASSERT_TRUE (mesh().active);
    // The selected point lies halfway through a note from 0.0 to 1.0, at beat 0.5 and pitch 63. An
    // eighth of a beat on each side gives 0.375 to 0.625, and half a semitone below gives 62.5.
    EXPECT_DOUBLE_EQ (mesh().beatStart, 0.375);
    EXPECT_DOUBLE_EQ (mesh().beatEnd, 0.625);
    EXPECT_DOUBLE_EQ (mesh().pitchLow, 62.5);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
}

TEST_F (RollFreeTransformTest, NodeDragSnapsToWholeNotesAndCtrlInvertsTheSnap)
{
    struct Case { int mods; bool whole; };
    for (const auto c : { Case { 0, true }, Case { kCtrl, false } })
    {
        seq.clear();
        const int id = startOn (makeNote (60, 1.0, 1.0));
        const auto from = nodeAt (1, 1);
        // The right edge of the mesh is already at beat 2.0, so this drag changes pitch alone,
        // from 60.5 towards 62.3.
        const auto to = at (2.0, 62.3);
        gesture (from, to, buttons (c.mods));
        const double pitch = mesh().node (1, 1).pitch;
        if (c.whole)
            EXPECT_DOUBLE_EQ (pitch, 62.0);
        else
            EXPECT_NEAR (pitch, 62.3, 0.05);
        EXPECT_EQ (mesh().undoSteps.size(), 1u);
        // the note follows live: its end rose by half the node's rise (it lies halfway up)
        const auto n = cached (id);
        // The pitch is summed from nn, mp and the curve's end, so the check does not depend on how
        // the rise is shared among them. Snapped, the node goes from 60.5 to 62.0, a rise of 1.5,
        // and the note's end goes from 60.0 to 60.75.
        EXPECT_NEAR (n.nn + n.mp + evaluatePitchCurve (n.PP, 1.0), 60.0 + (pitch - 60.5) / 2.0, 1e-6);
        key (juce::KeyPress::escapeKey);
    }
}

TEST_F (RollFreeTransformTest, ShiftMirrorsTheNodeAcrossAndUpDown)
{
    startOn (makeNote (60, 1.0, 2.0));
    const auto before = mesh().nodes;
    // sideways: node (0, 0) right, node (1, 0) left by the same beats
    const auto from = nodeAt (0, 0);
    // Ctrl switches the snap off here, so the node follows the pointer and the mirrored distance
    // can be compared closely.
    gesture (from, from + juce::Point<float> (30.0f, 0.0f), buttons (kShift | kCtrl));
    const double moved = mesh().node (0, 0).beat - before[0].beat;
    EXPECT_GT (moved, 0.1);
    EXPECT_NEAR (mesh().node (1, 0).beat - before[1].beat, -moved, 1e-9);
    // Nodes are stored row by row from the bottom: in this mesh index 1 is node (1, 0) and index 2
    // is node (0, 1). A sideways drag must leave the node above alone.
    EXPECT_EQ (mesh().node (0, 1), before[2]);

    // up first: node (0, 1) moves down by the same semitones
    key ('z', kCtrl, 'z');
    // The second gesture reuses from and before, which hold only if the undo has put each node
    // back exactly.
    ASSERT_EQ (mesh().nodes, before);
    // Screen y grows downwards, so a negative offset drags the node up.
    gesture (from, from + juce::Point<float> (0.0f, -30.0f), buttons (kShift | kCtrl));
    const double up = mesh().node (0, 0).pitch - before[0].pitch;
    EXPECT_GT (up, 0.5);
    EXPECT_NEAR (mesh().node (0, 1).pitch - before[2].pitch, -up, 1e-9);
}

TEST_F (RollFreeTransformTest, AltOnANodeStraightensOnAClickAndCurvesOnADrag)
{
    startOn (makeNote (60, 1.0, 2.0));
    const auto n = nodeAt (1, 1);
    press (n, buttons (kAlt));
    release (n, buttons (kAlt));
    EXPECT_FALSE (mesh().getNodeHandles (1, 1).curved);
    EXPECT_TRUE (mesh().undoSteps.empty());  // nothing changed: the press's step is dropped

    // A drag to the left shapes the left handle, hence the negative beat below; the right handle
    // follows as its mirror image.
    gesture (n, n - juce::Point<float> (10.0f, 0.0f), buttons (kAlt | kCtrl));
    const auto& h = mesh().getNodeHandles (1, 1);
    EXPECT_TRUE (h.curved);
    EXPECT_LT (h.left.beat, 0.0);
    EXPECT_EQ (h.right, h.left * -1.0);  // the twin mirrors exactly
    EXPECT_FALSE (h.brokenLeftRight);
    EXPECT_EQ (mesh().undoSteps.size(), 1u);
}

TEST_F (RollFreeTransformTest, RotationWithShiftStepsInFifteenDegrees)
{
    startOn (makeNote (60, 1.0, 2.0));
    const auto corner = nodeAt (1, 1);  // the top right corner
    // The rotation zone lies just outside a corner. This point is 12 px right of it and 12 px
    // above, which hitTest must report as rotate and not as the node itself.
    const auto ring = corner + juce::Point<float> (12.0f, -12.0f);
    EXPECT_TRUE (mesh().hitTest (tools().meshToScreen(), ring.x, ring.y).rotate);
    const auto before = mesh().nodes;
    const auto& t = mesh().tool;
    press (ring, buttons (kShift));
    // Read after the press, once the rotation gesture has begun; t is a reference and shows the
    // tool's current state.
    const juce::Point<float> centre (t.rotateCentre.x, t.rotateCentre.y);
    const auto arm = ring - centre;
    const double a = 17.0 * 3.14159265358979 / 180.0;  // rounds to 15
    // Turns the arm from the centre to the grab point by 17 degrees. With y pointing down, a
    // positive angle is clockwise on the screen.
    const juce::Point<float> turned (static_cast<float> (arm.x * std::cos (a) - arm.y * std::sin (a)),
                                     static_cast<float> (arm.x * std::sin (a) + arm.y * std::cos (a)));
    dragTo (centre + turned, buttons (kShift));
    EXPECT_NEAR (t.rotateAngleDeg, 15.0, 1e-9);
    // each corner turned by 15 degrees about the centre on the screen
    const auto s0 = at (before[0].beat, before[0].pitch);
    const auto n0 = nodeAt (0, 0);
    // The angle is measured in pixels because a beat and a semitone have different sizes on the
    // screen; in mesh units the turn would not keep its shape. The corner checked is the one
    // opposite the grabbed corner.
    const double r0 = std::atan2 (s0.y - centre.y, s0.x - centre.x), r1 = std::atan2 (n0.y - centre.y, n0.x - centre.x);
    EXPECT_NEAR ((r1 - r0) * 180.0 / 3.14159265358979, 15.0, 0.05);
    release (centre + turned, buttons (kShift));
    EXPECT_DOUBLE_EQ (t.rotateAngleDeg, 0.0);
}

// Rotation works on screen positions, so nodes go from pitch to pixels and back. With folded rows
// that mapping is uneven, and a turn by zero shows whether the round trip returns the same values.
TEST_F (RollFreeTransformTest, RotatingByZeroMovesNothingOnFoldedRows)
{
    roll->setScaleHighlight (true, 0, 0, false);
    roll->setScaleFold (true);
    roll->refreshFoldedRows();
    startOn (makeNote (62, 1.0, 2.0));
    const auto before = mesh().nodes;
    const auto corner = nodeAt (1, 1);
    const auto ring = corner + juce::Point<float> (12.0f, -12.0f);
    press (ring);
    // Dragging to the press point still runs the drag step, with an angle of zero. The tolerance
    // below leaves room for float screen coordinates.
    dragTo (ring);
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_NEAR (mesh().nodes[i].beat, before[i].beat, 1e-4);
        EXPECT_NEAR (mesh().nodes[i].pitch, before[i].pitch, 1e-4);
    }
    release (ring);
}

TEST_F (RollFreeTransformTest, AltClicksAddAndRemoveSlices)
{
    startOn (curve (60, 1.0, 2.0, { pitchPoint (0.0, 0.0), pitchPoint (1.0, 8.0) }));  // pitches 60 to 68
    const auto bottom = at (1.5, 60.0);  // on the bottom border a quarter along
    press (bottom, buttons (kAlt));
    release (bottom, buttons (kAlt));
    ASSERT_EQ (mesh().timeSlices.size(), 1u);
    // Slices are stored as fractions of the mesh: (1.5 - 1.0) / 2.0 = 0.25 in time, and for the
    // left border below (62 - 60) / 8 = 0.25 in pitch.
    EXPECT_NEAR (mesh().timeSlices[0], 0.25, 0.02);
    const auto leftBorder = at (1.0, 62.0);
    press (leftBorder, buttons (kAlt));
    release (leftBorder, buttons (kAlt));
    ASSERT_EQ (mesh().pitchSlices.size(), 1u);
    EXPECT_NEAR (mesh().pitchSlices[0], 0.25, 0.02);
    const auto inside = at (2.3, 65.2);  // more than 16 px from every border
    press (inside, buttons (kAlt));
    release (inside, buttons (kAlt));
    // A click inside adds one slice in each direction, here at about 0.65 both ways: (2.3 - 1.0) /
    // 2.0 and (65.2 - 60) / 8.
    EXPECT_EQ (mesh().timeSlices.size(), 2u);
    EXPECT_EQ (mesh().pitchSlices.size(), 2u);
    // on an interior line: removed
    const auto line = at (1.0 + 2.0 * mesh().timeSlices[0], 61.0);
    press (line, buttons (kAlt));
    release (line, buttons (kAlt));
    EXPECT_EQ (mesh().timeSlices.size(), 1u);
    // right-click on an interior node removes both slices through it
    const auto node = nodeAt (1, 1);
    press (node, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    release (node, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (mesh().timeSlices.empty());
    EXPECT_EQ (mesh().pitchSlices.size(), 1u);
    // Five clicks make five steps: bottom border, left border, inside, line and node. The inside
    // click and the node click each change two slices but count once.
    EXPECT_EQ (mesh().undoSteps.size(), 5u);
}

TEST_F (RollFreeTransformTest, MeshUndoRedoTabAndAClickThatChangesNothing)
{
    const int id = startOn (makeNote (60, 1.0, 1.0));
    const auto original = cached (id);
    const auto from = nodeAt (1, 1);
    gesture (from, at (3.0, 62.0));
    // A copy, so it still holds the dragged positions after the undo and can be compared once the
    // redo has run.
    const auto moved = mesh().nodes;
    EXPECT_EQ (mesh().undoSteps.size(), 1u);
    // a click outside the mesh leaves both lists as they were
    press ({ 900.0f, 500.0f });
    release ({ 900.0f, 500.0f });
    EXPECT_EQ (mesh().undoSteps.size(), 1u);

    EXPECT_TRUE (key ('z', kCtrl, 'z'));
    EXPECT_EQ (roll->statusText, "Undo (mesh step)");
    EXPECT_DOUBLE_EQ (cached (id).len, original.len);
    // With no mesh steps left, Ctrl+Z is still consumed and does not reach the sequence's own
    // undo, which would pull the notes out from under the active mesh.
    EXPECT_TRUE (key ('z', kCtrl, 'z'));
    EXPECT_EQ (roll->statusText, "Nothing to undo in this transform  |  Esc: cancel it entirely");
    EXPECT_TRUE (key ('y', kCtrl, 'y'));
    EXPECT_EQ (mesh().nodes, moved);
    EXPECT_GT (cached (id).len, original.len);

    EXPECT_TRUE (key (juce::KeyPress::tabKey));
    EXPECT_EQ (mesh().curveMode, 1);
    EXPECT_TRUE (mesh().redoSteps.empty());
    // Switching the curve mode is a mesh step of its own, so Ctrl+Z takes it from 1 back to 0.
    EXPECT_TRUE (key ('z', kCtrl, 'z'));
    EXPECT_EQ (mesh().curveMode, 0);

    // other keys are swallowed, the space bar is left to the roll
    EXPECT_TRUE (tools().freeTransformKeyPressed (juce::KeyPress ('q')));
    EXPECT_FALSE (tools().freeTransformKeyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    int toggles = 0;
    roll->onTogglePlayback = [&toggles] (double) { ++toggles; };
    EXPECT_TRUE (key (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ (toggles, 1);
    // Starting playback must not end the transform.
    EXPECT_TRUE (mesh().active);
    key (juce::KeyPress::escapeKey);
}

TEST_F (RollFreeTransformTest, EnterKeepsOneUndoStepAndEscRestoresExactly)
{
    for (const bool commit : { true, false })
    {
        seq.clear();
        // The history is emptied for each pass so that the depth checked below can be the plain
        // number 1.
        seq.clearHistory();
        auto n = curve (60, 1.0, 2.0, { pitchPoint (0.0, 0.0), pitchPoint (0.3, 1.2), pitchPoint (1.0, -0.4) });
        n.prEd = true;
        // Pressure points are stored apart from the pitch curve, so the restore has to cover them
        // as well.
        n.PressP = { { 0.2, 0.4 }, { 0.8, 0.6 } };
        const int id = startOn (n);
        const auto before = cached (id);
        gesture (nodeAt (1, 1), at (4.0, 63.0));
        gesture (nodeAt (0, 0), at (0.0, 59.0));
        EXPECT_NE (cached (id).len, before.len);
        EXPECT_TRUE (key (commit ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        EXPECT_FALSE (mesh().active);
        // Holds for both keys: the step taken at the start also stays in the history after Esc.
        EXPECT_EQ (seq.getUndoDepth(), 1);
        EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { id }));
        const auto after = cached (id);
        if (commit)
        {
            EXPECT_NE (after.len, before.len);
            seq.undo();
            // undo changes the sequence, while cached reads the roll's copy, which has to be
            // refreshed first. After Esc the test reads that copy directly.
            roll->refreshNoteCache();
        }
        const auto restored = cached (id);
        // Exact comparison is intended: the old values must come back as they were, not be
        // computed back through the mesh with rounding.
        EXPECT_EQ (restored.start, before.start);
        EXPECT_EQ (restored.len, before.len);
        EXPECT_EQ (restored.nn, before.nn);
        ASSERT_EQ (restored.PP.size(), before.PP.size());
        for (size_t i = 0; i < before.PP.size(); ++i)
        {
            EXPECT_EQ (restored.PP[i].t, before.PP[i].t);
            EXPECT_EQ (restored.PP[i].p, before.PP[i].p);
        }
        EXPECT_EQ (restored.PressP[0].t, before.PressP[0].t);
    }
}

TEST_F (RollFreeTransformTest, ANoteDeletedMeanwhileIsSkipped)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (62, 1.0, 1.0));
    roll->selectedNoteIds = { a, b };
    tools().startFreeTransform();
    // Removes the note from the sequence behind the active mesh's back. Neither the drag nor the
    // cancel may bring it back, and the other note must still follow and be restored.
    seq.removeNoteById (a);
    gesture (nodeAt (1, 1), at (3.0, 63.0));
    key (juce::KeyPress::escapeKey);
    roll->refreshNoteCache();
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (roll->findCachedNote (a), nullptr);
    EXPECT_DOUBLE_EQ (cached (b).len, 1.0);
}

TEST_F (RollFreeTransformTest, PointsModeMovesOnlyTheSelectedPoints)
{
    const int id = add (curve (60, 0.0, 2.0, { pitchPoint (0.0, 0.0), pitchPoint (0.5, 1.0), pitchPoint (1.0, 0.0) }));
    roll->tool = kToolPoint;
    roll->selectedPoints = { { id, 1 } };
    tools().startFreeTransform();
    ASSERT_TRUE (mesh().active);
    const auto from = nodeAt (1, 1);
    // The selected point starts at beat 1.0 and pitch 61, in the middle of its small mesh, so it
    // rises by less than the corner does. The check against 61.3 is a loose lower bound.
    gesture (from, { from.x, from.y - 3.0f * roll->getRowHeight() });
    const auto n = cached (id);
    EXPECT_GT (n.nn + n.PP[1].p, 61.3);
    EXPECT_NEAR (n.nn + n.PP[0].p, 60.0, 1e-9);
    EXPECT_NEAR (n.start, 0.0, 1e-9);
    EXPECT_NEAR (n.len, 2.0, 1e-9);
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 1 } }));
    key (juce::KeyPress::returnKey);
}

struct OverlayScale
{
    int percent;
};

// WithParamInterface is mixed in because the base fixture is not itself a parameterised test.
class RollFreeTransformOverlayTest : public RollWarpToolsTest, public ::testing::WithParamInterface<OverlayScale>
{
protected:
    void SetUp() override
    {
        // The settings object is shared by the whole test program, so the old scale is saved here
        // and put back in TearDown. The new one is set before the base SetUp, so the fixture is
        // set up under it.
        savedScale = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = GetParam().percent;
        RollWarpToolsTest::SetUp();
    }
    void TearDown() override
    {
        RollWarpToolsTest::TearDown();
        AppSettings::getInstance().uiScale = savedScale;
    }
    int savedScale = 100;
};

TEST_P (RollFreeTransformOverlayTest, ToolbarKeepsItsSizeAndClicksLandWhereItWasDrawn)
{
    const int id = startOn (makeNote (60, 1.0, 2.0));
    // Painting comes before the toolbar rectangles are read, so the checks and clicks below use
    // the positions of this drawing.
    const auto image = paintOverlay();
    const auto& t = mesh().tool;
    EXPECT_FLOAT_EQ (t.toolbarRect.w, 451.0f);
    EXPECT_FLOAT_EQ (t.toolbarRect.h, 36.0f);
    const auto grid = roll->getRollContentArea();
    EXPECT_GE (t.toolbarRect.x, grid.getX() + 6.0f);
    EXPECT_LE (t.toolbarRect.x + 451.0f, grid.getRight());
    // The offsets add up to 255 for APPLY. CANCEL is checked from the other end: 451 - 8 - 92 puts
    // its left edge at 351.
    EXPECT_FLOAT_EQ (t.applyRect.x, t.toolbarRect.x + 8.0f + 172.0f + 64.0f + 11.0f);
    EXPECT_FLOAT_EQ (t.cancelRect.x + 92.0f + 8.0f, t.toolbarRect.x + 451.0f);

    // APPLY's fill is the accent, the Snap TIME chip (on) amber, a node ring the second accent
    const auto accent = getTheme().getAccentColour();
    const auto apply = pixelAt (image, t.applyRect.x + 6.0f, t.applyRect.y + 12.0f);
    EXPECT_NEAR (apply.getRed(), accent.getRed(), 40);
    EXPECT_NEAR (apply.getGreen(), accent.getGreen(), 40);
    EXPECT_NEAR (apply.getBlue(), accent.getBlue(), 40);
    const auto chip = pixelAt (image, t.snapTimeRect.x + 2.5f, t.snapTimeRect.y + 4.0f);
    EXPECT_GT (chip.getRed(), chip.getBlue() + 20);
    const auto corner = nodeAt (0, 0);
    // Six pixels from the node's centre lies on the ring, while the centre itself is white.
    const auto ring = pixelAt (image, corner.x + 6.0f, corner.y);
    const auto accent2 = getTheme().getAccent2Colour();
    EXPECT_NEAR (ring.getRed(), accent2.getRed(), 60);
    EXPECT_NEAR (ring.getBlue(), accent2.getBlue(), 60);
    EXPECT_EQ (pixelAt (image, corner.x, corner.y), juce::Colours::white);

    // the Snap PITCH chip flips, APPLY commits
    press ({ t.snapPitchRect.x + 15.0f, t.snapPitchRect.y + 12.0f });
    release ({ t.snapPitchRect.x + 15.0f, t.snapPitchRect.y + 12.0f });
    EXPECT_FALSE (mesh().tool.snapPitch);
    press ({ t.applyRect.x + 46.0f, t.applyRect.y + 12.0f });
    release ({ t.applyRect.x + 46.0f, t.applyRect.y + 12.0f });
    EXPECT_FALSE (mesh().active);
    // The rectangle is emptied with the commit, so no toolbar area is left for a later press to
    // hit.
    EXPECT_TRUE (mesh().tool.toolbarRect.isEmpty());
    EXPECT_NE (roll->findCachedNote (id), nullptr);
}

// The name function labels the runs Scale100 and Scale200 instead of by index. Test names must be
// unique and may hold only letters, digits and underscores, so a percent sign would not do.
INSTANTIATE_TEST_SUITE_P (Scales, RollFreeTransformOverlayTest, ::testing::Values (OverlayScale { 100 }, OverlayScale { 200 }),
                          [] (const auto& info) { return "Scale" + std::to_string (info.param.percent); });

} // namespace
} // namespace tq::test
