// The status bar's message life (set, clear, fade out and back in), its repaint rule, the text
// splits of both modes and where its panel goes.

#include "HeaderTestSupport.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "editor/header/StatusBar.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Passing this one-character string as the first argument of setMessage is what puts the bar into
// two-line mode. An empty first argument gives the one-line mode.
const juce::String kMusic = juce::String::charToString (StatusBar::kTwoLineGlyph);

// The parameter is the UI scale in percent. The tests step the bar by calling animate themselves,
// so a tick here is one call and no timer or waiting is involved.
class StatusBarTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // AppSettings is one object shared by the whole test program, so the old scale is read
        // before it is overwritten and put back in TearDown, which also runs after a failed check.
        saved = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = GetParam();
        bar.setBounds (0, 0, 600, 80);
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }

    // Returns the difference in the repaint counter and not its total, so requests made earlier by
    // setMessage or clear do not count.
    int ticksAndRepaints (int ticks)
    {
        const int before = bar.getRepaintRequests();
        for (int i = 0; i < ticks; ++i)
            bar.animate();
        return bar.getRepaintRequests() - before;
    }

    int saved = 100;
    StatusBar bar;
};

TEST_P (StatusBarTest, ScriptedSetClearAndFade)
{
    bar.setMessage ({}, "Hello", {});
    EXPECT_EQ (bar.alpha, 1.0f) << "appears at once";
    EXPECT_EQ (bar.getRepaintRequests(), 1);

    for (int i = 0; i < 5; ++i)
        bar.setMessage ({}, "Hello", {});
    EXPECT_EQ (ticksAndRepaints (3), 0) << "the same message at full alpha repaints nothing";
    EXPECT_EQ (bar.getRepaintRequests(), 1);

    // Clearing starts the fade and keeps the text, because the text is still needed for painting
    // until alpha reaches 0. Each tick takes off 0.06, so five ticks lead from 1.0 to 0.7.
    bar.clear();
    EXPECT_EQ (bar.shownText, "Hello") << "clearing fades the message out";
    EXPECT_EQ (ticksAndRepaints (5), 5);
    EXPECT_NEAR (bar.alpha, 0.7f, 1.0e-5f);

    // The same message again during the fade turns it into a fade-in.
    bar.setMessage ({}, "Hello", {});
    EXPECT_NEAR (bar.alpha, 0.7f, 1.0e-5f);
    // From 0.7 three steps of 0.1 should reach 1, but float rounding can leave alpha just below
    // it, which costs a fourth tick. The limit of 10 ends the loop if the fade-in stalls.
    int fadeIn = 0;
    while (bar.alpha < 1.0f && fadeIn < 10)
    {
        EXPECT_EQ (ticksAndRepaints (1), 1);
        ++fadeIn;
    }
    EXPECT_GE (fadeIn, 3);
    EXPECT_LE (fadeIn, 4) << "+0.1 a tick";
    EXPECT_EQ (ticksAndRepaints (2), 0);

    // A different message replaces the shown one without a fade.
    bar.clear();
    // One tick brings alpha below 1, so the check for 1.0 after the new message proves that alpha
    // was reset and had not simply stayed there.
    bar.animate();
    bar.setMessage ({}, "Other", {});
    EXPECT_EQ (bar.shownText, "Other");
    EXPECT_EQ (bar.alpha, 1.0f);

    // A full fade-out takes 17 ticks and empties the message.
    bar.clear();
    // Sixteen ticks take off 0.96 and leave about 0.04. The seventeenth would go below zero, so
    // alpha stops at 0 and the text is emptied on that same tick.
    EXPECT_EQ (ticksAndRepaints (16), 16);
    EXPECT_GT (bar.alpha, 0.0f);
    EXPECT_EQ (ticksAndRepaints (1), 1);
    EXPECT_EQ (bar.alpha, 0.0f);
    EXPECT_TRUE (bar.shownText.isEmpty());
    EXPECT_EQ (ticksAndRepaints (3), 0) << "idle";
}

TEST_P (StatusBarTest, HoverEasesAQuarterOfTheWay)
{
    bar.setMessage (kMusic, "Key: C|Bar 1", {});
    EXPECT_TRUE (bar.isTwoLineMode());
    bar.hoverTarget = true;
    EXPECT_EQ (ticksAndRepaints (1), 1);
    EXPECT_NEAR (bar.hover, 0.25f, 1.0e-6f);
    // Each tick covers a quarter of the distance left: 0.25, then 0.4375, and so on. The rest
    // shrinks by a factor of 0.75 and would not reach zero by itself, so the snap is needed. It
    // falls under 0.001 after about 25 ticks, hence the bound of 30.
    int ticks = 1;
    while (bar.hover < 1.0f && ticks < 100)
    {
        bar.animate();
        ++ticks;
    }
    EXPECT_EQ (bar.hover, 1.0f) << "snaps once within 0.001";
    EXPECT_LT (ticks, 30);
    EXPECT_EQ (ticksAndRepaints (2), 0);
}

TEST_P (StatusBarTest, PanelBoundsInBothModes)
{
    // This is the scale as a factor, 1 for 100 percent and 2 for 200, unlike the percent stored in
    // uiScale.
    const float s = AppSettings::getInstance().getUiScale();
    const float W = 600.0f, H = 80.0f;

    test::paintToImage (bar);
    EXPECT_TRUE (bar.panelBounds.isEmpty()) << "nothing shown";

    bar.setMessage ({}, "Plain text", {});
    test::paintToImage (bar);
    const float textWidth = makeSairaRegularFont (11.0f).getStringWidthFloat ("Plain text");
    EXPECT_FLOAT_EQ (bar.panelBounds.getX(), 0.0f);
    // At scale 1 the panel starts at 59 and is 20 high, at scale 2 it starts at 37 and is 42 high.
    // Both end at 79, one pixel above the bottom of the bar.
    EXPECT_FLOAT_EQ (bar.panelBounds.getY(), H - 22.0f * s + 1.0f);
    EXPECT_FLOAT_EQ (bar.panelBounds.getHeight(), 22.0f * s - 2.0f);
    EXPECT_NEAR (bar.panelBounds.getWidth(), 12.0f * s + 8.0f * s + textWidth, 0.01f);

    // Two-line: centred on the bar, or on centreX, clamped into the bar.
    bar.setMessage (kMusic, "Key: C major|Bar 3", {});
    test::paintToImage (bar);
    const float w = bar.panelBounds.getWidth();
    EXPECT_FLOAT_EQ (bar.panelBounds.getHeight(), 38.0f * s);
    EXPECT_FLOAT_EQ (bar.panelBounds.getY(), H - 38.0f * s - 1.0f);
    EXPECT_NEAR (bar.panelBounds.getCentreX(), W / 2.0f, 0.01f);
    // Centred on 10 the panel would start left of the bar, so it is pushed to 0. Centred on 590 it
    // would pass 600, so its right edge is held there.
    bar.centreX = 10.0f;
    test::paintToImage (bar);
    EXPECT_FLOAT_EQ (bar.panelBounds.getX(), 0.0f);
    bar.centreX = 590.0f;
    test::paintToImage (bar);
    EXPECT_NEAR (bar.panelBounds.getRight(), W, 0.01f);

    // The width grows and is kept while shown, until the message has faded out.
    bar.setMessage (kMusic, "Bar 4", {});
    // "Bar 4" alone needs less room than the message before it, so an equal width shows that the
    // panel does not shrink between messages.
    test::paintToImage (bar);
    EXPECT_FLOAT_EQ (bar.panelBounds.getWidth(), w);
    bar.clear();
    // Twenty ticks are more than the 17 of a full fade, so the text is gone before the next paint.
    for (int i = 0; i < 20; ++i)
        bar.animate();
    test::paintToImage (bar);
    EXPECT_TRUE (bar.panelBounds.isEmpty());
    EXPECT_EQ (bar.panelWidth, 0.0f);

    // A bar narrower than the message holds the panel (the message shows its whole words that fit).
    bar.setBounds (0, 0, 40, 80);
    // At scale 2 the paddings of 24 and 16 already use up all 40 pixels, so this case also covers
    // a bar with no room left for text.
    bar.setMessage ({}, "A long message that does not fit", {});
    test::paintToImage (bar);
    EXPECT_FLOAT_EQ (bar.panelBounds.getX(), 0.0f);
    EXPECT_GT (bar.panelBounds.getWidth(), 0.0f);
    EXPECT_LE (bar.panelBounds.getRight(), 40.0f);
}

INSTANTIATE_TEST_SUITE_P (Scales, StatusBarTest, ::testing::Values (100, 200));

TEST (StatusBarText, OneLineSplit)
{
    struct Case
    {
        const char* text;
        bool hasHead;
        const char* head;
        juce::StringArray parts;
    };
    // The part before the first bar becomes the head, trimmed and with a colon added. Without a
    // bar, or with one at the very start, there is no head. The parts are trimmed too, but an
    // empty one between two bars is kept: "a||b " gives "a", "" and "b".
    const Case cases[] = {
        { "Plain", false, "", {} },
        { "|starts with a bar", false, "", {} },
        { "Snap  | 1/4 | Triplets", true, "Snap:", { "1/4", "Triplets" } },
        { "Tool|a||b ", true, "Tool:", { "a", "", "b" } },
    };
    for (const auto& c : cases)
    {
        const auto f = splitStatusLine (c.text);
        EXPECT_EQ (f.hasHead, c.hasHead) << c.text;
        EXPECT_EQ (f.head, c.head) << c.text;
        EXPECT_EQ (f.parts, c.parts) << c.text;
    }
    // The tail keeps the spacing around later bars; just the spaces after the first bar are
    // removed.
    EXPECT_EQ (splitStatusLine ("Snap  |  1/4 | x").tail, "1/4 | x") << "measured as written";
}

TEST (StatusBarText, TwoLineSplit)
{
    const juce::String dash = juce::String::charToString (0x2014);
    struct Case
    {
        const char* text;
        juce::String keys, info;
    };
    // Here empty parts are dropped, unlike in the one-line split. Parts that start with "Key", in
    // that exact case, go to the key line and the others to the info line, joined by three spaces.
    // An empty key line shows a dash, while an empty info line stays empty.
    const Case cases[] = {
        { "Key: C | Bar 3 |  | Keys held 2", "Key: C   Keys held 2", "Bar 3" },
        { "Bar 1|Beat 2", dash, "Bar 1   Beat 2" },
        { " | ", dash, "" },
        { "key lower|Key upper", "Key upper", "key lower" },
    };
    for (const auto& c : cases)
    {
        const auto lines = splitStatusTwoLines (c.text);
        EXPECT_EQ (lines.keyLine, c.keys) << c.text;
        EXPECT_EQ (lines.infoLine, c.info) << c.text;
    }
}

TEST (StatusBarText, EmphasisBrightensDarkAccents)
{
    EXPECT_EQ (statusEmphasisColour (juce::Colour (0xFF38BDF8)), juce::Colour (0xFF38BDF8));
    // Every colour channel moves the same share of its way to 255, a little over 47 percent: red
    // and green go from 0 to 121 and blue from 128 to 188. The lighter accent above comes back
    // unchanged.
    EXPECT_EQ (statusEmphasisColour (juce::Colour (0xFF000080)), juce::Colour (0xFF7979BC));
}

} // namespace
} // namespace tq
