// The EXPRESSION panel's curve hover, the colour picker's recorded boxes, the repeat span's
// range following the selection, and the LFO depth snap.

#include "RollFixture.h"

#include "files/NoteFixtures.h"

namespace tq::test
{
namespace
{

class RollHitHelpersTest : public RollTest
{
protected:
    int add (NoteData n)
    {
        const int id = seq.addNoteCopy (std::move (n));
        roll->refreshNoteCache();
        return id;
    }
};

TEST_F (RollHitHelpersTest, ExpressionCurveHoverFindsPointsWhereTheyAreDrawn)
{
    auto n = makeNote (60, 1, 4);
    n.PressP = { cc (0, 0), cc (0.5, 1), cc (1, 0) };
    const int id = add (n);
    const auto note = cached (id);
    const juce::Rectangle<float> lane (0.0f, 400.0f, 1046.0f, 110.0f);
    const float x0 = roll->beatToX (1.0), w = 4.0f * roll->getPixelsPerBeat();
    roll->expressionLaneTab = kExpressionPressure;

    EXPECT_TRUE (roll->hoverExpressionCurve (note, lane, x0, lane.getBottom() - 10.0f + 9.5f));
    EXPECT_EQ (roll->statusText, "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu");
    EXPECT_TRUE (roll->hoverExpressionCurve (note, lane, x0 + 0.5f * w, lane.getY()));
    roll->statusText.clear();
    // Between the points, on the drawn segment: a quarter of the way the value is 0.5.
    const float segmentY = lane.getBottom() - 110.0f * 0.6f / 1.1f;
    EXPECT_TRUE (roll->hoverExpressionCurve (note, lane, x0 + 0.25f * w, segmentY + 11.5f));
    EXPECT_EQ (roll->statusText, "Segment  |  Alt+Drag: Bend curve  |  Alt+Click: clear its handles  |  Click: Add point");
    EXPECT_FALSE (roll->hoverExpressionCurve (note, lane, x0 + 0.25f * w, segmentY + 12.5f));
    // Another tab reads another curve (the slide curve is empty here).
    roll->expressionLaneTab = kExpressionSlide;
    EXPECT_FALSE (roll->hoverExpressionCurve (note, lane, x0 + 0.5f * w, lane.getY()));
}

TEST_F (RollHitHelpersTest, ExpressionCurveHoverIgnoresNotesOnePixelWide)
{
    const juce::Rectangle<float> lane (0.0f, 400.0f, 1046.0f, 110.0f);
    roll->expressionLaneTab = kExpressionPressure;
    for (const auto& [pixels, claimed] : { std::pair { 0.8f, false }, std::pair { 3.0f, true } })
    {
        seq.clear();
        auto n = makeNote (60, 1, pixels / roll->getPixelsPerBeat());
        n.PressP = { cc (0, 0.5), cc (1, 0.5) };
        const int id = add (n);
        EXPECT_EQ (roll->hoverExpressionCurve (cached (id), lane, roll->beatToX (1.0), lane.getBottom() - 60.0f), claimed) << pixels;
    }
}

TEST_F (RollHitHelpersTest, FloatingPanelBoxes)
{
    auto& boxes = roll->hits.colourPicker;
    boxes.fixed = { { 100.0f, 100.0f, 200.0f, 30.0f } };
    boxes.visibleContent = { 100.0f, 130.0f, 200.0f, 100.0f };
    boxes.content = { { 110.0f, 200.0f, 50.0f, 60.0f } };  // scrolled half out of view
    struct Case { float x, y; bool expected; };
    const Case cases[] = {
        { 150.0f, 110.0f, true }, { 300.0f, 110.0f, false },  // right edge excluded
        { 120.0f, 220.0f, true }, { 120.0f, 240.0f, false },  // content clipped to the visible box
        { 200.0f, 150.0f, false },                             // visible box but no control
    };
    for (const bool open : { false, true })
    {
        roll->colourPickerOpen = open;
        for (const auto& c : cases)
            EXPECT_EQ (roll->isOverFloatingPanel (c.x, c.y), open && c.expected) << c.x << ", " << c.y << " open " << open;
    }
}

TEST_F (RollHitHelpersTest, RepeatSpanRangeFollowsTheSelection)
{
    const int a = add (makeNote (60, 2, 2));
    const int b = add (makeNote (62, 5, 1));
    auto& range = roll->hits.repeatSpan;

    roll->selectedNoteIds = { a, b };
    roll->trackRepeatSpanRange();
    EXPECT_EQ (range.start, 2.0);
    EXPECT_EQ (range.end, 6.0);

    // The user stretched the range; moving the selection moves both ends by the change.
    range.end = 10.0;
    seq.setNotePitchAndStartById (a, 60, 3.0);
    roll->refreshNoteCache();
    roll->trackRepeatSpanRange();
    EXPECT_EQ (range.start, 3.0);
    EXPECT_EQ (range.end, 10.0);
    seq.setNotePitchAndStartById (b, 62, 6.0);
    roll->refreshNoteCache();
    roll->trackRepeatSpanRange();
    EXPECT_EQ (range.end, 11.0);

    // A different selection takes its own span; an empty one keeps the range.
    roll->selectedNoteIds = { b };
    roll->trackRepeatSpanRange();
    EXPECT_EQ (range.start, 6.0);
    EXPECT_EQ (range.end, 7.0);
    roll->selectedNoteIds.clear();
    roll->trackRepeatSpanRange();
    EXPECT_EQ (range.start, 6.0);
    EXPECT_EQ (range.end, 7.0);
}

TEST_F (RollHitHelpersTest, HitTestsFollowNotesEditedInTheCacheAndAfterARefresh)
{
    const int id = add (makeNote (60, 1, 1));
    const float y = roll->pitchToY (60.0) + roll->getRowHeight() * 0.5f;
    EXPECT_EQ (roll->findNoteAt (roll->beatToX (1.5), y, true, false), id);

    // Moved in the cache's private copy: found where it now is, not where it was published.
    roll->noteCache.edit()[0].start = 5.0;
    EXPECT_EQ (roll->findNoteAt (roll->beatToX (5.5), y, true, false), id);
    EXPECT_EQ (roll->findNoteAt (roll->beatToX (1.5), y, true, false), -1);
    EXPECT_EQ (roll->hitTestNoteStartEdge (roll->beatToX (5.0), y), id);

    // Moved in the sequence: found at its new place after the refresh.
    seq.setNotePitchAndStartById (id, 60, 9.0);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->findNoteAt (roll->beatToX (9.5), y, true, false), id);
    EXPECT_EQ (roll->findNoteAt (roll->beatToX (5.5), y, true, false), -1);
}

TEST (RollDepthSnap, WholeSemitonesWithinATolerance)
{
    struct Case { double v, expected; };
    for (const auto c : { Case { 0.95, 1.0 }, Case { 0.85, 0.85 }, Case { 1.1, 1.0 }, Case { 1.15, 1.15 }, Case { 2.9, 3.0 },
                          Case { 0.5, 0.5 }, Case { 0.45, 0.45 }, Case { -2.0, -2.0 }, Case { 6.1, 6.0 } })
        EXPECT_DOUBLE_EQ (snapDepthToWholeSemitone (c.v), c.expected) << c.v;
}

} // namespace
} // namespace tq::test
