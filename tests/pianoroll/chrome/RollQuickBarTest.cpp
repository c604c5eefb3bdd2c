// The quick action bar: fit rule, stored rectangles, flyouts and the collapsed column.

#include "pianoroll/paint/RollPhaseFixture.h"

#include "app/Theme.h"
#include "pianoroll/paint/notes/RollPathFill.h"
#include "support/ImageBytes.h"
#include "ui/CachedDropShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq::test
{
namespace
{

// One row of the fit table: the free height in pixels and the UI scale go in, and the bar scale
// that the column must be drawn at comes out.
struct FitCase
{
    float avail, scale, expected;
};

TEST (RollQuickBarFit, ShrinksOnlyBetween120AndTheFullColumn)
{
    // The full column is 359 pixels tall at scale 1, so the fitted scale is avail / 359, capped at
    // the UI scale and held above the larger of 0.55 and 0.35 times the UI scale. For example 250
    // at 1.75 gives 0.696, above both floors (0.55 and 0.6125), while 130 at 2 would give 0.362
    // and is raised to 0.7. That row also shows that the 120 limit does not grow with the UI
    // scale.
    const FitCase cases[] = {
        { 300.0f, 1.0f, 300.0f / 359.0f },
        { 100.0f, 1.0f, 1.0f },          // too little room: left at the UI scale
        { 120.0f, 1.0f, 1.0f },
        { 121.0f, 1.0f, 0.55f },         // never below 0.55 of the size at 100 %
        { 130.0f, 2.0f, 0.7f },          // nor 0.35 of the UI scale
        { 250.0f, 1.75f, 250.0f / 359.0f },  // a short roll (below the playlist row) keeps the whole column
        { 359.0f, 1.0f, 1.0f },          // full height: never grown
        { 2000.0f, 1.0f, 1.0f },
        { 500.0f, 2.0f, 500.0f / 718.0f * 2.0f },
        { 150.0f, 2.0f, 0.7f },
        { -40.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (quickBarScale (c.avail, c.scale), c.expected, 1.0e-5f) << c.avail << " x" << c.scale;
}

TEST (RollQuickBarFlyout, EasesOutOver180Ms)
{
    // The first step only starts the clock, so it still returns 0. With 180 ms in all, 1090 is the
    // half-way point and 1180 the end.
    FlyoutAnimation a;
    EXPECT_FLOAT_EQ (a.step (true, 1000.0), 0.0f);
    EXPECT_FLOAT_EQ (a.value, 0.0f);
    a.step (true, 1090.0);
    EXPECT_NEAR (a.value, 1.0f - 0.125f, 1.0e-5f);  // t = 0.5: 1 - 0.5³
    EXPECT_FLOAT_EQ (a.step (true, 1180.0), 1.0f);
    EXPECT_FLOAT_EQ (a.value, 1.0f);

    // Closing half way restarts from where it was.
    a.step (false, 2000.0);
    // Half way through closing, the eased value is 1 - 0.875 = 0.125. Reopening at the same
    // instant must take that as its start, or the flyout would jump. The new run gets the full 180
    // ms again, hence 2270.
    a.step (false, 2090.0);
    a.step (true, 2090.0);
    EXPECT_NEAR (a.startValue, 0.125f, 1.0e-5f);
    a.step (true, 2270.0);
    EXPECT_FLOAT_EQ (a.value, 1.0f);
}

TEST (RollQuickBarHints, TextsByButton)
{
    EXPECT_EQ (quickActionHint (kQuickRamp), "Ramp  |  Click: ramp the selection  |  Gear: settings");
    EXPECT_EQ (quickActionHint (kQuickArp), "Arpeggiate  |  Generate arpeggiation from selected notes");
    EXPECT_EQ (quickActionHint (kQuickQuantize), "Quantize  |  Click: quantize with the last settings  |  Gear: settings");
    // An index on either side of the valid range gives an empty text, so a caller can pass "no
    // button" without a check of its own.
    EXPECT_TRUE (quickActionHint (-1).isEmpty());
    EXPECT_TRUE (quickActionHint (8).isEmpty());
    EXPECT_EQ (quickGearHint (kQuickDetune), "Detune settings");
    // Arpeggiate has no settings gear, which is also why its action hint above has no gear part.
    EXPECT_TRUE (quickGearHint (kQuickArp).isEmpty());
    EXPECT_EQ (quickFlipHint (true), "Flip Vertical  |  Mirror pitch (up/down)");
    EXPECT_EQ (quickChevronHint (false), "Collapse toolbar  |  Hide action buttons");
}

// Runs the quick bar's paint phase alone, under each skin and scale. Every paint stores the
// rectangles it used in roll->quickBar, and the tests read them from there, so a paint has to come
// before any look at a rectangle. Flyout timing comes from the fixture's clock, which moves only
// when a test advances it.
class RollQuickBarPaintTest : public RollPhaseTest
{
protected:
    void SetUp() override
    {
        RollPhaseTest::SetUp();
        clock.pointerOver = false;
        roll->quickBarCollapsed = false;
        roll->setSize (1046, 900);
    }

    juce::Image paint() { return paintPhase (&PianoRollEditor::drawQuickActionBar); }

    // Works out the expected scale from the layout, apart from the value the paint stores. The top
    // margin is taken at the UI scale here, because the bar scale is still the unknown; the drawn
    // column then uses 8 times the resulting bar scale.
    float barScale() const
    {
        const auto content = roll->getRollContentArea();
        const float s = AppSettings::getInstance().getUiScale();
        // Above the corner buttons too (the states clock first), which share the right edge.
        const float limit = std::min ({ roll->getRightToolsBottom() - 4.0f, roll->getBottomBarsTop() - 4.0f, content.getBottom() });
        return quickBarScale (limit - (content.getY() + 8.0f * s) - 6.0f, s);
    }
};

TEST_P (RollQuickBarPaintTest, ColumnRectanglesFollowTheLayout)
{
    paint();
    const auto& q = roll->quickBar;
    const float b = barScale();
    EXPECT_FLOAT_EQ (q.barScale, b);
    // Buttons are 36 wide and start 40 from the right edge, which leaves a margin of 4, all times
    // the bar scale.
    const float x = roll->getWidth() - 40.0f * b;
    const float y0 = roll->getRollContentArea().getY() + 8.0f * b;
    // Rows are 38 apart and 33 tall, so 5 units stay free between two buttons.
    for (int i = 0; i < kQuickActionCount; ++i)
        EXPECT_EQ (q.actionRects[static_cast<size_t> (i)], juce::Rectangle<float> (x, y0 + 38.0f * b * i, 36.0f * b, 33.0f * b)) << i;
    // Flip takes the row after the actions, at index 8, and ends at 8 * 38 + 33 = 337 units.
    EXPECT_EQ (q.flipRect, juce::Rectangle<float> (x, y0 + 8.0f * 38.0f * b, 36.0f * b, 33.0f * b));
    EXPECT_TRUE (q.flipAltRect.isEmpty());
    EXPECT_TRUE (q.gearRect.isEmpty());
    // The chevron starts 4 pixels below the flip button's end at 337 units, and that gap is not
    // scaled. At scale 1 the column is 337 + 4 + 18 = 359 tall, the height that the fit rule
    // divides by. Its centre is 22 units from the right edge, the same as the buttons'.
    EXPECT_EQ (q.chevronRect, juce::Rectangle<float> (roll->getWidth() - 38.0f * b, y0 + 40.0f * b + 297.0f * b + 4.0f, 32.0f * b, 18.0f * b));
}

TEST_P (RollQuickBarPaintTest, CollapsedLeavesOnlyTheChevronAtTheTop)
{
    // An expanded paint comes first so that the rectangles are filled; the empty ones below then
    // prove that collapsing clears them.
    paint();
    roll->quickBarCollapsed = true;
    // Both flyouts are forced fully open, so the collapsed state has to hide them even though
    // their own flags and animations say otherwise.
    roll->quickBar.gearOpen = roll->quickBar.flipOpen = true;
    roll->quickBar.gearAnim.value = roll->quickBar.flipAnim.value = 1.0f;
    paint();
    const auto& q = roll->quickBar;
    for (const auto& r : q.actionRects)
        EXPECT_TRUE (r.isEmpty());
    EXPECT_TRUE (q.flipRect.isEmpty());
    EXPECT_TRUE (q.flipAltRect.isEmpty());
    EXPECT_TRUE (q.gearRect.isEmpty());
    const float b = barScale();
    // With the column gone, the chevron moves up to where the first button was.
    EXPECT_FLOAT_EQ (q.chevronRect.getY(), roll->getRollContentArea().getY() + 8.0f * b);
}

TEST_P (RollQuickBarPaintTest, GearSlidesOutBesideItsTargetRow)
{
    auto& q = roll->quickBar;
    q.gearOpen = true;
    q.gearTarget = -1;  // Join
    paint();
    EXPECT_TRUE (q.gearRect.isEmpty());  // just started
    // 200 ms is more than the 180 ms slide, so the next paint finds the gear fully out.
    clock.advance (200.0);
    paint();
    const float b = barScale();
    const auto join = q.actionRects[kQuickJoin];
    // The gear is a square of 33 units placed 38 to the left of its row, which leaves the same gap
    // of 5 as between rows.
    EXPECT_EQ (q.gearRect, juce::Rectangle<float> (join.getX() - 38.0f * b, join.getY(), 33.0f * b, 33.0f * b));

    q.gearTarget = 42;  // capped at the last row
    paint();
    EXPECT_FLOAT_EQ (q.gearRect.getY(), q.actionRects[kQuickQuantize].getY());

    // A pending close closes 150 ms later and slides back in.
    q.gearClosing = true;
    // The close is timed from this moment and is only acted on by a paint: at 100 ms the gear is
    // still open, and at 160 ms the paint clears both flags and starts the slide back. That slide
    // needs its own 180 ms before the rectangle is empty.
    q.gearCloseTime = clock.nowMs;
    clock.advance (100.0);
    paint();
    EXPECT_TRUE (q.gearOpen);
    clock.advance (60.0);
    paint();
    EXPECT_FALSE (q.gearOpen);
    EXPECT_FALSE (q.gearClosing);
    clock.advance (200.0);
    paint();
    EXPECT_TRUE (q.gearRect.isEmpty());
}

TEST_P (RollQuickBarPaintTest, SecondFlipSlidesLeft)
{
    auto& q = roll->quickBar;
    q.flipOpen = true;
    paint();
    clock.advance (90.0);
    paint();
    const float b = barScale();
    // The offset is checked against the animation's live value. Half way in time it has eased to
    // 0.875, so the second button is about 35.9 of its 41 units out.
    const float v = q.flipAnim.value;
    ASSERT_GT (v, 0.5f);
    EXPECT_EQ (q.flipAltRect, q.flipRect.translated (-41.0f * b * v, 0.0f));
}

TEST_P (RollQuickBarPaintTest, WithoutSelectionButtonsAreFaint)
{
    const auto& q = roll->quickBar;
    // Samples a point 3 pixels in from the button's left edge. The image argument is painted
    // before the body runs, so the rectangle read here belongs to that same paint.
    const auto probe = [&] (const juce::Image& image)
    {
        const auto r = q.actionRects[kQuickRamp];
        return image.getPixelAt (static_cast<int> (r.getX() + 3.0f), static_cast<int> (r.getCentreY())).getAlpha();
    };
    const auto faint = probe (paint());
    // A focused note is enough to bring the buttons to full strength, even with no selected ids.
    roll->focusedNoteId = 7;
    const auto strong = probe (paint());
    EXPECT_LT (faint, strong);
    // Without a selection the alpha drops to 0.35 of the full one; 200 would become 70, give or
    // take 12 levels.
    EXPECT_NEAR (faint, strong * 0.35f, 12.0f);
}

TEST_P (RollQuickBarPaintTest, HoveredButtonLitInTheAccent)
{
    // A selection is needed so that the hovered button is not dimmed as well, which would hide the
    // colour being measured.
    roll->selectedNoteIds = { 1 };
    auto& q = roll->quickBar;
    q.hoverIndex = kQuickStrum;
    q.hoverAlpha = 1.0f;
    const auto image = paint();
    const auto r = q.actionRects[kQuickStrum];
    const auto px = image.getPixelAt (static_cast<int> (r.getX() + 3.0f), static_cast<int> (r.getY() + 4.0f));
    const auto accent = getTheme().getAccentColour();
    // The lit fill is the accent with each channel divided by 1.2, so a channel of 240 is expected
    // near 200.
    EXPECT_NEAR (px.getRed(), accent.getRed() / 1.2f, 12.0f);
    EXPECT_NEAR (px.getGreen(), accent.getGreen() / 1.2f, 12.0f);
    EXPECT_NEAR (px.getBlue(), accent.getBlue() / 1.2f, 12.0f);
}

TEST_P (RollQuickBarPaintTest, MainFlipShowsTheChosenDirection)
{
    roll->focusedNoteId = 3;
    const auto iconPixel = [this] (const juce::Image& image)
    {
        // (70, 95) of the icon's 256-unit box lies inside a vertical-flip triangle and in the
        // gap of the horizontal one.
        const auto flip = roll->quickBar.flipRect;
        // The icon box is 16.5 units wide and centred in the button. At bar scale 1 the probed
        // point is about 4.5 pixels right of and 6.1 below the box's corner.
        const float box = 16.5f * roll->quickBar.barScale;
        const auto origin = flip.getCentre() - juce::Point<float> (box / 2.0f, box / 2.0f);
        return image.getPixelAt (static_cast<int> (origin.x + 70.0f / 256.0f * box),
                                 static_cast<int> (origin.y + 95.0f / 256.0f * box));
    };
    roll->quickBar.flipVerticalFirst = false;
    const auto horizontal = iconPixel (paint());
    roll->quickBar.flipVerticalFirst = true;
    const auto vertical = iconPixel (paint());
    const auto icon = juce::Colour (getTheme().isLightSkin() ? 0xff1e293bu : 0xffcbd5e1u);
    // Sums the channel differences. The two icons are compared by which is nearer the icon colour,
    // since a small antialiased shape need not hit that colour exactly.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
    EXPECT_LT (distance (vertical, icon), distance (horizontal, icon));
}

TEST_P (RollQuickBarPaintTest, ZeroSizedRollStoresNothing)
{
    // Fills the rectangles at a normal size, so that the zero-sized paint must empty them and
    // cannot pass on their initial state.
    paint();
    roll->setSize (0, 0);
    // The drawing goes straight into a small image of its own, as a roll of size 0 has no pixels
    // to size one by.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    roll->drawQuickActionBar (g);
    for (const auto& r : roll->quickBar.actionRects)
        EXPECT_TRUE (r.isEmpty());
    EXPECT_TRUE (roll->quickBar.chevronRect.isEmpty());
}

// The column's shapes and shadows drawn within their own bounds give the bytes of the plain calls
// over a busy roll, in every state, at every graphics scale, under a clip of one rectangle and of
// several (a window's repaint).
TEST_P (RollQuickBarPaintTest, CutToItsShapesTheColumnKeepsThePlainBytes)
{
    // Sets both global switches back to true on every way out of the test; left at false they
    // would change how later tests paint.
    struct Restore
    {
        ~Restore() { pathFillsCutToBounds = CachedDropShadow::cutClipToMask = true; }
    } restore;
    auto& q = roll->quickBar;
    const auto paintOver = [&] (float scale, bool pieces)
    {
        // The size is rounded up so that fractional scales keep their last column: 1046 * 1.25 =
        // 1307.5 becomes 1308. The software image type keeps the pixels in plain memory, where
        // they can be compared byte for byte.
        juce::Image image (juce::Image::ARGB, static_cast<int> (std::ceil (roll->getWidth() * scale)),
                           static_cast<int> (std::ceil (roll->getHeight() * scale)), false, juce::SoftwareImageType());
        fillBusy (image, 7u);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const int w = roll->getWidth(), h = roll->getHeight();
        // The scale is already in the transform, so the clip is given in roll coordinates. The
        // middle band stops 20 pixels short of the right edge, which keeps the three bands from
        // merging into one rectangle.
        if (pieces)
            clipToRectangles (g, { { 0, 0, w, h / 3 }, { 0, h / 3, w - 20, h / 3 }, { 0, 2 * h / 3, w, h - 2 * h / 3 } },
                              { w - 60, 130, 25, 40 });
        roll->drawQuickActionBar (g);
        return image;
    };
    // These run in order and build on each other: the third keeps the selection and hover of the
    // second, and the fourth still has the flyouts part way out.
    const std::function<void()> states[] = {
        [] {},
        [&] { roll->selectedNoteIds = { 1 }; q.hoverIndex = kQuickChop; q.hoverAlpha = 1.0f; },
        [&] {
            q.flipOpen = q.gearOpen = true;
            q.gearTarget = kQuickDetune;
            // This paint starts both animations at 0, and 90 ms later they stand at 0.875. The
            // clock then rests, so the plain and the cut paint see the same position.
            paintOver (1.0f, false);  // the flyouts start sliding out
            clock.advance (90.0);
        },
        [&] { q.chevronHover = true; q.hoverIndex = -1; q.hoverAlpha = 0.6f; },
    };
    for (size_t state = 0; state < std::size (states); ++state)
    {
        // Applied once per state, outside the scale and clip loops; repeating it would move the
        // clock and the flyouts between runs.
        states[state]();
        for (const float scale : { 1.0f, 1.25f, 2.0f })
            for (const bool pieces : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << "state " << state << ", scale " << scale << ", pieces " << pieces);
                pathFillsCutToBounds = CachedDropShadow::cutClipToMask = false;
                const auto plain = paintOver (scale, pieces);
                pathFillsCutToBounds = CachedDropShadow::cutClipToMask = true;
                const auto cut = paintOver (scale, pieces);
                juce::String where;
                EXPECT_TRUE (sameBytes (plain, cut, where)) << where;
                // The same seed paints the same background without the column. If that matched the
                // plain image, nothing was drawn and the equality above would mean nothing.
                auto busy = plain.createCopy();
                fillBusy (busy, 7u);
                EXPECT_FALSE (sameBytes (plain, busy));  // the column is there
            }
    }
}

INSTANTIATE_TEST_SUITE_P (Skins, RollQuickBarPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
