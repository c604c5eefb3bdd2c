// The repeat span's paint phase: the bracket and handle rectangles it stores (and empties),
// their clamps, the ghost copies and the count pill's text; and the press and drag reaching
// what it drew.

#include "pianoroll/input/press/RollPressFixture.h"

#include "pianoroll/input/drag/RollSecondaryDragBodies.h"

namespace tq::test
{
namespace
{

// Paints the repeat span's slot and reads the rectangles it leaves in the release state. Hit tests
// and presses use those same rectangles, so a test has to paint before it presses. The Select tool
// is set up front because the span is not stored for every tool.
class RollRepeatSpanOverlayTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->setTool (kToolSelect);
    }

    // Adds one note per (start, length) pair and makes exactly those the selection; earlier notes
    // stay in the roll but are no longer selected. The ids are in an ordered set, so the smallest
    // is returned. The list must not be empty, or begin() would have nothing to point at.
    int selectNotes (std::initializer_list<std::pair<double, double>> spans, int pitch = 60)
    {
        std::set<int> ids;
        for (const auto& [start, len] : spans)
            ids.insert (addNote (pitch, start, len));
        roll->selectedNoteIds = ids;
        return *ids.begin();
    }

    const RollRepeatSpanState& span() const { return roll->releaseState.repeatSpan; }

    static bool allEmpty (const RollRepeatSpanState& s)
    {
        return s.startBounds.isEmpty() && s.endBounds.isEmpty() && s.duplicateBounds.isEmpty();
    }
};

} // namespace

TEST_F (RollRepeatSpanOverlayTest, BracketsSitOnTheSpanEndsAndTheHandleRightOfTheSelection)
{
    // Two touching notes, 2 to 3 and 3 to 4, form one span from beat 2 to beat 4.
    selectNotes ({ { 2.0, 1.0 }, { 3.0, 1.0 } });
    paintSlot (PaintSlot::repeatSpan);
    const auto& s = span();
    const float xs = roll->beatToX (2.0), xe = roll->beatToX (4.0);
    const float yTop = roll->pitchToY (60.0) + 0.15f * roll->getRowHeight();
    // The bracket row is centred 17 pixels above the note, but never less than 10.5 below the
    // content's top. Half the bracket's height is 7.5, so at least 3 pixels stay free above it.
    const float yb = std::max (yTop - 17.0f, roll->getRollContentArea().getY() + 10.5f);
    EXPECT_EQ (s.startBounds, juce::Rectangle<float> (xs - 6.5f, yb - 7.5f, 13.0f, 15.0f));
    EXPECT_EQ (s.endBounds, juce::Rectangle<float> (xe - 6.5f, yb - 7.5f, 13.0f, 15.0f));
    EXPECT_FLOAT_EQ (s.duplicateBounds.getX(), xe + 15.0f);
    EXPECT_FLOAT_EQ (s.duplicateBounds.getWidth(), 30.0f);
    EXPECT_FLOAT_EQ (s.duplicateBounds.getHeight(), 24.0f);
    // the handle is painted where it is stored, and the press finds it there
    EXPECT_GT (pixelAt (paintSlot (PaintSlot::repeatSpan), s.duplicateBounds.getCentreX(), s.duplicateBounds.getY() + 3.0f).getAlpha(), 200);
    // The hit test answers with a code for the part: 3 for the duplicate handle, 1 for the start
    // bracket.
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (s.duplicateBounds.getCentreX(), s.duplicateBounds.getCentreY()), 3);
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (xs, yb), 1);
}

TEST_F (RollRepeatSpanOverlayTest, NothingIsStoredWithoutASelectionOffScreenOrWithAnotherTool)
{
    paintSlot (PaintSlot::repeatSpan);
    EXPECT_TRUE (allEmpty (span()));

    selectNotes ({ { 2.0, 1.0 } });
    paintSlot (PaintSlot::repeatSpan);
    // Proves that the rectangles were filled, so the empty ones after it come from being cleared.
    ASSERT_FALSE (allEmpty (span()));

    roll->viewStartBeat = 200.0f;  // the span far left of the view
    paintSlot (PaintSlot::repeatSpan);
    EXPECT_TRUE (allEmpty (span()));
    // Brings the span back into view, leaving the tool as the only reason for the next empty
    // result.
    roll->viewStartBeat = 0.0f;

    roll->setTool (kToolPencil);  // Pencil without its selection box
    paintSlot (PaintSlot::repeatSpan);
    EXPECT_TRUE (allEmpty (span()));
    roll->boxes.pencilSelectionBox = true;
    paintSlot (PaintSlot::repeatSpan);
    EXPECT_FALSE (allEmpty (span()));
}

TEST_F (RollRepeatSpanOverlayTest, BracketRowAndHandleKeepInsideTheContent)
{
    const auto content = roll->getRollContentArea();
    selectNotes ({ { 2.0, 1.0 } }, 77);  // the top visible row
    paintSlot (PaintSlot::repeatSpan);
    EXPECT_GE (span().startBounds.getY(), content.getY() + 3.0f - 1e-3f);

    selectNotes ({ { 2.0, 1.0 } }, 55);  // near the bottom of the view
    paintSlot (PaintSlot::repeatSpan);
    ASSERT_FALSE (span().duplicateBounds.isEmpty());
    // The handle is 24 pixels tall, so a top at most 26 above the content's end leaves 2 pixels
    // below it.
    EXPECT_LE (span().duplicateBounds.getY(), content.getBottom() - 26.0f + 1e-3f);
    EXPECT_GE (span().startBounds.getY(), content.getY() + 3.0f - 1e-3f);
}

TEST_F (RollRepeatSpanOverlayTest, PillTexts)
{
    // The sign gives the direction: 0 shows the prompt, a positive count is shown as it is, and a
    // negative one is shown without its sign after "before".
    EXPECT_EQ (repeatSpanPillText (0), "drag left / right");
    EXPECT_EQ (repeatSpanPillText (3), juce::String::fromUTF8 ("\xc3\x97") + "3");
    EXPECT_EQ (repeatSpanPillText (-2), "before " + juce::String::fromUTF8 ("\xc3\x97") + "2");
}

TEST_F (RollRepeatSpanOverlayTest, GhostCopiesShowBeforeTheSpanWhileTheHandleIsDragged)
{
    selectNotes ({ { 8.0, 2.0 } });
    paintSlot (PaintSlot::repeatSpan);
    auto& s = roll->releaseState.repeatSpan;
    const auto from = s.duplicateBounds.getCentre();
    ASSERT_TRUE (roll->repeatSpanMouseDown (pointer (from)));
    auto moved = pointer (from);
    // Moves left by 2 * 2 = 4 beats. The span is 2 beats long, so that makes two steps back and a
    // copy count of -2.
    moved.position = { from.x - 2.0f * roll->getPixelsPerBeat() * 2.0f, from.y };
    roll->secondaryDrag (RollSecondaryDrag::repeatSpan, moved);
    ASSERT_EQ (s.copies, -2);

    const auto image = paintSlot (PaintSlot::repeatSpan);
    const float y = roll->noteNumberToY (60) + roll->getRowHeight() * 0.5f;
    // Samples the middle of each copy. From a span of 8 to 10, the copies cover 6 to 8 and 4 to 6,
    // and a third one would cover 2 to 4.
    EXPECT_GT (pixelAt (image, roll->beatToX (7.0), y).getAlpha(), 0);   // start - step
    EXPECT_GT (pixelAt (image, roll->beatToX (5.0), y).getAlpha(), 0);   // start - 2 step
    EXPECT_LT (pixelAt (image, roll->beatToX (5.0), y).getAlpha(), 160); // a ghost, not a note
    EXPECT_EQ (pixelAt (image, roll->beatToX (3.0), y).getAlpha(), 0);   // no third copy
}

} // namespace tq::test
