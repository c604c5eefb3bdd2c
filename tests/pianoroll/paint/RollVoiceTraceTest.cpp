// The live voice trace: lines, gaps, bands and the level line, read from painted pixels.

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"

namespace tq::test
{
namespace
{

class RollVoiceTraceTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->voiceTraceVisible = true;
        roll->resetVoiceTrace (-1);
        roll->scrollRows = 55.0f;  // pitch 60 twelve rows down
        roll->paintSlots.fill (PaintSlot::grid, nullptr);  // a plain canvas under the layer
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    float rowH() const { return (roll->getHeightF() - roll->headerHeight) / (128.0f / roll->zoomY); }
    float yOf (float pitch) const { return roll->headerHeight + (127.0f - pitch - roll->scrollRows) * rowH() + rowH() / 2.0f; }
    int xOf (double beat) const { return static_cast<int> (roll->beatToX (beat)); }

    void add (float beat, float pitch, float pressure = -1.0f, float route = -1.0f)
    {
        roll->voiceTrace.push_back ({ beat, -1.0f, pitch, route, pressure, -1.0f, -1.0f });
    }

    bool isBackground (juce::Colour c) const { return c == getTheme().getBackgroundColour(); }
};

TEST_F (RollVoiceTraceTest, PitchLineWithAGapWhereNoPitchWasHeard)
{
    add (1.0f, 60.0f);
    add (3.0f, 60.0f);
    add (5.0f, 0.0f);  // no pitch
    add (7.0f, 60.0f);
    add (9.0f, 60.0f);
    const auto image = paint();
    const int y = static_cast<int> (yOf (60.0f));
    EXPECT_FALSE (isBackground (image.getPixelAt (xOf (2.0), y)));
    EXPECT_TRUE (isBackground (image.getPixelAt (xOf (4.0), y)));
    EXPECT_TRUE (isBackground (image.getPixelAt (xOf (6.0), y)));
    EXPECT_FALSE (isBackground (image.getPixelAt (xOf (8.0), y)));
}

TEST_F (RollVoiceTraceTest, OnePointDrawsNothingAndBandsNeedTheirOutputs)
{
    add (1.0f, 60.0f, 1.0f);
    const int y = static_cast<int> (yOf (60.0f));
    EXPECT_TRUE (isBackground (paint().getPixelAt (xOf (1.0) + 2, y)));

    add (3.0f, 60.0f, 1.0f);
    const int bandY = static_cast<int> (yOf (60.0f) - rowH() * 0.95f / 4.0f);
    EXPECT_FALSE (isBackground (paint().getPixelAt (xOf (2.0), bandY)));
    roll->voiceTrace[1].pressure = -1.0f;
    EXPECT_TRUE (isBackground (paint().getPixelAt (xOf (2.0), bandY)));
}

TEST_F (RollVoiceTraceTest, LevelLineOnlyInTheOpenPanelWhileARouteRecords)
{
    add (1.0f, 60.0f, -1.0f, 0.5f);
    add (3.0f, 60.0f, -1.0f, 0.5f);
    roll->setExpressionPanelOpen (true);
    const auto area = roll->getRollContentArea();
    const float laneTop = area.getBottom() + roll->expressionStripHeight + 18.0f;
    const int y = static_cast<int> (laneTop + roll->expressionLaneHeight * 0.5f);

    // Compared with the lane as painted without a recording route.
    roll->voiceTraceTake = -1;
    const auto lane = paint().getPixelAt (xOf (2.0), y);
    roll->voiceTraceTake = 1;
    EXPECT_NE (paint().getPixelAt (xOf (2.0), y), lane);
    roll->appendVoiceTracePoint (5.0, -1.0f, 60.0f, 0.5f, 2, -1.0f, -1.0f, -1.0f);  // another route
    const auto image = paint();
    EXPECT_EQ (image.getPixelAt (xOf (2.0), y), lane);  // the old level line is gone
    EXPECT_FALSE (isBackground (image.getPixelAt (xOf (2.0), static_cast<int> (yOf (60.0f)))));  // its pitch stays
}

} // namespace
} // namespace tq::test
