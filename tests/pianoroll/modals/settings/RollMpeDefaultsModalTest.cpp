// The MPE Expression Defaults modal: Auto and Manual, the sliders and closing.

#include "SettingsModalFixture.h"

namespace tq::test
{

// Opens the MPE defaults panel by setting its flag on the roll, paints it into an image and then
// drives it with presses and drags aimed at the rectangles in layout(). What the input did is read
// back from the roll: the mode, the open flag, the held slider and the manual values. SetUp paints
// once so that a test starts with rectangles to aim at, and a test that switches to Manual paints
// again before it uses the sliders.
class RollMpeDefaultsTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        roll->mpeDefaultsOpen = true;
        paint();
    }
    juce::Image paint() { return paintSlot (PaintSlot::mpeDefaultsModal); }
    const RollMpeDefaultsLayout& layout() const { return roll->settingsModals.mpe; }
    // The fraction is not limited to 0..1: 1.6 gives a point past the right end of the track and
    // -0.7 one before its left end, which the clamping test relies on.
    juce::Point<float> onTrack (int slider, float fraction) const
    {
        const auto& t = layout().tracks[static_cast<size_t> (slider)];
        return { t.getX() + fraction * t.getWidth(), t.getCentreY() };
    }
};

TEST_F (RollMpeDefaultsTest, PanelFrameAndSegmentsAtBothScales)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        const auto image = paint();
        const auto& L = layout();
        EXPECT_GE (L.panel.getWidth(), 340.0f * s) << percent;
        // The two segments share what is left after 44 px: a panel 340 px wide at 100% gives (340
        // - 44) / 2 = 148 px each.
        EXPECT_NEAR (L.autoRect.getWidth(), (L.panel.getWidth() - 44.0f * s) / 2.0f, 0.01f);
        // backdrop over black outside the panel, the panel's gradient inside
        EXPECT_TRUE (near (at (image, { 2.0f, 2.0f }), juce::Colour (0xFF000000).overlaidWith (juce::Colour (0xCC0A0F1A))));
        const auto inside = at (image, { L.panel.getX() + 10.0f * s, L.panel.getCentreY() });
        EXPECT_LT (inside.getBrightness(), 0.12f);
        // Auto selected: its fill is the accent at alpha 0x2E, Manual the dark gradient
        const auto accent = getTheme().getAccentColour();
        const auto autoMid = at (image, { L.autoRect.getX() + 6.0f * s, L.autoRect.getY() + 6.0f * s });
        const auto manualMid = at (image, { L.manualRect.getX() + 6.0f * s, L.manualRect.getY() + 6.0f * s });
        EXPECT_GT (autoMid.getBrightness(), manualMid.getBrightness()) << percent;
        (void) accent;
    }
}

TEST_F (RollMpeDefaultsTest, PressesSwitchModeAndClose)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const RollMpeDefaultsLayout&)> where;
        int mode;
        bool open;
    };
    // The order matters, because the mode carries over from row to row: Manual leaves 1, Auto has
    // to bring it back to 0, and the last three rows show that other presses keep that 0.
    const Case cases[] = {
        { "Manual", [] (const RollMpeDefaultsLayout& l) { return l.manualRect.getCentre(); }, 1, true },
        { "Auto", [] (const RollMpeDefaultsLayout& l) { return l.autoRect.getCentre(); }, 0, true },
        { "inside, on nothing", [] (const RollMpeDefaultsLayout& l) { return l.panel.getPosition().translated (3.0f, 3.0f); }, 0, true },
        { "Close", [] (const RollMpeDefaultsLayout& l) { return l.closeRect.getCentre(); }, 0, false },
        { "outside", [] (const RollMpeDefaultsLayout&) { return juce::Point<float> (2.0f, 2.0f); }, 0, false },
    };
    for (const auto& c : cases)
    {
        roll->mpeDefaultsOpen = true;
        paint();
        pressAt (c.where (layout()));
        EXPECT_EQ (roll->mpeDefaultsMode, c.mode) << c.name;
        EXPECT_EQ (roll->mpeDefaultsOpen, c.open) << c.name;
    }
}

TEST_F (RollMpeDefaultsTest, AutoModeSlidersOnlyShowTheAutoSet)
{
    roll->lastPressure = 0.426;
    // In Auto the press must neither take hold of a slider (-1 means none is held) nor move the
    // manual value to 0.9.
    pressAt (onTrack (0, 0.9f));
    EXPECT_EQ (roll->manualPressure, 1.0);
    EXPECT_EQ (roll->panelSliders.mpeDefaultsSlider, -1);
    paint();
    EXPECT_TRUE (roll->mpeDefaultsOpen);

    pressAt (layout().manualRect.getCentre());
    paint();
    // Manual shows the manual set: the pressure knob sits at the track's end (1.0), not at 0.426
    const auto image = paint();
    const auto knob = onTrack (0, 1.0f);
    const auto knobPixel = at (image, { knob.x - 1.0f, layout().tracks[0].getY() + 2.0f });
    EXPECT_TRUE (near (knobPixel, juce::Colours::white, 40)) << knobPixel.toDisplayString (true);
}

TEST_F (RollMpeDefaultsTest, ManualSliderDragClampsAndReleaseEndsIt)
{
    pressAt (layout().manualRect.getCentre());
    paint();
    const auto start = onTrack (1, 0.25f);
    pressAt (start);
    EXPECT_EQ (roll->panelSliders.mpeDefaultsSlider, 1);
    EXPECT_NEAR (roll->manualSlide, 0.25, 0.01);
    // Past the right end the value stops at 1.0, and the next drag, still counted from the same
    // press point, stops at 0.0.
    dragTo (start, onTrack (1, 1.6f));
    EXPECT_EQ (roll->manualSlide, 1.0);
    dragTo (start, onTrack (1, -0.7f));
    EXPECT_EQ (roll->manualSlide, 0.0);
    releaseAt (onTrack (1, -0.7f));
    EXPECT_EQ (roll->panelSliders.mpeDefaultsSlider, -1);
    // The other manual values keep what they had before the drag, so slider 1 writes to
    // manualSlide alone.
    EXPECT_EQ (roll->manualPressure, 1.0);
    EXPECT_EQ (roll->manualPan, 0.5);
}

TEST_F (RollMpeDefaultsTest, SmallRollPlacesThePanelAtFourPixels)
{
    // A panel at least 340 px wide cannot be centred in 200 px: its left edge would be at (200 -
    // 340) / 2 = -70. It must start at 4 instead and keep its width.
    roll->setSize (200, 150);
    paint();
    EXPECT_EQ (layout().panel.getX(), 4.0f);
    EXPECT_EQ (layout().panel.getY(), 4.0f);
    EXPECT_GE (layout().panel.getWidth(), 340.0f);
}

} // namespace tq::test
