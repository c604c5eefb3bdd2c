// The vowel map painted into an image at UI scales 1 and 2 over a real tracker's published
// values: centres, the fading trail, the raw line only with a vowel snap, the template marker and
// "no cal", the OUT marker; its toggles flip the tracker's display flags by mouse.

#include "WidgetTestSupport.h"

#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VowelMap.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The colour of the empty plot, which the tests compare pixels with to tell whether something was
// drawn.
const juce::Colour kField (0xFF07070C);

// Each test runs once per UI scale, given in percent. The tracker is declared before the map
// because the map holds a pointer to it and must be destroyed first.
class VowelMapTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        map.setBounds (0, 0, 200, 160);
        for (size_t i = 0; i < 5; ++i)
        {
            // The five centres land at x 0.1, 0.3, 0.5, 0.7 and 0.9 on the row y 0.5.
            tracker.vowelCentreF1[i] = 0.1f + 0.2f * static_cast<float> (i);
            tracker.vowelCentreF2[i] = 0.5f;
        }
        setMeasured (0.5f, 0.5f);
    }

    // Plot geometry: 6-pixel insets, 13 pixels left for the toggle strip.
    juce::Point<float> at (float x, float y) const
    {
        // This repeats the map's own layout and has to change along with it. At 200 by 160 the
        // plot is 188 by 135, so (0, 0) falls on pixel (6, 141) and (1, 1) on (194, 6); y grows
        // upwards.
        const float pw = static_cast<float> (map.getWidth()) - 12.0f;
        const float ph = static_cast<float> (map.getHeight()) - 12.0f - 13.0f;
        return { 6.0f + pw * x, ph + 6.0f - ph * y };
    }
    juce::Colour pixel (const juce::Image& image, juce::Point<float> p) const
    {
        return image.getPixelAt (static_cast<int> (p.x), static_cast<int> (p.y));
    }
    void setMeasured (float jaw, float tongue)
    {
        // The measured position takes x from the jaw input and y from the tongue input.
        tracker.routeInput[kRouteJaw] = jaw;
        tracker.routeInput[kRouteTongue] = tongue;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    test::ScopedUiScale scale { GetParam() };
    VoiceTracker tracker;
    VowelMap map { &tracker };
};

TEST_P (VowelMapTest, CentresAreDrawnWhereTheyAreStored)
{
    // 1.2 falls at pixel 231.6 of a map 200 wide, so the loop below checks the first four centres.
    // Centre 2 shares its spot with the measured position from SetUp.
    tracker.vowelCentreF1[4] = 1.2f;  // outside the plane: drawn where it falls (off the plot)
    const auto image = test::paintWidget (map);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto c = pixel (image, at (tracker.vowelCentreF1[i].load(), 0.5f));
        EXPECT_GT (c.getBrightness(), kField.getBrightness() + 0.2f) << "centre " << i;
    }
    // Labels sit above their dots.
    const auto label = at (0.1f, 0.5f).translated (0, -9);
    // Where the letters' strokes fall depends on the font, so the brightest pixel of a small box
    // is taken. The box ends above the dot's centre.
    float brightest = 0.0f;
    const auto area = juce::Rectangle<int> (20, 10).withCentre (label.roundToInt());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.4f) << "the label \"oo\"";
}

TEST_P (VowelMapTest, TrailFadesWithAgeAndTheRawLineNeedsAVowelSnap)
{
    // A walk across the plane: one position a paint.
    for (int i = 0; i < 24; ++i)
    {
        setMeasured (0.1f + 0.03f * static_cast<float> (i), 0.8f);
        (void) test::paintWidget (map);
    }
    // Each paint adds one position to the trail, so painting is what moves it on.
    EXPECT_EQ (map.trailCount, 24);
    // The measured position moves away to y 0.2, so its marker covers neither the trail at 0.8 nor
    // the raw line's test points. Halfway between 0.3 and the raw 0.8 is 0.55.
    setMeasured (0.3f, 0.2f);
    tracker.vowelF1 = 0.8f;
    tracker.vowelF2 = 0.2f;
    tracker.vowelTune = 0.0f;
    auto image = test::paintWidget (map);
    // The paint just above added a 25th position, so step 23 is one behind the newest and step 3
    // is 21 behind.
    const auto newer = pixel (image, at (0.1f + 0.03f * 23, 0.8f)), older = pixel (image, at (0.1f + 0.03f * 3, 0.8f));
    EXPECT_GT (newer.getBlue(), older.getBlue() + 20) << "newer trail points are brighter";
    EXPECT_GT (older.getBlue(), kField.getBlue()) << "the 21st older point still shows";
    const auto raw = at (0.8f, 0.2f), midway = at (0.55f, 0.2f);
    EXPECT_LE (test::colourDistance (pixel (image, raw), kField), 4) << "no raw dot without a vowel snap";
    EXPECT_LE (test::colourDistance (pixel (image, midway), kField), 4);

    // Nothing but the snap amount changes, so the dot and line that appear must come from it.
    tracker.vowelTune = 0.5f;
    image = test::paintWidget (map);
    EXPECT_GT (pixel (image, raw).getBlue(), 80) << "raw dot";
    EXPECT_GT (pixel (image, midway).getBlue(), 40) << "raw-to-measured line";

    tracker.mapShowMeas = false;
    image = test::paintWidget (map);
    EXPECT_LE (test::colourDistance (pixel (image, raw), kField), 4) << "MEAS off hides the raw line";
    EXPECT_LE (test::colourDistance (pixel (image, at (0.1f + 0.03f * 23, 0.8f)), kField), 4) << "and the trail";
}

TEST_P (VowelMapTest, TemplateMarkerOnlyWithACalibratedVowel)
{
    tracker.vowelJaw = 0.7f;
    tracker.vowelTongue = 0.3f;
    tracker.vowelMargin = 1.0f;
    // Five pixels right of the marker's centre is on its ring. The nearest vowel centre, at (0.7,
    // 0.5), is 27 pixels higher and does not disturb it.
    const auto ring = at (0.7f, 0.3f).translated (5.0f, 0.0f);
    // Red minus blue is large for amber and near zero for white or grey, so other marks don't pass
    // for the ring.
    const auto amber = [&] (const juce::Image& image) {
        const auto c = pixel (image, ring);
        return c.getRed() - c.getBlue();
    };
    // The area is looked up at each call because it is empty until a paint has filled it.
    const auto cell = [&] { return map.toggleAreas[2]; };
    tracker.vowel = -1;
    auto image = test::paintWidget (map);
    EXPECT_LT (amber (image), 20) << "no marker before calibration";
    const auto dot = cell().getPosition().translated (2, cell().getHeight() / 2);
    const auto dimDot = image.getPixelAt (dot.x, dot.y);

    // There are five centres, numbered 0 to 4. A larger number is read as the last one and still
    // counts as calibrated.
    tracker.vowel = 7;  // above 4 reads EE
    image = test::paintWidget (map);
    EXPECT_GT (amber (image), 100);
    const auto litDot = image.getPixelAt (dot.x, dot.y);
    EXPECT_GT (litDot.getRed(), dimDot.getRed() + 80) << "TMPL lit, \"no cal\" dimmed";

    tracker.mapShowTmpl = false;
    image = test::paintWidget (map);
    EXPECT_LT (amber (image), 20);
}

TEST_P (VowelMapTest, OutMarkerShowsWhatTheRoutesSend)
{
    tracker.routeOutput[kRouteJaw] = 0.25f;
    // The OUT marker is held inside the plot, unlike the vowel centres, which may fall outside it.
    tracker.routeOutput[kRouteTongue] = 1.5f;  // clamped to the top edge
    const auto o = at (0.25f, 1.0f);
    auto image = test::paintWidget (map);
    EXPECT_LE (test::colourDistance (pixel (image, o), juce::Colour (0xFF22C55E)), 30);
    EXPECT_GT (pixel (image, o.translated (3.8f, 0)).getBrightness(), 0.8f) << "white ring";
    tracker.mapShowOut = false;
    image = test::paintWidget (map);
    // The marker's green is 197, so a value below 60 means it is gone.
    EXPECT_LT (pixel (image, o).getGreen(), 60);
}

TEST_P (VowelMapTest, TogglesFlipTheTrackerFlagsByMouse)
{
    // This point lies in the strip along the bottom, but nothing has been painted yet, so the
    // click must change nothing.
    map.mouseDown (test::widgetMouse (map, { 10.0f, 155.0f }));
    EXPECT_TRUE (tracker.mapShowOut.load()) << "no hit areas before the first paint";

    (void) test::paintWidget (map);
    std::atomic<bool>* flags[] = { &tracker.mapShowOut, &tracker.mapShowMeas, &tracker.mapShowTmpl };
    for (size_t k = 0; k < 3; ++k)
    {
        const auto centre = map.toggleAreas[k].getCentre().toFloat();
        map.mouseDown (test::widgetMouse (map, centre));
        // Toggles are clicked left in the off state as the loop goes on. After k = 1, OUT and MEAS
        // are off and TMPL is still on, which also shows that a click leaves the other flags
        // alone.
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ (flags[j]->load(), j > k) << "after toggle " << k;
    }
    EXPECT_EQ (tracker.vowel.load(), -1) << "TMPL flips while it reads \"no cal\" too";
    // A second click on the same toggle turns it back on, so it flips the flag and doesn't just
    // clear it.
    map.mouseDown (test::widgetMouse (map, map.toggleAreas[0].getCentre().toFloat()));
    EXPECT_TRUE (tracker.mapShowOut.load());
    map.mouseDown (test::widgetMouse (map, { 100.0f, 50.0f }));  // the plot: a miss
    EXPECT_TRUE (tracker.mapShowOut.load());
    EXPECT_FALSE (tracker.mapShowMeas.load());
}

TEST_P (VowelMapTest, TinyMapsPaintAndTheTimerNeedsTheOwnVisibleFlag)
{
    // After insets and strip, 10 by 20 leaves a plot of -2 by -5. Painting has to cope with that,
    // and the toggles stay at the top inset of 6 and do not move above it.
    map.setBounds (0, 0, 10, 20);
    (void) test::paintWidget (map);
    EXPECT_EQ (map.toggleAreas[0].getY(), 6);
    map.setVisible (false);
    map.timerCallback();  // repaints nothing, changes nothing
    // The single position came from the paint above; the timer call on the hidden map adds none.
    EXPECT_EQ (map.trailCount, 1);
}

// The percentages become part of the test names, Scale100 and Scale200, so a failure tells which
// scale broke.
INSTANTIATE_TEST_SUITE_P (UiScales, VowelMapTest, ::testing::Values (100, 200),
                          [] (const auto& info) { return "Scale" + std::to_string (info.param); });

} // namespace
} // namespace tq
