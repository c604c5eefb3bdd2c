// The controller's note cursor painted into images: the crosshair's gap at several row
// heights, the length box (6 px at length 0), the pulse, the label; and the roll's overlay with
// the grab hint and the box selection.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/PitchReadout.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Pure green on black makes the green channel a direct measure of opacity: 0.12 reads as 0.12 *
// 255, about 31.
const juce::Colour kGreen (0xFF00FF00);
constexpr float kX = 100.5f;  // the cursor's x: a pixel column's centre

juce::Image blank (int w = 300, int h = 300)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    // The temporary Graphics lasts until the end of this statement, so the fill is done before the
    // image is returned.
    juce::Graphics (image).fillAll (juce::Colours::black);
    return image;
}

int green (const juce::Image& image, float x, float y)
{
    // Rounds down to the pixel that contains the point: x 100.5 is column 100.
    return image.getPixelAt (static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y))).getGreen();
}

// The cursor with its row's top at 100 and beat 0 at x 100.5, 50 px a beat.
juce::Image paintCursor (float rowHeight, double length, float pulse = 0.25f)
{
    // The default pulse of 0.25 is the point of full opacity, so brightness checks need no
    // correction.
    GamepadCursor c;
    c.visible = true;
    c.snappedBeat = 0.0;
    c.noteNumber = 60;
    c.noteLength = length;
    c.pulse = pulse;
    auto image = blank();
    juce::Graphics g (image);
    // The two functions stand in for the roll's mapping: beat 1 lies at x 150.5, and a higher
    // pitch lies further up, 61 being one row height above 100.
    PitchReadout::paint (g, c, [] (double beat) { return kX + static_cast<float> (beat) * 50.0f; },
                         [rowHeight] (int pitch) { return 100.0f + static_cast<float> (60 - pitch) * rowHeight; }, rowHeight,
                         kGreen);
    return image;
}

} // namespace

// The expected gaps are 0.3 of the row height, held between 3 and 8: a row of 6 would give 1.8 and
// gets 3, 26 gives 7.8, and 40 would give 12 and gets 8.
TEST (PitchReadout, CrosshairKeepsItsGapAtEveryRowHeight)
{
    struct Case { float rowHeight, gap; };
    for (const auto c : { Case { 6.0f, 3.0f }, Case { 9.0f, 3.0f }, Case { 10.0f, 3.0f }, Case { 20.0f, 6.0f },
                          Case { 26.0f, 7.8f }, Case { 40.0f, 8.0f } })
    {
        SCOPED_TRACE (c.rowHeight);
        EXPECT_NEAR (PitchReadout::crosshairGap (c.rowHeight), c.gap, 1e-4);
        const auto image = paintCursor (c.rowHeight, 1.0);
        // The arms run along the middle of the row. For a row of 20 the left arm covers x 86.5 to
        // 94.5, and the three samples fall at 90.5 on the arm, 96 in the gap and 84.5 past its
        // end.
        const float cy = 100.0f + c.rowHeight * 0.5f;
        const float v = c.gap;
        EXPECT_GT (green (image, kX - v - 4.0f, cy), 100) << "left arm";
        EXPECT_LT (green (image, kX - v + 1.5f, cy), 30) << "gap left of the centre";
        EXPECT_LT (green (image, kX - v - 10.0f, cy), 30) << "the arm is 8 long";
        // The right arm lies over the length box's faint fill.
        EXPECT_GT (green (image, kX + v + 4.0f, cy), 100) << "right arm";
        // The limit is 60, not 30 as on the left, because the box's fill alone already gives about
        // 31 here.
        EXPECT_LT (green (image, kX + v - 1.5f, cy), 60) << "gap right of the centre";
    }
}

TEST (PitchReadout, LengthBoxIsAtLeastSixPixelsAndPulses)
{
    // At length 0 the box is 6 px wide; at 1 beat it reaches x + 50.
    const float row = 20.0f, inside = 103.5f;  // three pixels under the row's top, clear of the arms
    // The box starts at x 100.5, so at length 0 it ends at 106.5: the sample at 103.5 is inside
    // and the one at 109.5 outside.
    const auto zero = paintCursor (row, 0.0);
    EXPECT_NEAR (green (zero, kX + 3.0f, inside), 31, 3) << "filled at 0.12 opacity";
    EXPECT_EQ (green (zero, kX + 9.0f, inside), 0);
    const auto beat = paintCursor (row, 1.0);
    // One beat ends at 150.5, between the samples at 140.5 and 153.5.
    EXPECT_NEAR (green (beat, kX + 40.0f, inside), 31, 3);
    EXPECT_EQ (green (beat, kX + 53.0f, inside), 0);

    // The pulse scales every part: 0.3 at three quarters of a turn.
    EXPECT_NEAR (PitchReadout::pulseOpacity (0.25f), 1.0f, 1e-5f);
    // The three values fit 0.65 + 0.35 * sin (2 * pi * pulse): 1 at a quarter turn, 0.3 at three
    // quarters and 0.65 at the start.
    EXPECT_NEAR (PitchReadout::pulseOpacity (0.75f), 0.3f, 1e-5f);
    EXPECT_NEAR (PitchReadout::pulseOpacity (0.0f), 0.65f, 1e-5f);
    const auto dim = paintCursor (row, 1.0, 0.75f);
    // Both opacities multiply: 0.12 * 0.3 * 255 is about 9.
    EXPECT_NEAR (green (dim, kX + 40.0f, inside), 9, 2);
}

TEST (PitchReadout, LabelNamesThePitchWithC5AtSixtyAndTheBeat)
{
    struct Case { int pitch; double beat; const char* text; };
    // The octave is the pitch divided by 12 with no offset: 127 = 10 * 12 + 7 gives G10, and 57 =
    // 4 * 12 + 9 gives A4. Beats are rounded to two decimals, 3.257 to 3.26.
    for (const auto c : { Case { 60, 12.5, "C5  12.50b" }, Case { 61, 0.0, "C#5  0.00b" }, Case { 0, 3.257, "C0  3.26b" },
                          Case { 127, 1.0, "G10  1.00b" }, Case { 57, 100.126, "A4  100.13b" } })
        EXPECT_EQ (PitchReadout::label (c.pitch, c.beat), juce::String (c.text));

    // Drawn in an 80 x 12 box centred over the crosshair's upper arm.
    const float row = 20.0f, cy = 110.0f, v = 6.0f;
    const auto image = paintCursor (row, 1.0);
    // y = 110 - 8 - 6 - 14 = 82, so the box covers rows 82 to 93 and ends 2 px above the upper
    // arm, which starts at 96.
    const juce::Rectangle<int> box (static_cast<int> (kX) - 40, static_cast<int> (cy - 8.0f - v - 14.0f), 80, 12);
    int lit = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            lit += image.getPixelAt (x, y).getGreen() > 60 ? 1 : 0;
    // A low bound on lit pixels, since the exact shapes depend on the font.
    EXPECT_GT (lit, 20);
    // The column through the crosshair must be black above the label, so neither the arm nor the
    // text reaches higher. The row next to the box is left out.
    for (int y = 0; y < box.getY() - 1; ++y)
        EXPECT_EQ (image.getPixelAt (static_cast<int> (kX), y).getGreen(), 0) << y;
}

TEST (PitchReadout, HiddenCursorDrawsNothing)
{
    GamepadCursor c;
    c.visible = false;
    auto image = blank (50, 50);
    juce::Graphics g (image);
    // The fixed positions put the cursor well inside the image, so a blank result can only come
    // from the visible flag.
    PitchReadout::paint (g, c, [] (double) { return 25.0f; }, [] (int) { return 20.0f; }, 10.0f, kGreen);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getGreen(), 0);
}

// Paints the overlay through the roll itself, with an active controller and a visible cursor at
// beat 4 on pitch 60. Tests read alpha, where 0 means that nothing was drawn.
class GamepadOverlayTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->scrollRows = 50.0f;
        roll->viewStartBeat = 0.0f;
        auto& pad = roll->gamepad;
        pad.active = true;
        pad.cursor.visible = true;
        pad.cursor.snappedBeat = 4.0;
        pad.cursor.noteNumber = 60;
        pad.cursor.noteLength = 1.0;
        pad.cursor.pulse = 0.25f;
    }
    juce::Image paint() { return paintSlot (PaintSlot::gamepadCursor); }
    // Positions are taken from the roll's own mapping, so the samples follow its zoom and scroll.
    float cursorX() const { return roll->beatToX (4.0); }
    float rowTop() const { return roll->noteNumberToY (60); }
    float row() const { return roll->getRowHeight(); }

    // The drawn run of pixels along a row around x: its left and right ends.
    static std::pair<int, int> run (const juce::Image& image, int x, int y)
    {
        // Walks outwards from x until a transparent pixel or the image's edge. The starting pixel
        // itself is not tested, so the caller must know that it is drawn. Pixels 40 to 60 drawn
        // around 45 give { 40, 60 }.
        int l = x, r = x;
        while (l > 0 && image.getPixelAt (l - 1, y).getAlpha() > 0)
            --l;
        while (r < image.getWidth() - 1 && image.getPixelAt (r + 1, y).getAlpha() > 0)
            ++r;
        return { l, r };
    }
};

TEST_F (GamepadOverlayTest, GrabHintShowsOnlyDuringAGrabCentredBelowTheCursor)
{
    // 12 px below the cursor row's bottom edge, then 8 px down into the hint.
    const int hintY = static_cast<int> (rowTop() + row() + 12.0f + 8.0f);
    const int cx = static_cast<int> (cursorX());
    int widths[3] = {};
    for (const int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        roll->gamepad.grabMode = mode;
        const auto image = paint();
        if (mode == 0)
        {
            EXPECT_EQ (image.getPixelAt (cx, hintY).getAlpha(), 0);
            continue;
        }
        // Checked before run(), which needs a drawn pixel to start from.
        ASSERT_GT (image.getPixelAt (cx - 15, hintY).getAlpha(), 0);
        const auto [l, r] = run (image, cx - 15, hintY);
        widths[mode] = r - l;
        EXPECT_NEAR ((l + r) * 0.5f, cursorX(), 2.0f);
    }
    EXPECT_GT (widths[1], widths[2]) << "the length hint's text is the longer";
}

TEST_F (GamepadOverlayTest, BoxSelectionSpansAnchorToCursorInEitherDirectionWithItsCount)
{
    auto& pad = roll->gamepad;
    pad.boxSelecting = true;
    // One anchor above the cursor's row and one below it, so the box is spanned upwards and
    // downwards.
    for (const double anchorPitch : { 64.0, 55.0 })
    {
        SCOPED_TRACE (anchorPitch);
        pad.boxAnchorBeat = 1.0;
        pad.boxAnchorPitch = anchorPitch;
        // The second pass would otherwise begin with the three notes selected by the first.
        roll->selectedNoteIds.clear();
        auto image = paint();
        const float left = roll->beatToX (1.0);
        // From the anchor row's top to the cursor row's bottom.
        const float y1 = roll->noteNumberToY (static_cast<int> (anchorPitch)), y2 = rowTop() + row();
        // With the anchor at 64 the box covers five rows, from the top of 64 to the bottom of 60.
        // With 55 the two edges swap and it covers four, from the bottom of 60 to the top of 55.
        const float top = std::min (y1, y2), bottom = std::max (y1, y2);
        const auto inside = image.getPixelAt (static_cast<int> (left + 10.0f), static_cast<int> ((top + bottom) / 2.0f));
        EXPECT_NEAR (inside.getAlpha(), 31, 4) << "filled at 0.12";
        EXPECT_EQ (image.getPixelAt (static_cast<int> (left - 6.0f), static_cast<int> ((top + bottom) / 2.0f)).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (static_cast<int> (left), static_cast<int> ((top + bottom) / 2.0f)).getAlpha(), 100)
            << "outlined";
        const int pillY = static_cast<int> (top - 10.0f);
        const int centre = static_cast<int> ((left + cursorX()) / 2.0f);
        EXPECT_EQ (image.getPixelAt (centre, pillY).getAlpha(), 0) << "no count without a selection";

        // Only the selection changes between the two paints, so the pill that appears is due to
        // it.
        roll->selectedNoteIds = { 1, 2, 3 };
        image = paint();
        EXPECT_GT (image.getPixelAt (centre, pillY).getAlpha(), 0) << "the count pill above the box";
    }
}

TEST_F (GamepadOverlayTest, NothingWithoutControllerSteeringOrAVisibleCursor)
{
    // A grab and a box selection are both on, so there would be something to draw if either
    // condition were ignored.
    roll->gamepad.grabMode = 2;
    roll->gamepad.boxSelecting = true;
    for (const bool active : { false, true })
    {
        roll->gamepad.active = active;
        // Exactly one of the two conditions fails in each pass: first a visible cursor without
        // steering, then steering with a hidden cursor.
        roll->gamepad.cursor.visible = ! active;
        const auto image = paint();
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << active;
    }
}

} // namespace tq::test
