// The voice panel look: tab shapes, button fonts and backgrounds, tooltip line kinds, sizes and
// placement, and the glyph button.

#include "voice/panel/GlyphButton.h"
#include "voice/panel/VoiceLnF.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Calls the look's drawing and measuring functions directly, without a window, and checks the
// numbers they return or single pixels of an image. The gui member comes first so that JUCE is
// running for as long as the look exists.
class VoiceLnFTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    VoiceLnF look;

    // Paints only the background, neither hovered nor pressed, on a transparent image and returns
    // one pixel from the lower half. Size and position are the same on each call, so two results
    // differ only through the button's colour or enabled state. The look is detached again
    // afterwards, so no button keeps a pointer to it.
    juce::Colour bodyPixel (juce::TextButton& b)
    {
        b.setSize (60, 24);
        b.setLookAndFeel (&look);
        juce::Image im (juce::Image::ARGB, 60, 24, true);
        juce::Graphics g (im);
        look.drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), false, false);
        b.setLookAndFeel (nullptr);
        return im.getPixelAt (30, 18);
    }
};

TEST_F (VoiceLnFTest, TabRadii)
{
    EXPECT_EQ (voiceTabRadii (60.0f, 24.0f), juce::Point<float> (5.0f, 5.0f));
    // The small tab gets radii of half its inner size: (6 - 2 x 0.75) / 2 = 2.25 across and (6 -
    // 0.75) / 2 = 2.625 down. The path is inset by 0.75 at the left and top but reaches the full
    // height at the bottom.
    EXPECT_EQ (voiceTabRadii (6.0f, 6.0f), juce::Point<float> (2.25f, 2.625f));
    const auto bounds = makeVoiceTabPath (60.0f, 24.0f).getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 0.75f);
    EXPECT_FLOAT_EQ (bounds.getY(), 0.75f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 24.0f);
}

TEST_F (VoiceLnFTest, ButtonFontSizes)
{
    // 9.2 is 0.46 of the height 20. At that rate 40 would give 18.4 and 10 would give 4.6, so the
    // next two lines meet the ceiling of 12.5 and the floor of 9. With the flag set, the size goes
    // beyond that ceiling.
    EXPECT_FLOAT_EQ (voiceButtonFontSize (false, 20), 9.2f);
    EXPECT_FLOAT_EQ (voiceButtonFontSize (false, 40), 12.5f);
    EXPECT_FLOAT_EQ (voiceButtonFontSize (false, 10), 9.0f);
    EXPECT_FLOAT_EQ (voiceButtonFontSize (true, 10), 18.0f);
}

TEST_F (VoiceLnFTest, DefaultAndTintedBackgroundsAndTheDisabledVeil)
{
    juce::TextButton plain, clear, tinted, off, inside;
    clear.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    tinted.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff22c55e));
    off.setEnabled (false);
    juce::Component parent;
    // This button stays enabled itself; only its parent is disabled. It must get the same veil as
    // one switched off directly.
    parent.addAndMakeVisible (inside);
    parent.setEnabled (false);

    plain.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f0f14));
    const auto base = bodyPixel (plain);
    EXPECT_EQ (bodyPixel (clear), base);
    EXPECT_NE (bodyPixel (tinted), base);
    inside.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f0f14));
    off.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f0f14));
    const auto veiled = bodyPixel (off);
    EXPECT_LT (veiled.getPerceivedBrightness(), base.getPerceivedBrightness() + 1.0e-6f);
    EXPECT_NE (veiled, base);
    EXPECT_EQ (bodyPixel (inside), veiled);
}

TEST_F (VoiceLnFTest, TooltipLineKinds)
{
    // The rows sit at the limits. A colon after 13 characters ("shape - bends") makes a label,
    // after 14 ("Fourteen chars") it does not. A heading needs capitals before the dash: three are
    // enough, two are too few and thirteen too many.
    struct Case { const char* line; VoiceTipLine kind; };
    const Case cases[] = {
        { "SHAPE - bends the curve", VoiceTipLine::heading },
        { "shape - bends the curve", VoiceTipLine::plain },
        { "shape - bends: the curve", VoiceTipLine::label },
        { "Audio in: the DAW's side-chain", VoiceTipLine::label },
        { "TIP: hold Shift", VoiceTipLine::tip },
        { "Fourteen chars: late", VoiceTipLine::plain },
        { "AB - two capitals", VoiceTipLine::plain },
        { "ABCDEFGHIJKLM - thirteen", VoiceTipLine::plain },
        { "ABC - three", VoiceTipLine::heading },
        { "just words", VoiceTipLine::plain },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyVoiceTipLine (c.line), c.kind) << c.line;
}

TEST_F (VoiceLnFTest, TooltipWidthsAndPlacement)
{
    EXPECT_EQ (look.tipWidth ("ok", 1000), 170);
    const juce::String longLine = juce::String::repeatedString ("wide words ", 20);
    EXPECT_EQ (look.tipWidth (longLine, 1000), 340);
    // A narrow parent wins over the usual maximum: 300 - 20 = 280, below 340. The scale multiplies
    // the limits, so the minimum of 170 becomes 340 at scale 2.
    EXPECT_EQ (look.tipWidth (longLine, 300), 280);
    look.tipScale = 2.0f;
    EXPECT_EQ (look.tipWidth ("ok", 2000), 340);
    look.tipScale = 1.0f;

    // A tip line adds its separator room.
    EXPECT_EQ (look.tipHeight ("one\nTIP: two", 200) - look.tipHeight ("one\nA: two", 200), 6);
    EXPECT_EQ (look.tipHeight ("one\n\n", 200), look.tipHeight ("one", 200));

    // Near the lower right corner the tip ends at least 10 pixels left of the pointer and 6 above
    // it; near the upper left it starts 14 to the right and 18 below.
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const auto lowerRight = look.getTooltipBounds ("tip", { 900, 700 }, parent);
    EXPECT_LE (lowerRight.getRight(), 900 - 10);
    EXPECT_LE (lowerRight.getBottom(), 700 - 6);
    const auto upperLeft = look.getTooltipBounds ("tip", { 100, 100 }, parent);
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (114, 118));
}

TEST_F (VoiceLnFTest, GlyphsDrawDifferently)
{
    GlyphButton b;
    b.setSize (26, 20);
    b.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // A fresh transparent image for each glyph keeps the marks of the previous one out of the
    // comparison.
    const auto draw = [&b] (int glyph) {
        b.setGlyph (glyph);
        juce::Image im (juce::Image::ARGB, 26, 20, true);
        juce::Graphics g (im);
        b.paintButton (g, false, false);
        return im;
    };
    const auto playImage = draw (GlyphButton::play);
    const auto pauseImage = draw (GlyphButton::pause);
    // Play fills the box's left middle; pause leaves the gap between its bars empty.
    EXPECT_EQ (b.getGlyph(), GlyphButton::pause);
    // (13, 10) is the middle of the 26 x 20 button: inside the play shape, but between the two
    // bars of pause. (8, 10) lies on the left bar.
    EXPECT_EQ (playImage.getPixelAt (13, 10), juce::Colours::white);
    EXPECT_NE (pauseImage.getPixelAt (13, 10), juce::Colours::white);
    EXPECT_EQ (pauseImage.getPixelAt (8, 10), juce::Colours::white);
}

} // namespace
} // namespace tq
