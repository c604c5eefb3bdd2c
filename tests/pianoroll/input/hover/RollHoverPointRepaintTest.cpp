// What the pointer moving onto and off a pitch point repaints: the columns of the notes whose
// point it left and reached, and the screen painted over with them is a whole paint.

#include "RollRepaintFixture.h"

#include "pianoroll/paint/notes/RollImageCompare.h"

namespace tq::test
{
namespace
{

class RollHoverPointRepaintTest : public RollRepaintTest
{
};

TEST_F (RollHoverPointRepaintTest, APointHoveredOrLeftRepaintsItsNotesColumns)
{
    roll->setTool (kToolPencil);
    roll->zoomY = 5.12f;  // rows tall enough for the markers of unselected notes to show
    roll->zoomX = 4.0f;
    const PitchPointList bend { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } };
    add (makeNote (50, 30.0, 0.5));
    const int a = add (curve (70, 5.0, 1.0, bend)), b = add (curve (66, 2.0, 1.0, bend));
    for (int i = 0; i < 30; ++i)  // notes around them that stay as they are
        add (makeNote (55 + i % 12, 8.0 + 0.5 * i, 0.4));
    const auto pointOf = [this] (int id)
    {
        const auto n = cached (id);
        return roll->pitchPointPosition (n, roll->placeNote (n), 1);
    };
    const auto columnsOf = [this] (int id)
    {
        const auto n = cached (id);
        const float x = roll->beatToX (n.start), w = roll->getPixelsPerBeat() * static_cast<float> (n.len);
        const float top = static_cast<float> (roll->headerHeight);
        return juce::Rectangle<float> (x, top, w, roll->getHeightF() - top).expanded (roll->pitchPointSize + 8.0f, 0.0f);
    };
    struct Case
    {
        const char* what;
        int from, to;  // note ids whose point the pointer is on; -1 none
    };
    const Case cases[] = {
        { "from one note's point to another's", a, b },
        { "off a point", b, -1 },
        { "onto a point", -1, a },
    };
    const juce::Point<float> empty { 400.0f, 150.0f };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto at = [&] (int id) { return id >= 0 ? pointOf (id) : empty; };
        hover (at (c.from));
        ASSERT_EQ (roll->pointMarks.hoveredPoint.first, c.from);
        settle();
        const auto before = screen.createCopy();
        hover (at (c.to));
        ASSERT_EQ (roll->pointMarks.hoveredPoint.first, c.to);
        juce::Rectangle<float> allowed;
        for (const int id : { c.from, c.to })
            if (id >= 0)
                allowed = allowed.isEmpty() ? columnsOf (id) : allowed.getUnion (columnsOf (id));
        const auto asked = recorder->asked.getBounds();
        EXPECT_TRUE (allowed.expanded (1.0f).contains (asked.toFloat())) << asked.toString();
        for (const int id : { c.from, c.to })
        {
            if (id >= 0)
            {
                EXPECT_TRUE (asked.contains (pointOf (id).roundToInt()));
            }
        }
        paintAsked();
        EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
        // The hovered marker's look changed where a point was left or reached.
        const auto markerBox = juce::Rectangle<int> (24, 24).withCentre (at (c.from >= 0 ? c.from : c.to).roundToInt());
        EXPECT_FALSE (samePixels (before.getClippedImage (markerBox), screen.getClippedImage (markerBox)));
    }
}

} // namespace
} // namespace tq::test
