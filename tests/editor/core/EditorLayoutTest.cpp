// The editor's layout: header fit order, cluster overlap, rows, mixer placement, remembered
// size, tempo and pill widths.

#include "editor/core/EditorLayout.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Checks the editor's layout arithmetic from made-up text widths, without creating a component.
// Inputs from here go to fitHeader, which decides what the header keeps, and to layoutEditor,
// which takes the same inputs and returns the rectangles; the mixer, tempo and remembered-size
// rules are called directly. Text widths are multiplied by the scale here, but the window width is
// taken as given, so a caller that varies the scale must scale the width itself. The tests share
// no state and can run in any order.
HeaderFitInputs header (int width, float s)
{
    HeaderFitInputs in;
    in.width = width;
    in.scale = s;
    in.scopeSetting = true;
    in.brandFullWidth = 200.0f * s;
    in.logoEnd = 130.0f * s;
    in.longLabelWidth = 70.0f * s;
    in.shortLabelWidth = 35.0f * s;
    in.longLabelIsTimeline = true;
    in.tempo = 120.0;
    in.pillTextWidth = 60.0f * s;
    in.compactPillTextWidth = 22.0f * s;
    return in;
}

// The fit steps that changed something, in order of the step that made the change.
std::vector<std::string> droppedElements (const HeaderFitResult& r, const HeaderFitInputs& in)
{
    // The checks must stay in the same order as the expected list in the sweep test, which
    // compares the two by index.
    std::vector<std::string> out;
    const auto& f = r.fit;
    // A hidden scope has to report a width below 56 times the scale as well, or "scope" would
    // appear without "scopeWidth" before it and break the prefix rule.
    if (f.scopeWidth < 56.0f * in.scale) out.push_back ("scopeWidth");
    if (f.shortStatusLabel) out.push_back ("shortLabel");
    if (! f.scopeShown) out.push_back ("scope");
    if (! f.followRevealShown) out.push_back ("followReveal");
    if (! f.versionShown) out.push_back ("version");
    if (r.transportButtonWidth < scaledLength (28, in.scale)) out.push_back ("shrink");
    if (! f.statusShown) out.push_back ("status");
    if (f.compactPill) out.push_back ("compactPill");
    if (f.synthTabWidth < scaledLength (100, in.scale)) out.push_back ("synthTab");
    if (! f.undoRedoShown) out.push_back ("undoRedo");
    if (! f.brandShown) out.push_back ("brand");
    return out;
}

TEST (EditorLayout, HeaderDropsElementsInOrderBrandLast)
{
    const std::vector<std::string> order { "scopeWidth", "shortLabel", "scope", "followReveal", "version", "shrink",
                                           "status", "compactPill", "synthTab", "undoRedo", "brand" };
    for (const float s : { 1.0f, 2.0f })
    {
        // Starts empty for each scale, so the widest header at scale 2 is not compared with the
        // narrowest one at scale 1.
        std::vector<std::string> previous;
        for (int w = 2400; w >= 300; w -= 10)
        {
            // The loop counts in unscaled units: w = 700 at scale 2 asks for a header 1400 wide,
            // which should have the same room as 700 at scale 1.
            const auto in = header (static_cast<int> (w * s / 1.0f), s);
            const auto r = fitHeader (in);
            const auto dropped = droppedElements (r, in);
            // What is dropped is always a prefix of the order, and narrower never drops less.
            ASSERT_LE (dropped.size(), order.size());
            // The size check above keeps order[i] in range. With three elements dropped, they must
            // be exactly scopeWidth, shortLabel and scope.
            for (size_t i = 0; i < dropped.size(); ++i)
                ASSERT_EQ (dropped[i], order[i]) << "width " << w << " scale " << s;
            ASSERT_GE (dropped.size(), previous.size()) << "width " << w;
            previous = dropped;

            // Clusters never overlap while the brand is still shown.
            if (r.fit.brandShown)
            {
                // The left block has 12 units before it and 12 after it, then comes the centre
                // cluster. The 0.001 below only absorbs float rounding.
                const float centreEnd = 12.0f * s + r.fit.leftBlockWidth + 12.0f * s + r.centreWidth;
                EXPECT_LE (centreEnd, static_cast<float> (r.fit.rightClusterStart) + 0.001f) << "width " << w;
            }
        }
        // Here previous holds the result for w = 300. As it is a prefix of the order, ending in
        // "brand" means that all eleven elements are gone.
        EXPECT_EQ (previous.back(), "brand") << "the narrowest header hides the brand";
    }
}

TEST (EditorLayout, SevenHundredWideHeaderAtScaleOne)
{
    const auto in = header (700, 1.0f);
    const auto r = fitHeader (in);
    EXPECT_FALSE (r.fit.scopeShown);
    EXPECT_FALSE (r.fit.versionShown);
    const auto l = layoutEditor ({ 700, 500, in });
    // The centre cluster stays left of the right cluster when the fit succeeded.
    if (r.fit.brandShown)
    {
        // A hidden follow button counts as 0, so the tempo's right edge decides alone. Up to 6
        // pixels past the start of the right cluster are accepted.
        EXPECT_LE (std::max (l.tempo.getRight(), l.followShown ? l.followButton.getRight() : 0), r.fit.rightClusterStart + 6);
    }
    EXPECT_FALSE (l.pill.intersects (l.fileButton));
}

TEST (EditorLayout, FollowModeOnKeepsFollowButton)
{
    auto in = header (900, 1.0f);
    in.followOn = true;
    const auto r = fitHeader (in);
    EXPECT_TRUE (r.fit.followRevealShown);
    // layoutEditor gets the inputs, not the fit result, so this also checks that its own decision
    // about the button agrees with fitHeader.
    const auto l = layoutEditor ({ 900, 500, in });
    EXPECT_TRUE (l.followShown);
}

TEST (EditorLayout, TempoWidth)
{
    // The widths follow 80 plus 4 per character: "120" gives 92 and "123.4567" gives 112. A tempo
    // of 120.0004 is close enough to a whole number to be measured as "120".
    EXPECT_EQ (tempoDisplayWidth (120.0, 1.0f), 92);
    EXPECT_EQ (tempoDisplayWidth (120.0004, 1.0f), 92);
    EXPECT_EQ (tempoDisplayWidth (123.4567, 1.0f), 112);
    EXPECT_EQ (tempoDisplayWidth (123.4567, 2.0f), 224);
    EXPECT_EQ (tempoDisplayWidth (99.5, 1.0f), 96);  // "99.5": 4 x 4 + 80
}

TEST (EditorLayout, Rows)
{
    struct Case
    {
        const char* name;
        int height;
        bool banner, playlist;
        int patterns;
        // The trailing underscore separates the expected rectangles from the flags that switch the
        // rows on.
        juce::Rectangle<int> banner_, playlist_, roll;
    };
    // The header takes 48, leaving 552 of 600. A banner of 26 and a gap of 4 put the roll at 78.
    // At height 200 the rest is 152, so the playlist stops at 76; at 100 half the rest would be
    // 26, so the minimum of 40 applies and the roll keeps 12.
    const Case cases[] = {
        { "roll under the header", 600, false, false, 0, {}, {}, { 0, 48, 1000, 552 } },
        { "banner then a gap", 600, true, false, 0, { 0, 48, 1000, 26 }, {}, { 0, 78, 1000, 522 } },
        { "one pattern asks 64", 600, false, true, 1, {}, { 0, 48, 1000, 64 }, { 0, 112, 1000, 488 } },
        { "three patterns ask 96", 600, false, true, 3, {}, { 0, 48, 1000, 96 }, { 0, 144, 1000, 456 } },
        { "never more than half the rest", 200, false, true, 3, {}, { 0, 48, 1000, 76 }, { 0, 124, 1000, 76 } },
        { "never less than 40 with room", 100, false, true, 6, {}, { 0, 48, 1000, 40 }, { 0, 88, 1000, 12 } },
        { "shorter than the header", 30, true, true, 3, { 0, 30, 1000, 0 }, { 0, 30, 1000, 0 }, { 0, 30, 1000, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorLayoutInputs in;
        in.width = 1000;
        in.height = c.height;
        in.header = header (1000, 1.0f);
        in.bannerVisible = c.banner;
        in.playlistVisible = c.playlist;
        in.playlistPatterns = c.patterns;
        const auto l = layoutEditor (in);
        EXPECT_EQ (l.banner, c.banner_);
        EXPECT_EQ (l.playlist, c.playlist_);
        EXPECT_EQ (l.roll, c.roll);
    }
}

TEST (EditorLayout, StatusBarAndSynthViewRows)
{
    EditorLayoutInputs in;
    in.width = 1000;
    in.height = 600;
    // The header inputs carry the scale for the whole layout, so scale 2 doubles the header from
    // 48 to 96.
    in.header = header (1000, 2.0f);
    in.stripVisible = true;
    in.sidePanelVisible = true;
    in.sidePanelOpen = true;
    const auto l = layoutEditor (in);
    EXPECT_EQ (l.headerHeight, 96);
    // 504 is what remains under the header. The bar starts at 552 and is 44 high, so it ends 4
    // above the bottom edge.
    EXPECT_EQ (l.statusBar, juce::Rectangle<int> (100, 96 + 504 - 48, 700, 44));
    EXPECT_EQ (l.strip, juce::Rectangle<int> (0, 96, 1000, 80));
    // The strip ends at 96 + 80 = 176, leaving 424 in height. The panel's 392 and the work area's
    // 608 share the full width of 1000.
    EXPECT_EQ (l.sidePanel, juce::Rectangle<int> (0, 176, 392, 424));
    EXPECT_EQ (l.workArea, juce::Rectangle<int> (392, 176, 608, 424));
}

TEST (EditorLayout, MixerPanelPlacement)
{
    struct Case
    {
        const char* name;
        int W, H, pw, ph, x, y;
        float s;
        juce::Point<int> expected;
    };
    // A saved x beyond the edge is cut to 1200 - 330 = 870. Without a saved x the panel sits 56
    // further left, at 814; that 56 does not grow with the scale (1200 - 660 - 56 = 484), while
    // the default y goes from 100 to 200.
    const Case cases[] = {
        { "saved position far right lands at the right edge", 1200, 800, 330, 300, 5000, 100, 1.0f, { 870, 100 } },
        { "negative saved position: default corner", 1200, 800, 330, 300, -1, 100, 1.0f, { 814, 100 } },
        { "default corner at scale 2: below the header and the tool row", 1200, 800, 660, 300, -1, -1, 2.0f, { 484, 200 } },
        { "y kept above the bottom", 1200, 800, 330, 300, 10, 700, 1.0f, { 10, 500 } },
        { "taller than the editor: 40 from the bottom", 1200, 300, 330, 500, 10, 700, 1.0f, { 10, 260 } },
        { "narrow editor: x at 0", 200, 800, 330, 300, -1, -1, 1.0f, { 0, 100 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (placeMixerPanel (c.W, c.H, c.pw, c.ph, c.x, c.y, c.s), c.expected);
    }
}

TEST (EditorLayout, RememberedSize)
{
    // 600 by 400 is the smallest size that is remembered; one pixel less in either direction is
    // refused.
    EXPECT_TRUE (shouldRememberEditorSize (true, 600, 400, false));
    EXPECT_FALSE (shouldRememberEditorSize (false, 1200, 800, false));  // synth view
    EXPECT_FALSE (shouldRememberEditorSize (true, 1200, 800, true));    // fullscreen
    EXPECT_FALSE (shouldRememberEditorSize (true, 599, 800, false));
    EXPECT_FALSE (shouldRememberEditorSize (true, 800, 399, false));
}

} // namespace
} // namespace tq
