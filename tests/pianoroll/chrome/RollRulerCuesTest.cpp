// Trigger cues on the ruler: palette and texts, and the cues painted into an image.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/core/RollSkinScaleFixture.h"

#include "pianoroll/chrome/RollRuler.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

TEST (RollRulerCueRules, PaletteColoursAndNames)
{
    EXPECT_EQ (getTriggerCueColour (0), juce::Colour (0xff22d3eeu));
    EXPECT_EQ (getTriggerCueColour (9), juce::Colour (0xfff59e0bu));  // wraps at 8
    // A negative index also lands in the palette, and not on the colour of index 1, so the sign is
    // not simply dropped.
    EXPECT_EQ (getTriggerCueColour (-1), juce::Colour (0xfffb923cu));

    TriggerCue cue;
    cue.colorIndex = 1;
    EXPECT_EQ (triggerCueDrawColour (cue, false), juce::Colour (0xfff59e0bu));
    // Highlighting shrinks each channel's distance to 255 by the factor 0.7692308 and cuts off the
    // fraction: red 245 becomes 247 and blue 11 becomes 67.
    const auto lifted = triggerCueDrawColour (cue, true);
    EXPECT_EQ (lifted.getRed(), static_cast<juce::uint8> (255.0f - (255.0f - 0xf5) * 0.7692308f));
    EXPECT_EQ (lifted.getBlue(), static_cast<juce::uint8> (255.0f - (255.0f - 0x0b) * 0.7692308f));
    // Being disabled outranks the highlight: the flag is still true here, yet the plain grey comes
    // back.
    cue.enabled = false;
    EXPECT_EQ (triggerCueDrawColour (cue, true), juce::Colour (71, 85, 105));

    // The index counts from 0 and the fallback name from 1; a name of the cue's own replaces it.
    EXPECT_EQ (triggerCueName (cue, 2), juce::String ("Trigger 3"));
    cue.name = "Verse";
    EXPECT_EQ (triggerCueName (cue, 2), juce::String ("Verse"));
}

// Sets only the beat, colour and enabled flag. The end and loop-back beats keep their defaults, so
// a test that needs a span has to fill them in.
TriggerCue makeCue (double beat, int colour, bool enabled = true)
{
    TriggerCue c;
    c.beat = beat;
    c.colorIndex = colour;
    c.enabled = enabled;
    return c;
}

// Feeds the ruler through two callbacks, one for the trigger mode and one for the dialog's cue
// list. Both read the fixture's members when they are called, so a test can change the selection
// or the mode between two paints without setting the callbacks again.
class RollRulerCuePaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        roll->status.triggerMode = [this] { return triggerMode; };
        cues = { makeCue (4.0, 0), makeCue (12.0, 3, false) };
        cues[0].endBeat = 8.0;
        cues[0].loopBack = 6.0;
        roll->triggerDialogCues = [this] { return RollTriggerDialogCues { &cues, selected }; };
    }

    // The image starts fully transparent and receives only the cues, so an alpha of 0 means that
    // no cue touched the pixel.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawTriggerCues (g);
        return image;
    }

    // The middle of a cue's diamond.
    juce::Colour flag (const juce::Image& image, double beat, float size) const
    {
        // A diamond's middle is its size plus 1 above the header's lower edge: 6 pixels up for the
        // normal size 5, and 8 for the selected size 7.
        return image.getPixelAt (static_cast<int> (roll->beatToX (beat)), static_cast<int> (roll->headerHeight - size - 1.0f));
    }

    TriggerCueList cues;
    int selected = -1;
    bool triggerMode = true;
};

TEST_P (RollRulerCuePaintTest, DialogShowsEveryCueAndTheSelectedSpan)
{
    auto image = paint();
    const auto first = flag (image, 4.0, 5.0f);
    EXPECT_GT (first.getAlpha(), 200);
    EXPECT_GT (first.getBlue(), first.getRed());  // cyan
    const auto disabled = flag (image, 12.0, 5.0f);
    EXPECT_GT (disabled.getAlpha(), 200);
    EXPECT_NEAR (disabled.getRed(), 71, 10);  // grey (71, 85, 105) at 0.9
    EXPECT_NEAR (disabled.getBlue(), 105, 12);

    const int rulerMid = roll->headerHeight - roll->rulerH / 2;
    // Beat 7 lies within the first cue's span of 4 to 8, but with nothing selected the span must
    // stay undrawn.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (roll->beatToX (7.0)), rulerMid).getAlpha(), 0);  // no span yet

    selected = 0;
    image = paint();
    EXPECT_GT (flag (image, 4.0, 7.0f).getAlpha(), 200);  // the bigger diamond
    // Sampled 40 pixels below the header, since the selected span also reaches down into the grid.
    // Beat 7.5 is inside it and beat 9 past its end.
    const auto span = image.getPixelAt (static_cast<int> (roll->beatToX (7.5)), roll->headerHeight + 40);
    EXPECT_GT (span.getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (static_cast<int> (roll->beatToX (9.0)), roll->headerHeight + 40).getAlpha(), 0);
    // The loop-back pill sits on the ruler's lower edge at beat 6.
    EXPECT_GT (image.getPixelAt (static_cast<int> (roll->beatToX (6.0)) + 3, roll->headerHeight - 3).getAlpha(), 100);
}

TEST_P (RollRulerCuePaintTest, NothingOutsideTriggerMode)
{
    triggerMode = false;
    // A cue is selected on purpose, so that the mode alone has to suppress both the diamonds and
    // the span.
    selected = 0;
    const auto image = paint();
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

class RollRulerProcessorCueTest : public RollProcessorTest
{
};

// No dialog list is set here, so the cues come from the processor. Unlike the dialog's list, this
// path leaves the disabled cue out altogether.
TEST_F (RollRulerProcessorCueTest, ProcessorCuesShowOnlyEnabledOnesFaintly)
{
    bind();
    roll->status.triggerMode = [] { return true; };
    processor->triggerCues = { makeCue (4.0, 0), makeCue (12.0, 3, false) };
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->drawTriggerCues (g);
    }
    const int y = roll->headerHeight - 6;
    const auto shown = image.getPixelAt (static_cast<int> (roll->beatToX (4.0)), y);
    EXPECT_GT (shown.getAlpha(), 40);
    // A strength of 0.35 is an alpha of about 89, well inside the range of 40 to 140.
    EXPECT_LT (shown.getAlpha(), 140);  // strength 0.35
    EXPECT_EQ (image.getPixelAt (static_cast<int> (roll->beatToX (12.0)), y).getAlpha(), 0);
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollRulerCuePaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
