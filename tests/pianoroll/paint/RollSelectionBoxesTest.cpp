// The selected-notes box with its warp pill, the selected-points box, the marquee, the razor
// line and the camera path: layout rules, selection extents and pixels painted into images.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollSkinScaleFixture.h"

#include "pianoroll/paint/RollSelectionBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq::test
{
namespace
{

// ---- pure layout ---------------------------------------------------------------------------------

struct PillCase
{
    // Names the row in a failure message through SCOPED_TRACE.
    const char* what;
    // The selection box's left, top and bottom edges in pixels; its right edge plays no part in
    // the placement.
    float x1, yTop, yBottom;
    // True when the repeat span handle is shown, which lifts a pill above the box by another 14
    // px.
    bool repeatSpan;
    juce::Rectangle<float> expected;
};

// The pill goes above the box if it fits there, else below it, else nowhere, which an empty
// rectangle reports.
TEST (RollWarpPill, PlacementAboveBelowOrNowhere)
{
    // Left, right, top and bottom of the note area. The pill is 24 px high with a 16 px gap to the
    // box, so a box top of 300 gives 300 - 16 - 24 = 260. Sideways it keeps 4 px from both edges:
    // 46 + 4 = 50 and 1000 - 4 - 100 = 896. A box top of 100 would put it at 60, above the canvas
    // top of 88, so it moves to 120 + 16 = 136. Under a box ending at 540 it is held at 534, 2 px
    // clear of the bottom.
    const BoxCanvas c { 46.0f, 1000.0f, 88.0f, 560.0f };
    const float w = 100.0f;
    const PillCase cases[] = {
        { "above the box", 300.0f, 300.0f, 320.0f, false, { 300.0f, 260.0f, w, 24.0f } },
        { "higher with the repeat span", 300.0f, 300.0f, 320.0f, true, { 300.0f, 246.0f, w, 24.0f } },
        { "clamped right of the keys", 10.0f, 300.0f, 320.0f, false, { 50.0f, 260.0f, w, 24.0f } },
        { "clamped left of the right edge", 990.0f, 300.0f, 320.0f, false, { 896.0f, 260.0f, w, 24.0f } },
        { "below a box at the top", 300.0f, 100.0f, 120.0f, false, { 300.0f, 136.0f, w, 24.0f } },
        { "below, kept above the bottom", 300.0f, 100.0f, 540.0f, false, { 300.0f, 534.0f, w, 24.0f } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        EXPECT_EQ (placeWarpPill (c, k.x1, k.yTop, k.yBottom, w, k.repeatSpan), k.expected);
    }

    // A canvas too short for the pill above and below.
    const BoxCanvas flat { 46.0f, 1000.0f, 88.0f, 100.0f };
    // The canvas is 12 px high, half the pill's height.
    EXPECT_TRUE (placeWarpPill (flat, 300.0f, 90.0f, 95.0f, w, false).isEmpty());
    // A coordinate that is not a number also yields no pill, rather than a rectangle with an
    // undefined position.
    EXPECT_TRUE (placeWarpPill (c, std::nanf (""), 300.0f, 320.0f, w, false).isEmpty());
}

// The arguments are the box edge where the pattern starts, then the visible range; each result is
// a dash's start and length. Dashes are 5 px on and 5 px off.
TEST (RollWarpPill, DashesKeepTheirPhaseFromTheBoxEdge)
{
    using Runs = std::vector<std::pair<float, float>>;
    // The third dash would run from 120 to 125 and is cut at the end of the range, 122.
    EXPECT_EQ (dashedEdgeRuns (100.0f, 100.0f, 122.0f), (Runs { { 100.0f, 5.0f }, { 110.0f, 5.0f }, { 120.0f, 2.0f } }));
    // Clipped at the canvas: the dash that started left of it is cut, the phase is the box's.
    EXPECT_EQ (dashedEdgeRuns (100.0f, 113.0f, 127.0f), (Runs { { 113.0f, 2.0f }, { 120.0f, 5.0f } }));
    // The range starts before the box edge: the first dash begins at 100 and is cut at 104.
    EXPECT_EQ (dashedEdgeRuns (100.0f, 96.0f, 104.0f), (Runs { { 100.0f, 4.0f } }));  // 96 lies in a gap
    // An empty range and one with an end that is not a number both give no dashes.
    EXPECT_TRUE (dashedEdgeRuns (0.0f, 10.0f, 10.0f).empty());
    EXPECT_TRUE (dashedEdgeRuns (0.0f, 0.0f, std::nanf ("")).empty());
}

// ---- selection extents ---------------------------------------------------------------------------

class RollSelectionExtentTest : public RollTest
{
};

// The extent covers what a note sounds, so its fine pitch and its curve widen the pitch range
// along with its key.
TEST_F (RollSelectionExtentTest, NoteBoundsIncludeFinePitchAndCurves)
{
    EXPECT_EQ (roll->getSelectionBounds().endBeat, 0.0);  // nothing selected

    const int a = seq.addNote (60, 2.0, 1.0);
    const int b = seq.addNote (64, 5.0, 2.0);
    // Longer and higher than the selected notes, so it would change both the start and the top if
    // it were counted.
    seq.addNote (90, 0.0, 20.0);  // not selected
    {
        // The note is copied, changed and written back through replaceNote; the cache shows the
        // change after the refresh below.
        NoteData n = *seq.findNote (b);
        n.mp = 0.25;
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 3.0 } };
        seq.replaceNote (n.id, n);
    }
    roll->refreshNoteCache();
    roll->selectedNoteIds = { a, b };
    const auto e = roll->getSelectionBounds();
    EXPECT_DOUBLE_EQ (e.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (e.endBeat, 7.0);
    // The lower limit comes from note a, as the curved note goes no lower than 64.25.
    EXPECT_DOUBLE_EQ (e.lowPitch, 60.0);
    EXPECT_NEAR (e.highPitch, 67.25, 1.0e-9);  // 64.25 plus the curve's top of 3 semitones
}

// A curved note's reach is kept with its curve: moved, the note's extent moves with it; with a new
// curve or an LFO region on it, the extent takes the new reach.
TEST_F (RollSelectionExtentTest, CurveReachFollowsTheMoveAndEachNewCurve)
{
    const int a = seq.addNote (60, 2.0, 1.0);
    {
        NoteData n = *seq.findNote (a);
        // The middle point is the highest and the last one the lowest, so the reach cannot be read
        // from the first or last point alone: 60 - 1 = 59 and 60 + 2 = 62.
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 2.0 }, PitchPoint { 1.0, -1.0 } };
        seq.replaceNote (a, n);
    }
    roll->refreshNoteCache();
    roll->selectedNoteIds = { a };
    auto e = roll->getSelectionBounds();
    EXPECT_NEAR (e.lowPitch, 59.0, 1.0e-9);
    EXPECT_NEAR (e.highPitch, 62.0, 1.0e-9);

    // Only pitch and start change here, not the curve. The same reach of -1 to +2 now applies to
    // 65.
    seq.setNotePitchAndStartById (a, 65, 4.0);
    roll->refreshNoteCache();
    e = roll->getSelectionBounds();
    EXPECT_DOUBLE_EQ (e.startBeat, 4.0);
    EXPECT_NEAR (e.lowPitch, 64.0, 1.0e-9);
    EXPECT_NEAR (e.highPitch, 67.0, 1.0e-9);

    {
        NoteData n = *seq.findNote (a);
        // The new curve never dips below the note, so the lower limit rises from 64 to 65; a reach
        // left over from the old curve would show here.
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 4.0 } };
        seq.replaceNote (a, n);
    }
    roll->refreshNoteCache();
    e = roll->getSelectionBounds();
    EXPECT_NEAR (e.lowPitch, 65.0, 1.0e-9);
    EXPECT_NEAR (e.highPitch, 69.0, 1.0e-9);

    {
        NoteData n = *seq.findNote (a);
        NoteLfo lfo;
        lfo.t0 = 0.2;
        lfo.t1 = 0.8;
        // The region holds -3 throughout, from 0.2 to 0.8 of the note, which takes the lower limit
        // to 65 - 3 = 62.
        lfo.GP = { CCPoint { 0.2, -3.0 }, CCPoint { 0.8, -3.0 } };
        n.LFO.push_back (lfo);
        seq.replaceNote (a, n);
    }
    roll->refreshNoteCache();
    e = roll->getSelectionBounds();
    EXPECT_NEAR (e.lowPitch, 62.0, 1.0e-9);  // the region's -3 semitones
}

// Every paint asks for the extent, which is kept between edits: a drag of the selection with the
// Select tool, its release, a change of the selection, an edit, its undo and notes changed in
// place each give the extent of the notes as they are then.
TEST_F (RollSelectionExtentTest, TheKeptExtentFollowsEachDragStepEditAndSelection)
{
    const int a = seq.addNote (60, 2.0, 1.0);
    const int b = seq.addNote (64, 5.0, 2.0);
    // Left out of the selection until later, so that adding it changes the extent.
    const int c = seq.addNote (70, 9.0, 1.0);
    roll->refreshNoteCache();
    roll->scrollRows = 50.0f;  // notes 52 .. 77 in view
    roll->viewStartBeat = 0.0f;
    roll->setTool (kToolSelect);
    roll->selectedNoteIds = { a, b };
    // Works out the extent afresh from the cached notes, as the reference for the kept one. Plain
    // pitches are enough because none of these notes has a curve, and the huge starting values
    // give way to the first selected note.
    const auto expected = [this] {
        SelectionExtent e { 1.0e9, -1.0e9, 1.0e9, -1.0e9 };
        for (const auto& n : roll->noteCache)
            if (roll->selectedNoteIds.count (n.id) > 0)
                e = { std::min (e.startBeat, n.start), std::max (e.endBeat, n.getEnd()), std::min (e.lowPitch, n.getExactPitch()),
                      std::max (e.highPitch, n.getExactPitch()) };
        return e;
    };
    const auto expectCurrent = [&] (const char* after) {
        SCOPED_TRACE (after);
        const auto want = expected();
        // Asked twice: the first call after a change may have to work the extent out, and the
        // second may answer with the kept one. Both must be current.
        for (int ask = 0; ask < 2; ++ask)
        {
            const auto e = roll->getSelectionBounds();
            EXPECT_DOUBLE_EQ (e.startBeat, want.startBeat);
            EXPECT_DOUBLE_EQ (e.endBeat, want.endBeat);
            EXPECT_DOUBLE_EQ (e.lowPitch, want.lowPitch);
            EXPECT_DOUBLE_EQ (e.highPitch, want.highPitch);
        }
    };
    expectCurrent ("the selection made");

    MouseGestures mouse (*roll);
    // A point in the middle of the cached note, optionally shifted by beats and rows; the half row
    // added to pitchToY moves from the row's top to its centre.
    const auto on = [this] (int id, double beats, double rows) {
        const auto n = cached (id);
        return juce::Point<float> (roll->beatToX (n.start + 0.5 * n.len + beats),
                                   roll->pitchToY (n.getExactPitch() + rows) + 0.5f * roll->getRowHeight());
    };
    const auto press = on (a, 0.0, 0.0);
    mouse.down (press);
    // Steps are measured from the press and not from the previous step. Rows are negated below
    // because a higher pitch has a smaller y.
    for (const auto& [beats, rows] : { std::pair { 1.0, 0.0 }, std::pair { 2.0, 2.0 }, std::pair { 1.0, -3.0 } })
    {
        mouse.dragTo (press + juce::Point<float> (static_cast<float> (beats) * roll->getPixelsPerBeat(),
                                                  -static_cast<float> (rows) * roll->getRowHeight()));
        expectCurrent ("a drag step");
    }
    // Without this the steps above would pass even if the gesture had moved nothing.
    EXPECT_NE (cached (a).start, 2.0) << "the drag moved the selection";
    // The reference reads the cache after the release too, so the check holds wherever the gesture
    // leaves the notes.
    mouse.up (press);
    expectCurrent ("the release");

    roll->selectedNoteIds.insert (c);
    expectCurrent ("a note more selected");
    roll->selectedNoteIds = { c };
    expectCurrent ("another selection of as many notes");

    seq.setNotePitchAndStartById (c, 40, 12.0);
    roll->refreshNoteCache();
    expectCurrent ("an edit");
    // Undo changes the sequence, so the cache needs its own refresh before the extents are
    // compared.
    seq.undo();
    roll->refreshNoteCache();
    expectCurrent ("its undo");

    // Writes to the cached note directly, with neither a sequence edit nor a refresh, so the kept
    // extent has to notice the change through the cache's edit().
    roll->noteCache.edit()[static_cast<size_t> (roll->noteCache.position (c))].start = 3.0;
    expectCurrent ("a note changed in place");
}

// Point positions are fractions of the note's length: 4 + 0.25 * 2 = 4.5 and 4 + 0.75 * 2 = 5.5.
TEST_F (RollSelectionExtentTest, PointBoxSpansTheSelectedPointsOnly)
{
    const int id = seq.addNote (60, 4.0, 2.0);
    {
        NoteData n = *seq.findNote (id);
        n.mp = 0.5;  // not part of a point's pitch
        // The middle point stays unselected; counted, its 7 semitones would raise the top from 61
        // to 67.
        n.PP = { PitchPoint { 0.25, -2.0 }, PitchPoint { 0.5, 7.0 }, PitchPoint { 0.75, 1.0 } };
        seq.replaceNote (n.id, n);
    }
    roll->refreshNoteCache();
    // The last two entries name a point the note does not have and a note that does not exist;
    // both are skipped.
    roll->selectedPoints = { { id, 0 }, { id, 2 }, { id, 9 }, { 999, 0 } };
    const auto e = roll->getSelectedPointsBox();
    EXPECT_DOUBLE_EQ (e.startBeat, 4.5);
    EXPECT_DOUBLE_EQ (e.endBeat, 5.5);
    EXPECT_DOUBLE_EQ (e.lowPitch, 58.0);
    EXPECT_DOUBLE_EQ (e.highPitch, 61.0);
}

// The steps build on each other: each one changes a single condition and keeps the state left by
// those before it.
TEST_F (RollSelectionExtentTest, RepeatSpanNeedsASelectionTheRightToolAndNoOtherGesture)
{
    const int id = seq.addNote (60, 0.0, 1.0);
    roll->refreshNoteCache();
    roll->tool = kToolSelect;
    EXPECT_FALSE (roll->canShowRepeatSpan());
    roll->selectedNoteIds = { id };
    EXPECT_TRUE (roll->canShowRepeatSpan());
    roll->tool = kToolPencil;
    EXPECT_FALSE (roll->canShowRepeatSpan());
    // The Pencil shows the handle only once the selection came from its own box.
    roll->boxes.pencilSelectionBox = true;
    EXPECT_TRUE (roll->canShowRepeatSpan());
    roll->noteDragging = true;
    EXPECT_FALSE (roll->canShowRepeatSpan());
    // A running drag of the handle itself outranks noteDragging, which is still set, so the handle
    // does not vanish while it is being pulled.
    roll->boxes.repeatSpanDragActive = true;
    EXPECT_TRUE (roll->canShowRepeatSpan());
    // An active marquee hides the handle even during that drag.
    roll->boxes.marquee.active = true;
    EXPECT_FALSE (roll->canShowRepeatSpan());
    roll->boxes.marquee.active = false;
    // The marquee is off again, which alone would allow the handle, so the false below comes from
    // the free transform.
    roll->status.freeTransformActive = [] { return true; };
    EXPECT_FALSE (roll->canShowRepeatSpan());
}

// ---- painted -------------------------------------------------------------------------------------

class RollSelectionBoxPaintTest : public RollSkinScaleTest
{
protected:
    // The base set-up comes first because it makes the roll used here. The hint setting is reset
    // because a dismissed hint has no pill, and one test leaves it dismissed.
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        AppSettings::getInstance().warpHintDismissed = false;
        roll->scrollRows = 40.0f;
    }

    // Runs the given drawing code on a transparent image of the roll's size, at least 1 x 1
    // because the degenerate test shrinks the roll to 0 x 0.
    template <typename Draw>
    juce::Image paintWith (Draw draw)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    // Works out a row's top edge from the header, scroll offset and row height, as a reference
    // separate from the roll's own pitchToY.
    float rowTop (double pitch) const
    {
        return static_cast<float> (roll->headerHeight)
               + static_cast<float> (roll->pitchToRow (pitch) - roll->scrollRows) * roll->getRowHeight();
    }

    // Requires full opacity too, so a partly covered edge pixel does not pass for a handle's
    // inside.
    static bool isWhite (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() == 255 && c.getGreen() == 255 && c.getBlue() == 255; }
};

TEST_P (RollSelectionBoxPaintTest, NoteBoxHandlesAndWarpPillAtTwoZooms)
{
    const int id = seq.addNote (80, 4.0, 2.0);
    roll->refreshNoteCache();
    roll->selectedNoteIds = { id };
    roll->tool = kToolSelect;
    // Handles, dashes and pill are sized in pixels and must not stretch with the horizontal zoom;
    // only the box's x positions follow it.
    for (const float zoom : { 2.0f, 6.0f })
    {
        SCOPED_TRACE (zoom);
        roll->zoomX = zoom;
        const auto image = paintWith ([this] (juce::Graphics& g) { roll->drawSelectionBoundingBox (g); });
        const float rh = roll->getRowHeight();
        const float x1 = roll->beatToX (4.0), x2 = roll->beatToX (6.0);
        // The box is inset from the note's row by 15 percent of its height at top and bottom.
        const float yTop = rowTop (80.0) + 0.15f * rh, yBottom = rowTop (80.0) + 0.85f * rh;

        // Handles: white squares centred on the corners and edge middles, amber rims.
        for (const auto p : { juce::Point<float> (x1, yTop), juce::Point<float> (x2, yBottom),
                              juce::Point<float> ((x1 + x2) / 2.0f, yTop) })
        {
            EXPECT_TRUE (isWhite (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y))));
            // 4 px left of the centre lies on the handle's rim, where amber shows as high red with
            // reduced blue.
            const auto rim = image.getPixelAt (static_cast<int> (p.x - 4.0f), static_cast<int> (p.y));
            EXPECT_GT (rim.getRed(), 200);
            EXPECT_LT (rim.getBlue(), 200);
        }
        // The top edge is dashed blue from the box's left edge: on at +12, off at +17.
        const int edgeY = static_cast<int> (yTop);
        // With 5 px on and 5 px off, +12 falls in the second dash (10 to 15) and +17 in the gap
        // after it (15 to 20).
        const auto on = image.getPixelAt (static_cast<int> (x1) + 12, edgeY);
        EXPECT_EQ (on.getAlpha(), 0xCC);
        EXPECT_NEAR (on.getBlue(), 0xFF, 2);
        EXPECT_EQ (image.getPixelAt (static_cast<int> (x1) + 17, edgeY).getAlpha(), 0);

        // The pill sits 16 px above the box, its close button at the pill's right end.
        const auto& pill = roll->boxes.warpHintRect;
        ASSERT_FALSE (pill.isEmpty());
        EXPECT_FLOAT_EQ (pill.getX(), x1);
        EXPECT_FLOAT_EQ (pill.getY(), yTop - 24.0f - 16.0f - 14.0f);  // the repeat span handle applies
        const auto& close = roll->boxes.warpHintCloseRect;
        EXPECT_NEAR (close.getRight(), pill.getRight(), 1.0e-3);
        EXPECT_EQ (close.getY(), pill.getY());
        EXPECT_EQ (close.getWidth(), 24.0f);
        EXPECT_EQ (close.getHeight(), 24.0f);
        // 3 px in from the left end at mid height.
        const auto fill = image.getPixelAt (static_cast<int> (pill.getX() + 3.0f), static_cast<int> (pill.getCentreY()));
        EXPECT_EQ (fill.getAlpha(), 0xEA);
    }

    // The paints above left both rectangles filled, so finding them empty shows that a paint
    // without the pill clears them.
    AppSettings::getInstance().warpHintDismissed = true;
    paintWith ([this] (juce::Graphics& g) { roll->drawSelectionBoundingBox (g); });
    EXPECT_TRUE (roll->boxes.warpHintRect.isEmpty());
    EXPECT_TRUE (roll->boxes.warpHintCloseRect.isEmpty());
}

TEST_P (RollSelectionBoxPaintTest, WarpPillMovesBelowAtTheTopAndVanishesWhenItFitsNowhere)
{
    const int id = seq.addNote (80, 4.0, 2.0);
    roll->refreshNoteCache();
    roll->selectedNoteIds = { id };
    roll->tool = kToolStamp;  // no repeat span with the Stamp tool
    // Puts the note's row half a row below the top of the grid, too close to it for the pill to
    // fit above.
    roll->scrollRows = static_cast<float> (roll->pitchToRow (80.0)) - 0.5f;
    paintWith ([this] (juce::Graphics& g) { roll->drawSelectionBoundingBox (g); });
    const float yBottom = rowTop (80.0) + 0.85f * roll->getRowHeight();
    ASSERT_FALSE (roll->boxes.warpHintRect.isEmpty());
    EXPECT_FLOAT_EQ (roll->boxes.warpHintRect.getY(), yBottom + 16.0f);

    // A canvas only a little taller than the note's row holds the pill nowhere.
    roll->setSize (roll->getWidth(), roll->headerHeight + roll->expressionStripHeight + 20);
    roll->scrollRows = static_cast<float> (roll->pitchToRow (80.0)) - 0.2f;
    paintWith ([this] (juce::Graphics& g) { roll->drawSelectionBoundingBox (g); });
    EXPECT_TRUE (roll->boxes.warpHintRect.isEmpty());
    EXPECT_TRUE (roll->boxes.warpHintCloseRect.isEmpty());
}

TEST_P (RollSelectionBoxPaintTest, NoteBoxOnlyForItsToolsAndWithoutMarqueeOrTransform)
{
    const int id = seq.addNote (80, 4.0, 2.0);
    roll->refreshNoteCache();
    roll->selectedNoteIds = { id };
    // Takes the white handle at the box's top left corner as the sign that the box was painted.
    const auto drawsBox = [this]
    {
        const auto image = paintWith ([this] (juce::Graphics& g) { roll->drawSelectionBoundingBox (g); });
        return isWhite (image.getPixelAt (juce::roundToInt (roll->beatToX (4.0)),
                                          juce::roundToInt (rowTop (80.0) + 0.15f * roll->getRowHeight())));
    };
    struct Case { PianoRollTool tool; bool pencilBox; bool expected; };
    // The flag set by the Pencil's own box counts for the Pencil alone: Cut stays without a box
    // although the flag is true.
    for (const auto& c : { Case { kToolSelect, false, true }, Case { kToolStamp, false, true },
                           Case { kToolPencil, false, false }, Case { kToolPencil, true, true },
                           Case { kToolCut, true, false }, Case { kToolPerform, false, false } })
    {
        SCOPED_TRACE (c.tool);
        roll->tool = c.tool;
        roll->boxes.pencilSelectionBox = c.pencilBox;
        EXPECT_EQ (drawsBox(), c.expected);
    }
    roll->tool = kToolSelect;
    // The marquee hides the box for a tool that normally shows it, and the pill's rectangle is
    // cleared with it.
    roll->boxes.marquee.active = true;
    EXPECT_FALSE (drawsBox());
    EXPECT_TRUE (roll->boxes.warpHintRect.isEmpty());
    roll->boxes.marquee.active = false;
    roll->status.freeTransformActive = [] { return true; };
    EXPECT_FALSE (drawsBox());
}

// Two points at one place span no width or height, so the box falls back to a minimum size around
// them.
TEST_P (RollSelectionBoxPaintTest, PointBoxOfCoincidentPointsIsEighteenPixelsWithACentreMark)
{
    const int id = seq.addNote (70, 8.0, 4.0);
    {
        NoteData n = *seq.findNote (id);
        n.PP = { PitchPoint { 0.5, 2.0 }, PitchPoint { 0.5, 2.0 } };
        seq.replaceNote (n.id, n);
    }
    roll->refreshNoteCache();
    roll->selectedPoints = { { id, 0 }, { id, 1 } };
    roll->tool = kToolPoint;
    const auto image = paintWith ([this] (juce::Graphics& g) { roll->drawPointSelectionBoundingBox (g); });
    // Both points lie halfway through a note of 4 beats starting at 8, so at beat 10, and 2
    // semitones above 70. The box is centred on the middle of row 72, not on its top edge.
    const float cx = roll->beatToX (10.0);
    const float cy = rowTop (72.0) + roll->getRowHeight() / 2.0f;
    // Handles at +-9 px (half the dot size and 4), the amber dot at the centre.
    for (const auto p : { juce::Point<float> (cx - 9.0f, cy - 9.0f), juce::Point<float> (cx + 9.0f, cy + 9.0f) })
        EXPECT_TRUE (isWhite (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y))));
    const auto dot = image.getPixelAt (static_cast<int> (cx), static_cast<int> (cy));
    EXPECT_GT (dot.getRed(), 200);
    EXPECT_GT (dot.getGreen(), 150);
    EXPECT_LT (dot.getBlue(), 120);
    // 16 px out is beyond the box's edge at 9 px and the handle around it.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (cx + 16.0f), juce::roundToInt (cy)).getAlpha(), 0);

    // The Pencil tool shows the labels instead, unless the points came from a box.
    roll->tool = kToolPencil;
    auto none = paintWith ([this] (juce::Graphics& g) { roll->drawPointSelectionBoundingBox (g); });
    EXPECT_EQ (none.getPixelAt (static_cast<int> (cx), static_cast<int> (cy)).getAlpha(), 0);
    // The same tool and points as just before; this flag alone brings the box back.
    roll->pointBoxRequested = true;
    none = paintWith ([this] (juce::Graphics& g) { roll->drawPointSelectionBoundingBox (g); });
    EXPECT_NE (none.getPixelAt (static_cast<int> (cx), static_cast<int> (cy)).getAlpha(), 0);
    // Selected notes with the Pencil's note box take precedence.
    roll->selectedNoteIds = { id };
    roll->boxes.pencilSelectionBox = true;
    none = paintWith ([this] (juce::Graphics& g) { roll->drawPointSelectionBoundingBox (g); });
    EXPECT_EQ (none.getPixelAt (static_cast<int> (cx), static_cast<int> (cy)).getAlpha(), 0);
}

TEST_P (RollSelectionBoxPaintTest, MarqueeAndRazorColours)
{
    struct Case { bool right; juce::uint32 fill; };
    for (const auto& c : { Case { false, 0x2052A0FFu }, Case { true, 0x21FBBF24u } })
    {
        // The drag runs up and to the left, with its end above and left of its start, so the
        // corners have to be put in order before filling.
        roll->boxes.marquee = { true, 400.0f, 300.0f, 200.0f, 200.0f, c.right };
        const auto image = paintWith ([this] (juce::Graphics& g) { roll->drawHighlightRect (g); });
        const auto inside = image.getPixelAt (300, 250);
        const juce::Colour want (c.fill);
        EXPECT_EQ (inside.getAlpha(), want.getAlpha());
        // At an alpha of about 32 a stored premultiplied colour has steps of roughly 255 / 32 = 8,
        // hence the tolerance.
        EXPECT_NEAR (inside.getRed(), want.getRed(), 8);
        EXPECT_NEAR (inside.getBlue(), want.getBlue(), 8);
        const auto edge = image.getPixelAt (300, 200);
        EXPECT_GT (edge.getAlpha(), 0x60);  // the outline: the fill colour at alpha 0xAA or 0xAB
        // 10 px right of the marquee's right edge at 400.
        EXPECT_EQ (image.getPixelAt (410, 250).getAlpha(), 0);
    }
    roll->boxes.marquee.active = false;
    EXPECT_EQ (paintWith ([this] (juce::Graphics& g) { roll->drawHighlightRect (g); }).getPixelAt (300, 250).getAlpha(), 0);

    roll->cutDragActive = true;
    roll->boxes.cut = { 100.0f, 200.5f, 300.0f, 200.5f };
    auto image = paintWith ([this] (juce::Graphics& g) { roll->drawRazorLine (g); });
    // The line lies on the centre of pixel row 200, so it fills that row alone; x = 102 is within
    // the first dash, 100 to 106.
    const auto dash = image.getPixelAt (102, 200);
    EXPECT_EQ (dash.getAlpha(), 0x73);
    EXPECT_NEAR (dash.getRed(), 0xFF, 2);
    EXPECT_NEAR (dash.getGreen(), 0x33, 4);
    EXPECT_EQ (image.getPixelAt (108, 200).getAlpha(), 0);  // the 4 px gap after 6 px on

    // A 2.5 px line is taken as no cut yet, although cutDragActive is still set.
    roll->boxes.cut = { 100.0f, 200.5f, 102.5f, 200.5f };  // shorter than 3 px
    image = paintWith ([this] (juce::Graphics& g) { roll->drawRazorLine (g); });
    EXPECT_EQ (image.getPixelAt (101, 200).getAlpha(), 0);
}

TEST_P (RollSelectionBoxPaintTest, CameraPathCurveDotsAndLabels)
{
    // A camera point's second value counts rows upwards from the centre of the content area, not a
    // pitch.
    const auto pointAt = [this] (double beat, double offset)
    {
        const float cy = roll->getRollContentArea().getCentreY();
        return juce::Point<float> (roll->beatToX (beat), cy - roll->getRowHeight() * static_cast<float> (offset));
    };

    // A path of one point has a dot but no line, so 30 px beside it the image stays blank.
    roll->camera.path = { PitchPoint { 4.0, 2.0 } };
    roll->tool = kToolCamera;
    auto image = paintWith ([this] (juce::Graphics& g) { roll->drawCameraPath (g); });
    const auto single = pointAt (4.0, 2.0);
    const auto dot = image.getPixelAt (juce::roundToInt (single.x), juce::roundToInt (single.y));
    EXPECT_GT (dot.getAlpha(), 200);
    EXPECT_NEAR (dot.getRed(), 179, 12);
    EXPECT_NEAR (dot.getBlue(), 255, 12);
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (single.x + 30.0f), juce::roundToInt (single.y)).getAlpha(), 0);

    // Two points joined by a straight line; the selected one amber with a halo.
    roll->camera.path.push_back (PitchPoint { 12.0, 2.0 });
    roll->boxes.selectedCameraPoint = 1;
    image = paintWith ([this] (juce::Graphics& g) { roll->drawCameraPath (g); });
    const auto mid = pointAt (8.0, 2.0);
    EXPECT_GT (image.getPixelAt (juce::roundToInt (mid.x), juce::roundToInt (mid.y)).getAlpha(), 200);
    const auto picked = pointAt (12.0, 2.0);
    const auto amber = image.getPixelAt (juce::roundToInt (picked.x), juce::roundToInt (picked.y));
    EXPECT_GT (amber.getRed(), 230);
    EXPECT_LT (amber.getBlue(), 80);

    // With the Point tool a point's handle is a line to an amber diamond.
    roll->tool = kToolPoint;
    // The handle is stored relative to its point: 4 + 2 = 6 beats and 2 - 3 = -1 rows, the place
    // probed below.
    roll->camera.path[0].hox = 2.0;
    roll->camera.path[0].hoy = -3.0;
    image = paintWith ([this] (juce::Graphics& g) { roll->drawCameraPath (g); });
    const auto handle = pointAt (6.0, -1.0);
    const auto diamond = image.getPixelAt (juce::roundToInt (handle.x), juce::roundToInt (handle.y));
    EXPECT_GT (diamond.getRed(), 200);
    EXPECT_LT (diamond.getBlue(), 120);
    // Removes the bend, so that the path passes through mid again for the dimming check.
    roll->camera.path[0].hox = roll->camera.path[0].hoy = 0.0;

    // Dimmed with another tool; nothing while playing.
    roll->tool = kToolSelect;
    roll->boxes.selectedCameraPoint = -1;
    image = paintWith ([this] (juce::Graphics& g) { roll->drawCameraPath (g); });
    // the wide stroke at 0.3 x 0.35 under the narrow one at 0.35
    EXPECT_NEAR (image.getPixelAt (juce::roundToInt (mid.x), juce::roundToInt (mid.y)).getAlpha(),
                 (1.0 - (1.0 - 0.105) * (1.0 - 0.35)) * 255.0, 10);
    // Playback hides the path whatever the tool.
    roll->playing = true;
    image = paintWith ([this] (juce::Graphics& g) { roll->drawCameraPath (g); });
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (mid.x), juce::roundToInt (mid.y)).getAlpha(), 0);
}

TEST_P (RollSelectionBoxPaintTest, DegenerateRollsDrawNothingAndStoreNothing)
{
    const int id = seq.addNote (80, 4.0, 2.0);
    roll->refreshNoteCache();
    roll->selectedNoteIds = { id };
    roll->tool = kToolSelect;
    roll->camera.path = { PitchPoint { 1.0, 0.0 }, PitchPoint { 2.0, 1.0 } };
    // First no area at all, then a roll just as wide as its keyboard, which leaves no room for
    // notes.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (roll->keyboardWidth, 300) })
    {
        roll->setSize (size.x, size.y);
        paintWith ([this] (juce::Graphics& g)
                   {
                       roll->drawSelectionBoundingBox (g);
                       roll->drawPointSelectionBoundingBox (g);
                       roll->drawCameraPath (g);
                   });
        EXPECT_TRUE (roll->boxes.warpHintRect.isEmpty());
    }
    // Back to the normal size, so that the zoom alone is extreme in the second loop.
    roll->setSize (1046, 600);
    // From beats squeezed to almost no width to coordinates in the millions of pixels. The pixels
    // are not checked, only that the painting finishes without a fatal failure.
    for (const float zoom : { 1.0e-6f, 1.0e6f })
    {
        roll->zoomX = zoom;
        EXPECT_NO_FATAL_FAILURE (paintWith ([this] (juce::Graphics& g)
                                            {
                                                roll->drawSelectionBoundingBox (g);
                                                roll->drawCameraPath (g);
                                            }));
    }
}

// Runs each TEST_P of this fixture once per combination that the base class supplies.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollSelectionBoxPaintTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
