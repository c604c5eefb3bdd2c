// The rich tooltip look: line kinds and their colours from the attributed strings, and the
// tooltip's size and placement for short, long and mixed tips at two UI scales.

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "app/VoiceStyle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using VoiceStyle::TipLineKind;

// Holds the shared UI scale at a given percent for its lifetime, then restores the old one.
// Without that, the change would carry over into later tests in the same process.
class TipScale
{
public:
    // saved is set before the body overwrites the scale. The getter gives a factor, the setter
    // takes a percent, and lround keeps a factor stored slightly low from losing a whole percent.
    explicit TipScale (int percent) : saved (static_cast<int> (std::lround (AppSettings::getInstance().getUiScale() * 100.0f)))
    {
        AppSettings::getInstance().setUiScalePercent (percent);
    }
    ~TipScale() { AppSettings::getInstance().setUiScalePercent (saved); }

private:
    int saved;
};

TEST (TipLnF, LineKindsAndColours)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Run
    {
        const char* text;
        juce::uint32 colour;
    };
    struct Case
    {
        const char* line;
        TipLineKind kind;
        std::vector<Run> runs;
    };
    // Thirteen characters before the colon still make a key; "Fourteen chars" has 14 and stays
    // plain. A short prefix alone is not enough, as TIPS: shows. The built text drops the TIP:
    // prefix, turns the two spaces after Off: into one and keeps leading spaces in the key's run.
    const Case cases[] = {
        { "TIP: Only these four change.", TipLineKind::tip, { { "Only these four change.", 0xffeab308 } } },
        { "Off:  every trigger starts the phrase from its top.", TipLineKind::key,
          { { "Off: ", 0xff7c8aa0 }, { "every trigger starts the phrase from its top.", 0xffcbd5e1 } } },
        { "Thirteen char: x", TipLineKind::key, { { "Thirteen char: ", 0xff7c8aa0 }, { "x", 0xffcbd5e1 } } },
        { "Fourteen chars: x", TipLineKind::plain, { { "Fourteen chars: x", 0xffffffff } } },
        { "TIPS: more", TipLineKind::plain, { { "TIPS: more", 0xffffffff } } },
        { "Plain sentence.", TipLineKind::plain, { { "Plain sentence.", 0xffffffff } } },
        { "  Indented: still a key", TipLineKind::key, { { "  Indented: ", 0xff7c8aa0 }, { "still a key", 0xffcbd5e1 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (VoiceStyle::classifyTooltipLine (c.line), c.kind);
        const auto s = VoiceStyle::buildTooltipLine (c.line, c.kind);
        // Stops the test on a mismatch, because the loop indexes runs by attribute number and
        // could read past the vector's end.
        ASSERT_EQ (s.getNumAttributes(), static_cast<int> (c.runs.size()));
        EXPECT_EQ (s.getWordWrap(), juce::AttributedString::byWord);
        int start = 0;
        for (int i = 0; i < s.getNumAttributes(); ++i)
        {
            const auto& a = s.getAttribute (i);
            const auto& run = c.runs[static_cast<size_t> (i)];
            EXPECT_EQ (s.getText().substring (a.range.getStart(), a.range.getEnd()), juce::String (run.text));
            EXPECT_EQ (a.colour, juce::Colour (run.colour));
            // Runs must join without gap or overlap: "Off: " covers 0 to 5, so the next has to
            // start at 5.
            EXPECT_EQ (a.range.getStart(), start);
            start = a.range.getEnd();
            const bool plainFont = c.kind == TipLineKind::plain;
            const auto expected = plainFont ? makeSairaSemiBoldFont (12.0f) : makeSairaRegularFont (11.0f);
            EXPECT_FLOAT_EQ (a.font.getHeight(), expected.getHeight());
            // Compares typeface objects, so it relies on the font makers handing out one shared
            // typeface on repeated calls.
            EXPECT_EQ (a.font.getTypefacePtr(), expected.getTypefacePtr());
        }
    }
}

class TipBounds : public ::testing::TestWithParam<int>
{
protected:
    float s() const { return GetParam() / 100.0f; }
    // units (170) is 170 at scale 100 and 340 at 200. Each measure is rounded before it is doubled
    // or summed, which matters at fractional scales.
    int units (float u) const { return static_cast<int> (std::round (u * s())); }
    // Declared first so the scale is set before the look is built, and restored only after the
    // look and JUCE are shut down.
    TipScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    VoiceStyle::TipLnF look;
};

TEST_P (TipBounds, WidthAndHeightByRule)
{
    const juce::Rectangle<int> parent (0, 0, 1600, 1000);
    // one word: the least width, one line
    auto r = look.getTooltipBounds ("Loop", { 100, 100 }, parent);
    EXPECT_EQ (r.getWidth(), units (170));
    const auto plainLine = VoiceStyle::buildTooltipLine ("Loop", TipLineKind::plain);
    juce::TextLayout layout;
    // The text width is the box less 10 units a side and 2 unscaled pixels: 170 - 20 - 2 = 148 at
    // scale 100, 340 - 40 - 2 = 298 at 200. Another width could wrap differently and change the
    // height.
    layout.createLayout (plainLine, static_cast<float> (std::max (40, r.getWidth() - 2 * units (10) - 2)));
    // The 3 unit gap follows the last line too, so even a single line pays for it.
    EXPECT_EQ (r.getHeight(), 2 * units (8) + static_cast<int> (std::ceil (layout.getHeight())) + units (3));

    // a very long line wraps at the greatest width
    const juce::String longLine = juce::String::repeatedString ("word ", 60).trim();
    r = look.getTooltipBounds (longLine, { 100, 100 }, parent);
    EXPECT_EQ (r.getWidth(), units (340));
    EXPECT_GT (r.getHeight(), 2 * units (8) + 3 * static_cast<int> (std::ceil (makeSairaSemiBoldFont (12.0f).getHeight())));

    // the parent caps the width (but not below the least)
    r = look.getTooltipBounds (longLine, { 10, 10 }, { 0, 0, units (200), 1000 });
    // The margin of 20 does not scale: at 100 the result is max (170, 180) = 180, at 200 it is max
    // (340, 380) = 380.
    EXPECT_EQ (r.getWidth(), std::max (units (170), units (200) - 20));

    // mixed: a tip line adds its separator gaps and its larger gap after it; blank lines cost nothing
    const juce::String mixed = "Heading\nOff:  every trigger starts the phrase.\n\nTIP: Only these four change.";
    r = look.getTooltipBounds (mixed, { 100, 100 }, parent);
    const int w = r.getWidth();
    const float lw = static_cast<float> (std::max (40, w - 2 * units (10) - 2));
    int expected = 2 * units (8);
    for (const juce::String line : { "Heading", "Off:  every trigger starts the phrase.", "TIP: Only these four change." })
    {
        const auto kind = VoiceStyle::classifyTooltipLine (line);
        juce::TextLayout l;
        l.createLayout (VoiceStyle::buildTooltipLine (line, kind), lw);
        // At scale 100 the fixed parts are 16 of padding, 3 after each of the first two lines and
        // 6 + 8 around the tip: 36 in all, plus the three text heights, each rounded up before it
        // is added.
        expected += (kind == TipLineKind::tip ? 2 * units (3) : 0) + static_cast<int> (std::ceil (l.getHeight()))
                    + (kind == TipLineKind::tip ? units (8) : units (3));
    }
    EXPECT_EQ (r.getHeight(), expected);
    const auto withoutBlank = look.getTooltipBounds ("Heading\nOff:  every trigger starts the phrase.\nTIP: Only these four change.",
                                                     { 100, 100 }, parent);
    EXPECT_EQ (withoutBlank, r);
}

// The anchor's half of the parent picks the side, separately for x and y: 14 right and 18 below,
// or 10 clear on the left and 6 clear above. These offsets are the same at both scales; only the
// box size changes.
TEST_P (TipBounds, Placement)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const auto bounds = look.getTooltipBounds ("Loop", { 0, 0 }, parent);
    const int W = bounds.getWidth(), H = bounds.getHeight();
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        juce::Point<int> topLeft;
    };
    const Case cases[] = {
        { "upper left: right and below", { 100, 100 }, { 114, 118 } },
        { "lower right: left and above", { 900, 700 }, { 900 - W - 10, 700 - H - 6 } },
        { "the exact middle counts as the first half", { 500, 400 }, { 514, 418 } },
        { "right edge: to the left", { 995, 100 }, { 995 - W - 10, 118 } },
        { "pushed back inside at the bottom", { 100, 795 }, { 114, 795 - H - 6 } },
        { "pushed in at the left edge", { 501, 10 }, { std::max (0, 501 - W - 10), 28 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = look.getTooltipBounds ("Loop", c.at, parent);
        EXPECT_EQ (r.getPosition(), c.topLeft);
        EXPECT_EQ (r.getWidth(), W);
        EXPECT_EQ (r.getHeight(), H);
    }
    // an offset parent area clamps to its own edges
    const auto r = look.getTooltipBounds ("Loop", { 210, 10 }, { 200, 0, 100, 800 });
    // The anchor is in the left half of 200 to 300, which would put the box at 224. The area is
    // narrower than the least width, so the box moves to the area's left edge and is cut to 100.
    EXPECT_EQ (r.getX(), 200);
    EXPECT_EQ (r.getWidth(), 100);
}

TEST_P (TipBounds, PaintsSeparatorAndAmberTip)
{
    const juce::String text = "Heading\nTIP: Only these four change.";
    const auto r = look.getTooltipBounds (text, { 10, 10 }, { 0, 0, 1600, 1000 });
    juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), true);
    {
        juce::Graphics g (image);
        look.drawTooltip (g, text, r.getWidth(), r.getHeight());
    }
    // the separator row: the heading's block ends, then 3 units down
    juce::TextLayout heading;
    heading.createLayout (VoiceStyle::buildTooltipLine ("Heading", TipLineKind::plain),
                          static_cast<float> (std::max (40, r.getWidth() - 2 * units (10) - 2)));
    const int sepY = units (8) + static_cast<int> (std::ceil (heading.getHeight())) + units (3) + units (3);
    EXPECT_EQ (image.getPixelAt (r.getWidth() / 2, sepY), juce::Colour (0xff262630));
    // amber glyphs below it, and no amber anywhere above
    int amberBelow = 0, amberAbove = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Loose limits let partly blended glyph edges count. The tip colour eab308 is 234,
            // 179, 8 and passes, while the white heading fails on blue. The separator's own row is
            // counted with amberAbove.
            if (c.getRed() > 180 && c.getGreen() > 130 && c.getBlue() < 60)
                ++(y > sepY ? amberBelow : amberAbove);
        }
    EXPECT_GT (amberBelow, 10);
    EXPECT_EQ (amberAbove, 0);
    EXPECT_EQ (image.getPixelAt (r.getWidth() / 2, 0), juce::Colour (0xff3a3a48));  // the outline
}

INSTANTIATE_TEST_SUITE_P (Scales, TipBounds, ::testing::Values (100, 200));

TEST (IconButton, HighlightAndIconColour)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String box = "M4 4 L20 4 L20 20 L4 20 Z";
    const auto draw = [&box] (bool highlighted) {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        drawIconButton (g, box, { 0.0f, 0.0f, 40.0f, 40.0f }, highlighted);
        return image;
    };
    const auto plain = draw (false);
    const auto lit = draw (true);
    // x 2 lies in the inset around the icon, so only a backdrop can colour this pixel.
    EXPECT_EQ (plain.getPixelAt (2, 20).getAlpha(), 0);  // no backdrop
    EXPECT_GT (lit.getPixelAt (2, 20).getAlpha(), 0);    // the faint square
    // the icon sits inside the bounds inset by 0.22 x 40 = 8.8: its left edge near x 8.8 + 16 / 24 x 22.4 ...
    int plainStroke = 0, litStroke = 0;
    // Row 20 is the middle of the image and crosses the box's two upright sides. The alpha limits
    // below skip faint, blended edge pixels.
    for (int x = 0; x < 40; ++x)
    {
        const auto p = plain.getPixelAt (x, 20), l = lit.getPixelAt (x, 20);
        if (p.getAlpha() > 200 && p.getRed() == 0x7c)
            ++plainStroke;
        if (l.getAlpha() > 200 && l.getRed() > 240 && l.getGreen() > 240)
            ++litStroke;
    }
    EXPECT_GT (plainStroke, 0);
    EXPECT_GT (litStroke, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_LT (plain.getPixelAt (x, 20).getAlpha(), 10) << x;  // nothing drawn in the inset
}

} // namespace
} // namespace tq
