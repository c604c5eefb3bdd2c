// Ruler labels, tick levels and label stride, and the two ruler phases painted into an image.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "app/Theme.h"
#include "pianoroll/chrome/RollRuler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// The bar index counts from 0 and is added to a start bar that counts from 1 and may be
// fractional.
struct BarLabelCase
{
    int bar;
    double startBar;
    int num, den;
    const char* expected;
};

TEST (RollRulerLabels, BarLabels)
{
    // Bar 4 from start bar 3 is labelled 3 + 4 = 7. A fraction is turned into beats of the
    // signature: 0.5 of a 4/4 bar is 2 beats, so the label falls on the third beat, "2.3". A zero
    // numerator or denominator gives an empty label.
    const BarLabelCase cases[] = {
        { 0, 1.0, 4, 4, "1" },
        { 0, 3.0, 4, 4, "3" },
        { 4, 3.0, 4, 4, "7" },
        { 0, 2.5, 4, 4, "2.3" },   // a fractional start bar adds the beat
        { 1, 2.5, 4, 4, "3.3" },
        { 0, 1.005, 4, 4, "1" },   // fractions up to 0.01 are ignored
        { -1, 1.0, 4, 4, "0" },
        { 2, 1.0, 6, 8, "3" },
        { 0, 1.5, 6, 8, "1.4" },   // half a 6/8 bar is three eighths
        { 0, 1.0, 4, 0, "" },
        { 0, 1.0, 0, 4, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bar) + " @" + juce::String (c.startBar) + " " + juce::String (c.num) + "/" + juce::String (c.den));
        EXPECT_EQ (rulerBarLabel (c.bar, c.startBar, c.num, c.den), juce::String (c.expected));
    }
}

// Beat and offset are both in quarter notes, whatever the signature; the label counts in units of
// the denominator.
struct BeatLabelCase
{
    double beat, startOffset;
    int num, den;
    const char* expected;
};

TEST (RollRulerLabels, BeatLabels)
{
    // Beat 1 with offset 6 is 7 quarters: one whole 4/4 bar and 3 more, hence "2.4". In 6/8 a bar
    // is 3 quarters and a unit is half a quarter, so 1.5 is 3 units in, "1.4". Beat 3.9 rounds to
    // index 4, which would read as a fifth beat without the clamp. A NaN beat gives an empty
    // label.
    const BeatLabelCase cases[] = {
        { 1.0, 0.0, 4, 4, "1.2" },
        { 3.0, 0.0, 4, 4, "1.4" },
        { 5.0, 0.0, 4, 4, "2.2" },
        { 1.0, 6.0, 4, 4, "2.4" },    // start bar 2.5
        { 1.5, 0.0, 6, 8, "1.4" },
        { 2.5, 0.0, 6, 8, "1.6" },
        { 3.9, 0.0, 4, 4, "1.4" },    // the rounded index is clamped to the numerator
        { -1.0, 0.0, 4, 4, "0.4" },   // before the first bar
        { 1.0, 0.0, 4, 0, "" },
        { std::nan (""), 0.0, 4, 4, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.beat) + " +" + juce::String (c.startOffset));
        EXPECT_EQ (rulerBeatLabel (c.beat, c.startOffset, c.num, c.den), juce::String (c.expected));
    }
}

struct StrideCase
{
    float labelWidth, scale;
    double beatsPerBar, ppb;
    bool beatNumbers;
    int expected;
};

TEST (RollRulerLabels, BarStride)
{
    // A label needs its width plus 8 pixels times the scale, and the stride doubles until that
    // many bars are wide enough. At 1 pixel a beat a bar is 4 pixels wide, so 28 needs 7 bars and
    // gets 8. The cap of 1024 also ends the search when the beat width is 0.
    const StrideCase cases[] = {
        { 20.0f, 1.0f, 4.0, 10.0, false, 1 },     // 28 px needed, 40 px a bar
        { 20.0f, 1.0f, 4.0, 7.0, false, 1 },      // exactly fits
        { 20.0f, 1.0f, 4.0, 5.0, false, 2 },
        { 20.0f, 1.0f, 4.0, 1.0, false, 8 },
        { 20.0f, 2.0f, 4.0, 5.0, false, 2 },      // 36 px at scale 2
        { 20.0f, 2.0f, 4.0, 4.0, false, 4 },
        { 20.0f, 1.0f, 4.0, 1.0e-6, false, 1024 },
        { 20.0f, 1.0f, 4.0, 0.0, false, 1024 },
        { 20.0f, 1.0f, 4.0, 1.0, true, 1 },       // beat numbers shown: every bar
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ppb) + " x" + juce::String (c.scale));
        EXPECT_EQ (rulerBarStride (c.labelWidth, c.scale, c.beatsPerBar, c.ppb, c.beatNumbers), c.expected);
    }
}

// The counts and alphas run in parallel, one entry for each expected tick level; empty lists mean
// that no ticks are due.
struct TickCase
{
    bool triplet;
    int divs;
    float ppb;
    std::vector<size_t> counts;  // positions per level
    std::vector<float> alphas;
};

TEST (RollRulerLabels, TickLevels)
{
    // Each level holds only positions that the level before it lacks: 8 divisions give 3 and then
    // 4, which makes the 7 inner ticks of a beat. Straight ticks start at 16 pixels a beat and
    // triplets at 12. A division of 16 adds no third level, and a count that does not suit the
    // grid, or a NaN width, gives none.
    const TickCase cases[] = {
        { false, 4, 15.9f, {}, {} },
        { false, 4, 16.0f, { 3 }, { 0.15f } },
        { false, 8, 32.0f, { 3, 4 }, { 0.15f, 0.1f } },
        { false, 8, 260.0f, { 3, 4 }, { 0.45f, 0.1f + 0.25f * 40.0f / 260.0f } },
        { false, 16, 1000.0f, { 3, 4 }, { 0.45f, 0.35f } },
        { false, 3, 500.0f, {}, {} },
        { true, 3, 12.0f, { 2 }, { 0.15f } },
        { true, 6, 130.0f, { 2, 3 }, { 0.3f, 0.1f } },
        { true, 2, 500.0f, {}, {} },
        { false, 8, std::nanf (""), {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.triplet ? "triplet " : "straight ") + juce::String (c.divs) + " @" + juce::String (c.ppb));
        const auto levels = rulerTickLevels (c.triplet, c.divs, c.ppb);
        // Has to stop the case on a mismatch, because the loop indexes the expected lists by the
        // actual number of levels.
        ASSERT_EQ (levels.size(), c.counts.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_EQ (levels[i].fractions.size(), c.counts[i]);
            EXPECT_NEAR (levels[i].alpha, c.alphas[i], 1.0e-5f);
        }
    }
}

// ---- painted ----------------------------------------------------------------------------------

class RollRulerPaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        roll->ruler.pastePosition = -100.0;  // the ruler cursor off screen unless a test sets it
    }

    // Runs both ruler phases into one transparent image. The ticks and the close button's
    // rectangle in roll->ruler then describe this latest paint, so tests read them after it.
    juce::Image paintRuler()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawBeatNumbers (g);
        roll->drawTimelineBar (g);
        return image;
    }

    void checkBarTicks (const juce::Image& image, juce::Colour barColour);
    float s() const { return AppSettings::getInstance().getUiScale(); }
    int hh() const { return roll->headerHeight; }
    int rulerTop() const { return roll->headerHeight - roll->rulerH; }

};

TEST_P (RollRulerPaintTest, BackgroundAndBarTicks)
{
    const auto image = paintRuler();
    const auto ruler = roll->getRulerColour();
    EXPECT_EQ (image.getPixelAt (roll->getWidth() - 2, rulerTop() + 1), ruler);

    // The bar colour is chosen for contrast: dark when the ruler's brightness is above 0.5, light
    // otherwise.
    const auto barColour = juce::Colour (ruler.getBrightness() > 0.5f ? 0xff0f172au : 0xfff1f5f9u);
    checkBarTicks (image, barColour);
}

TEST_P (RollRulerPaintTest, BarNumbersDarkOnABrightRuler)
{
    auto& theme = getTheme();
    // Overwrites the current skin's ruler colour, so the dark numbers are tested under dark skins
    // too.
    theme.skins[static_cast<size_t> (theme.current)].rulerBg = 0xffe2e8f0;
    const auto image = paintRuler();
    EXPECT_EQ (image.getPixelAt (roll->getWidth() - 2, rulerTop() + 1), juce::Colour (0xffe2e8f0u));
    checkBarTicks (image, juce::Colour (0xff0f172au));
}

void RollRulerPaintTest::checkBarTicks (const juce::Image& image, juce::Colour barColour)
{
    // 32 beats visible, about 31 px a beat: every bar is labelled, with beat numbers too.
    int bars = 0;
    // Bar ticks are picked out by their colour together with a top 7 scaled pixels above the
    // header's lower edge; the other ticks in the list are skipped.
    for (const auto& t : roll->ruler.ticks)
        if (t.colour == barColour && std::abs (t.top - (hh() - 7.0f * s())) < 1.0e-3f)
        {
            ++bars;
            const double beat = roll->xToBeat (t.x);
            EXPECT_NEAR (std::fmod (beat, 4.0), 0.0, 1.0e-3) << beat;
        }
    // 32 visible beats of 4/4 make 8 bars, each with one tick.
    EXPECT_EQ (bars, 8);
    const int x0 = roll->keyboardWidth;
    EXPECT_EQ (image.getPixelAt (x0, hh() - 2), barColour);

    // A beat-number tick at beat 1, in the header text colour at 0.55.
    const int x1 = static_cast<int> (roll->beatToX (1.0));
    const auto beatTick = image.getPixelAt (x1, hh() - 2);
    // Compared with a pixel 3 to the right, because the blended tick colour depends on the skin's
    // background.
    EXPECT_NE (beatTick, image.getPixelAt (x1 + 3, hh() - 2));
}

TEST_P (RollRulerPaintTest, NarrowBarsLabelOnlyPowerOfTwoStrides)
{
    AppSettings::getInstance().autoExpandTimeline = false;
    // 4096 beats are 1024 bars, far too many to label one by one at this zoom.
    roll->timelineBeats = 4096;
    roll->zoomX = 1.0f;
    paintRuler();
    const double ppb = roll->getPixelsPerBeat();
    int labelled = 0;
    for (const auto& t : roll->ruler.ticks)
        if (std::abs (t.top - (hh() - 7.0f * s())) < 1.0e-3f)
        {
            ++labelled;
            // Recovers the bar index from the tick's position, at 4 beats a bar; the rounding
            // takes up small float errors.
            const double bar = std::round ((t.x - roll->keyboardWidth) / ppb / 4.0);
            EXPECT_EQ (std::fmod (bar, 32.0), 0.0) << bar;
        }
    EXPECT_GT (labelled, 2);
    // Labels at least 32 bars apart leave at most 1024 / 32 = 32 of them.
    EXPECT_LT (labelled, 33);
}

TEST_P (RollRulerPaintTest, RulerCursorBrightensWhileDragged)
{
    roll->ruler.pastePosition = 4.0;
    const float x = roll->beatToX (4.0);
    const int px = static_cast<int> (x);
    const int py = hh() - static_cast<int> (5.0f * 1.0f);
    auto image = paintRuler();
    EXPECT_EQ (image.getPixelAt (px, py), juce::Colour (roll->playheadColor));

    roll->ruler.pasteDragging = true;
    image = paintRuler();
    const auto lifted = image.getPixelAt (px, py);
    // The green channel is 64 short of white before the drag and only 50 short during it.
    EXPECT_EQ (lifted.getGreen(), 205);  // 191 lifted towards white
    EXPECT_GT (lifted.getBlue(), juce::Colour (roll->playheadColor).getBlue());

    roll->ruler.pastePosition = -100.0;  // off the left edge: not drawn
    image = paintRuler();
    EXPECT_NE (image.getPixelAt (px, py), juce::Colour (roll->playheadColor));
}

TEST_P (RollRulerPaintTest, RangeAndItsCloseButton)
{
    auto& r = roll->ruler;
    r.rangeOn = true;
    r.rangeStart = 2.0;
    r.rangeEnd = 10.0;
    auto image = paintRuler();
    const float x0 = roll->beatToX (2.0), x1 = roll->beatToX (10.0);
    // The button is 12 scaled pixels, but never more than the ruler's height less 4, which leaves
    // 2 pixels above and below it.
    const float u = std::min (12.0f * s(), roll->rulerH - 4.0f);
    EXPECT_EQ (r.rangeCloseRect, juce::Rectangle<float> (x1 - u - 2.0f, rulerTop() + 2.0f, u, u));
    const auto wash = image.getPixelAt (static_cast<int> (x0) + 3, rulerTop() + 1);
    EXPECT_GT (wash.getRed(), wash.getGreen() + 20);

    // Makes the range exactly 2 buttons wide by turning pixels into beats, which is below the 2.5
    // needed, so no button may be stored.
    r.rangeEnd = 2.0 + 2.0 * u / roll->getPixelsPerBeat();  // narrower than 2.5 buttons
    paintRuler();
    EXPECT_TRUE (r.rangeCloseRect.isEmpty());

    r.rangeEnd = 10.0;
    // Painting the wide range again stores the button once more, so the empty rectangle after
    // switching the range off shows that it was cleared.
    paintRuler();
    r.rangeOn = false;
    image = paintRuler();
    EXPECT_TRUE (r.rangeCloseRect.isEmpty());
    EXPECT_EQ (image.getPixelAt (static_cast<int> (x0) + 3, rulerTop() + 1), roll->getRulerColour());
}

TEST_P (RollRulerPaintTest, ScrubLineInTheAccent)
{
    roll->ruler.scrubbing = true;
    // The half pixel puts the line on the centre of pixel column 100, the one sampled below.
    roll->ruler.scrubX = roll->keyboardWidth + 100.5f;
    const auto image = paintRuler();
    // The scrub line runs on below the ruler. Over the transparent grid the pixel holds nothing
    // but the line, so its alpha can be read directly.
    const auto px = image.getPixelAt (roll->keyboardWidth + 100, hh() + 20);
    const auto accent = getTheme().getAccentColour();
    EXPECT_NEAR (px.getFloatAlpha(), 0.698f, 0.02f);
    EXPECT_NEAR (px.getRed(), accent.getRed(), 2);
    EXPECT_NEAR (px.getGreen(), accent.getGreen(), 2);
    EXPECT_NEAR (px.getBlue(), accent.getBlue(), 2);
}

TEST_P (RollRulerPaintTest, DegenerateRollsDrawNothing)
{
    roll->ruler.rangeOn = true;
    roll->ruler.rangeEnd = 10.0;
    // The second size is as wide as the keyboard, so it has height but no room for a single beat.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (roll->keyboardWidth, 300) })
    {
        roll->setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        roll->drawBeatNumbers (g);
        roll->drawTimelineBar (g);
        EXPECT_TRUE (roll->ruler.ticks.empty());
        EXPECT_TRUE (roll->ruler.rangeCloseRect.isEmpty());
    }
    // A usable size is needed again, so that the extreme zooms are what is being tested.
    roll->setSize (1046, 600);
    // One zoom squeezes the whole timeline into almost nothing and the other spreads a beat far
    // past the view. Only getting through the paint is asked for, not any particular picture.
    for (const float zoom : { 1.0e-6f, 1.0e6f })
    {
        roll->zoomX = zoom;
        EXPECT_NO_FATAL_FAILURE (paintRuler());
    }
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollRulerPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
