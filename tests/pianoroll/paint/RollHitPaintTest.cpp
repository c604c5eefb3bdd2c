// What the note pass draws is what the hit tests find: a bent curve note painted into an image
// is hit at its drawn point markers and on its drawn curve, in two zooms and with folded rows.

#include "pianoroll/core/RollHitTestFixture.h"

#include <cmath>

namespace tq::test
{
namespace
{

using RollHitPaintTest = RollHitTest;

// Centre of the pixels that differ between the two images within a box.
std::optional<juce::Point<float>> centreOfDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> box)
{
    box = box.getIntersection (a.getBounds());
    double sx = 0.0, sy = 0.0;
    int n = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                sx += x, sy += y, ++n;
    if (n == 0)
        return std::nullopt;
    return juce::Point<float> (static_cast<float> (sx / n), static_cast<float> (sy / n));
}

TEST_P (RollHitPaintTest, BentNoteIsHitWhereItsMarkersAndCurveAreDrawn)
{
    roll->setCleanUi (true);
    const int id = add (curve (60, 1, beatsForPixels (300.0f), { pp (0, 0), pp (0.3, 2), pp (0.6, -1), pp (1, 1) }));
    roll->focusedNoteId = id;

    roll->pointMarks.pointsHidden = true;
    const auto bare = paintNotes();
    roll->pointMarks.pointsHidden = false;
    const auto marked = paintNotes();

    const auto note = cached (id);
    const auto p = place (id);
    for (int j = 0; j < static_cast<int> (note.PP.size()); ++j)
    {
        SCOPED_TRACE (j);
        const auto at = roll->pitchPointPosition (note, p, j);
        const auto drawn = centreOfDifference (marked, bare, juce::Rectangle<int> (juce::roundToInt (at.x) - 10, juce::roundToInt (at.y) - 10, 21, 21));
        ASSERT_TRUE (drawn.has_value()) << "no marker drawn";
        EXPECT_EQ (roll->findPitchPointAt (drawn->x, drawn->y), RollHit (id, j));
    }

    // Down the columns of the body: the middle of the drawn stroke is on the note and on its
    // pitch segments; well clear of the stroke it is not.
    for (const float f : { 0.15f, 0.45f, 0.8f })
    {
        SCOPED_TRACE (f);
        const int x = juce::roundToInt (p.x + p.w * f);
        int top = -1, bottom = -1;
        for (int y = roll->headerHeight; y < bare.getHeight(); ++y)
            if (bare.getPixelAt (x, y).getAlpha() > 128)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        ASSERT_GE (top, 0) << "no stroke drawn";
        const float mid = (static_cast<float> (top) + static_cast<float> (bottom)) * 0.5f;
        EXPECT_EQ (roll->findNoteAt (static_cast<float> (x), mid, true, false), id);
        EXPECT_EQ (roll->hitTestPitchSegment (static_cast<float> (x), mid).first, id);
        const float clear = std::max (8.0f, p.rowH / 2.0f) + 12.0f;
        EXPECT_EQ (roll->findNoteAt (static_cast<float> (x), static_cast<float> (top) - clear, true, false), -1);
        EXPECT_EQ (roll->findNoteAt (static_cast<float> (x), static_cast<float> (bottom) + clear, true, false), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (Views, RollHitPaintTest, ::testing::ValuesIn (kHitViews), hitViewName);

} // namespace
} // namespace tq::test
