/*
 * Calls a button's mouseUp and paint code directly, without a window on screen. Hand-made mouse
 * events test which releases run the action, and a small image painted with a chosen palette tests
 * the active colour.
 */
#include "video/VideoChromeButton.h"
#include "video/window/VideoWindowFixture.h"

namespace tq::videotest
{
namespace
{

juce::MouseEvent release (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
             juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false };
}

TEST (VideoChromeButton, ALeftReleaseInsideRunsTheActionARightReleaseNever)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VideoChromeButton b;
    b.setSize (60, 26);
    int runs = 0;
    b.action = [&] (const juce::MouseEvent&) { ++runs; };
    b.mouseUp (release (b, { 10, 10 }, juce::ModifierKeys::leftButtonModifier));
    b.mouseUp (release (b, { 10, 10 }, juce::ModifierKeys::rightButtonModifier));
    // x = 70 lies outside the 60 wide button, so this left release must not count.
    b.mouseUp (release (b, { 70, 10 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (runs, 1);
}

TEST (VideoChromeButton, ActiveButtonsTakeTheWarmAccent)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VideoChromeButton b;
    b.setSize (60, 26);
    VideoWindow::Palette p;
    for (auto& c : p.colours)
        c = juce::Colour (0xff101010);
    // The other colours are nearly black, so a bright pixel can only come from this entry.
    p.colours[7] = juce::Colour (0xfffbbf24);
    b.palette = [p] { return p; };
    auto centreOf = [&]
    {
        juce::Image img (juce::Image::ARGB, 60, 26, true);
        juce::Graphics g (img);
        b.paintEntireComponent (g, false);
        return img.getPixelAt (4, 20);
    };
    const auto inactive = centreOf();
    b.active = true;
    const auto active = centreOf();
    EXPECT_LT (inactive.getRed(), 0x20);
    EXPECT_GT (active.getRed(), 0xc0);
    EXPECT_GT (active.getGreen(), 0x90);
    // The expected values fit 255 - 255 / (1 + 1.0) = 127.5, rounded to 128, and 200 / (1 + 0.25)
    // = 160.
    EXPECT_EQ (VideoChromeButton::brighten (juce::Colour (0xff000000), 1.0f).getRed(), 128);
    EXPECT_EQ (VideoChromeButton::darken (juce::Colour (0xffc8c8c8), 0.25f).getRed(), 160);
}

} // namespace
} // namespace tq::videotest
