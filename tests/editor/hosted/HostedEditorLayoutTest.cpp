// The hosted synth view's pure rules: docked position and clamp, chrome pills as the chrome
// narrows, floating window sizes and places, the strip height, the follow guard, the loading
// name, the catalogue column and its notice, the own-window choice and the wheel delta.

#include "hosting/HostedEditorLayout.h"
#include "editor/hosted/SynthLoadRules.h"
#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (HostedEditorLayout, DockedEditorIsCentredThenKeepsADraggedOffsetClamped)
{
    struct Case
    {
        const char* name;
        int W, H, ew, eh;
        juce::Rectangle<int> expected;
    };
    // The result is the offset plus 5 across and 32 down. In the first row the offsets are (1000 -
    // 10 - 500) / 2 = 245 and (800 - 38 - 300) / 2 = 231, giving 250 and 263. An editor too large
    // to centre gets x offset 0 or y offset 6. An editor without a size takes that of the panel.
    const Case cases[] = {
        { "500 x 300 in 1000 x 800", 1000, 800, 500, 300, { 250, 263, 500, 300 } },
        { "tall editor: y 6", 1000, 800, 500, 780, { 250, 38, 500, 780 } },
        { "wide editor: x 0", 1000, 800, 1200, 300, { 5, 263, 1200, 300 } },
        { "no size: the panel's", 400, 300, 0, 0, { 5, 38, 400, 300 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DockedPlacement p;
        EXPECT_EQ (computeDockedEditorBounds (p, c.W, c.H, c.ew, c.eh), c.expected);
    }

    DockedPlacement p;
    computeDockedEditorBounds (p, 1000, 800, 500, 300);
    // The first call stored the centred offset, which is overwritten here as a drag would do. In
    // the smaller panel x may be at most 800 - 10 - 500 = 290, so 480 becomes 290 and the editor
    // sits at 295. The y offset of 10 fits and gives 42.
    p.offsetX = 480;  // dragged right
    p.offsetY = 10;
    p.userMoved = true;
    EXPECT_EQ (computeDockedEditorBounds (p, 800, 600, 500, 300), juce::Rectangle<int> (295, 42, 500, 300))
        << "a dragged offset survives a resize, clamped to the panel";
    p.userMoved = false;
    EXPECT_EQ (computeDockedEditorBounds (p, 800, 600, 500, 300).getX(), 145 + 5) << "without a drag it centres again";
}

TEST (HostedEditorLayout, OffsetClampRanges)
{
    struct Case
    {
        int W, H, ew, x, y, wantX, wantY;
    };
    // An editor wider than the panel may slide left until its right edge shows: 1000 - 10 - 1200 =
    // -210. The editor's height plays no part, so a tall editor may hang out below, but 32 pixels
    // of panel remain under the y offset. With H 20 that limit would be negative, so 0 wins.
    const Case cases[] = {
        { 1000, 800, 1200, 50, 5, 0, 5 },      // wide: [-210, 0]
        { 1000, 800, 1200, -500, 5, -210, 5 },
        { 1000, 800, 500, -3, 900, 0, 768 },   // y within [0, H - 32]
        { 1000, 20, 500, 10, 10, 10, 0 },      // short panel: y 0
    };
    for (const auto& c : cases)
    {
        DockedPlacement p;
        p.offsetX = c.x;
        p.offsetY = c.y;
        clampDockedOffset (p, c.W, c.H, c.ew);
        EXPECT_EQ (p.offsetX, c.wantX);
        EXPECT_EQ (p.offsetY, c.wantY);
    }
}

TEST (HostedEditorLayout, PillsAreDroppedAsTheChromeNarrows)
{
    ChromeTextWidths w;
    // The pill widths noted below are these text widths plus 18: 60 gives 78, 80 gives 98 and 62
    // gives 80. The space pill is reckoned with the wider of its two texts.
    w.name = 100;
    w.checkMpe = 60;
    w.spaceRoll = 70;
    w.spaceSynth = 80;
    w.resetSize = 62;
    // L = frame.x + 14 + 102 + 8 + 20 + 5; R = detach.x - 6 = frame.right - 78.
    // Every pill needs L + c + 10 room on its left: c 78, p 98, r 80.
    struct Case
    {
        int editorW;
        bool resetOffered;
        bool check, space, reset;
    };
    // The frame is 10 wider than the editor. The room between L and R is 383 for an editor width
    // of 600, 203 for 420, 83 for 300 and 11.5 for 200, so the pills disappear in the order reset,
    // space, check. An empty rectangle means that the pill is left out.
    const Case cases[] = {
        { 600, true, true, true, true },
        { 600, false, true, true, false },
        { 420, true, true, true, false },   // reset needs 78 + 98 + 80 + 5 + 10 past L
        { 300, true, true, false, false },
        { 200, true, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.editorW);
        const auto l = layoutChrome ({ 5, 32, c.editorW, 300 }, w, c.resetOffered);
        EXPECT_EQ (! l.checkMpe.isEmpty(), c.check);
        EXPECT_EQ (! l.space.isEmpty(), c.space);
        EXPECT_EQ (! l.resetSize.isEmpty(), c.reset);
        EXPECT_EQ (l.close, juce::Rectangle<float> (c.editorW + 10 - 38.0f, 6.0f, 30.0f, 20.0f));
        EXPECT_EQ (l.detach.getX(), l.close.getX() - 34.0f);
        // The name takes its text width plus 2 but at most 35 percent of the frame. That cap
        // applies in the last row: 0.35 x 210 = 73.5 puts the badge at 95.5 instead of 124.
        EXPECT_EQ (l.badge.getX(), 14.0f + std::min (102.0f, 0.35f * (c.editorW + 10)) + 8.0f);
        if (c.reset)
        {
            EXPECT_EQ (l.resetSize.getRight(), l.detach.getX() - 6.0f);
        }
    }
}

TEST (HostedEditorLayout, RatingColoursOwnWindowChoiceAndWheel)
{
    EXPECT_EQ (ratingBadgeColour (0), juce::Colour (0xff22c55eu));
    EXPECT_EQ (ratingBadgeColour (1), juce::Colour (0xfff59e0bu));
    EXPECT_EQ (ratingBadgeColour (2), juce::Colour (0xffef4444u));
    EXPECT_EQ (ratingBadgeColour (5), juce::Colour (0xff64748bu));

    // The first argument is the mode. Mode 0 goes by the name, as its two different answers show,
    // while 1 says no to a name that 0 accepts and 2 says yes to one that 0 refuses. The name in
    // capitals must match as well.
    EXPECT_FALSE (opensInOwnWindowFor (1, "Kontakt 7"));
    EXPECT_TRUE (opensInOwnWindowFor (0, "Kontakt 7"));
    EXPECT_FALSE (opensInOwnWindowFor (0, "Tonquill Test Synth"));
    EXPECT_TRUE (opensInOwnWindowFor (2, "Tonquill Test Synth"));
    EXPECT_TRUE (opensInOwnWindowFor (7, "OMNISPHERE"));

    // A wheel movement of 1.0 is 120 units and the sign is kept, so 0.25 gives 30.
    EXPECT_EQ (wheelDeltaUnits (0.25f), 30);
    EXPECT_EQ (wheelDeltaUnits (-1.0f), -120);
}

TEST (FloatWindowRules, SizesAtScalesOneAndOneAndAHalf)
{
    struct Case
    {
        const char* name;
        std::optional<juce::Point<int>> editor;
        bool resizable;
        float scale;
        juce::Point<int> expected;
    };
    // A fixed-size editor of at least 400 x 300 gets 2 more in width and the strip plus 32 in
    // height: at 1.5 that is 400 + 48 + 32 = 480. A resizable one gets the strip alone. With no
    // editor the window is sized like a fixed 800 x 600 one, whatever the flag says. The minimum
    // width grows with the scale, 220 x 2 = 440.
    const Case cases[] = {
        { "fixed 600 x 400", juce::Point<int> (600, 400), false, 1.0f, { 602, 464 } },
        { "resizable 600 x 400", juce::Point<int> (600, 400), true, 1.0f, { 600, 432 } },
        { "small editor grows to 400 x 300", juce::Point<int> (200, 100), false, 1.0f, { 402, 364 } },
        { "no editor", std::nullopt, true, 1.0f, { 802, 664 } },
        { "fixed 600 x 400 at 1.5", juce::Point<int> (600, 400), false, 1.5f, { 602, 480 } },
        { "resizable at 1.5", juce::Point<int> (600, 400), true, 1.5f, { 600, 448 } },
        { "minimum width at 2", juce::Point<int> (400, 300), true, 2.0f, { 440, 364 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (floatWindowSize (c.editor, c.resizable, c.scale), c.expected);
    }
    EXPECT_EQ (floatTitleHeightFor (1.5f), 48);
    EXPECT_EQ (floatMinWidthFor (1.5f), 330);
}

TEST (FloatWindowRules, PlacementCentresRemembersAndClamps)
{
    const juce::Rectangle<int> main (0, 0, 1920, 1040), second (1920, 0, 1280, 1000);
    // Stands in for the display lookup. A rectangle does not contain its right edge, so x 1920
    // belongs to the second display and no point is on both.
    const auto displayAt = [&] (juce::Point<int> p) -> std::optional<juce::Rectangle<int>>
    {
        if (main.contains (p))
            return main;
        if (second.contains (p))
            return second;
        return std::nullopt;
    };
    struct Case
    {
        const char* name;
        juce::Point<int> size;
        juce::Rectangle<int> remembered;
        std::optional<juce::Rectangle<int>> panelArea;
        juce::Rectangle<int> expected;
    };
    // The remembered bounds supply the place, and the size comes from the new window. Their centre
    // picks the display: (2250, 300) is on the second one, while (5250, 1100) is on none, so the
    // window is clamped into the panel's area at 1920 - 602 and 1040 - 464. With no display at all
    // it is centred in 1280 x 800.
    const Case cases[] = {
        { "centred on the panel's display", { 602, 464 }, {}, main, { 659, 288, 602, 464 } },
        { "remembered on the second display", { 602, 464 }, { 2000, 100, 500, 400 }, main, { 2000, 100, 602, 464 } },
        { "remembered centre on no display: clamped into the panel's", { 602, 464 }, { 5000, 900, 500, 400 }, main,
          { 1318, 576, 602, 464 } },
        { "larger than the area: cut", { 3000, 2000 }, {}, main, { 0, 0, 1920, 1040 } },
        { "no display at all", { 602, 464 }, {}, std::nullopt, { 339, 168, 602, 464 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (placeFloatWindow (c.size, c.remembered, c.panelArea, displayAt), c.expected);
    }
}

TEST (FloatWindowRules, FollowGuardPausesTwoSecondsAfterTheTwentyFirstFollow)
{
    FollowGuard g;
    const juce::uint32 t0 = 50000;
    // These twenty calls use up the allowance within 20 milliseconds. The next one, at t0 + 20,
    // starts the pause, which therefore ends at t0 + 2020. That is why 1900 is still paused and
    // 2021 follows.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (g.next (t0 + static_cast<juce::uint32> (i)), FollowGuard::Verdict::follow) << i;
    EXPECT_EQ (g.next (t0 + 20), FollowGuard::Verdict::stormStarted) << "the 21st within a second is not applied";
    EXPECT_EQ (g.next (t0 + 500), FollowGuard::Verdict::paused);
    EXPECT_EQ (g.next (t0 + 1900), FollowGuard::Verdict::paused);
    EXPECT_EQ (g.next (t0 + 2021), FollowGuard::Verdict::follow) << "follows resume 2 seconds later";

    // Sixty calls over six seconds exceed the limit of twenty in total, so this fails if old
    // follows are not dropped from the count.
    FollowGuard slow;
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ (slow.next (t0 + static_cast<juce::uint32> (i) * 100u), FollowGuard::Verdict::follow)
            << "ten a second never pause";

    FollowGuard wrap;  // the millisecond counter wraps around
    // From here to 0x10 is 0x110, or 272 milliseconds, when the unsigned values are subtracted.
    // Comparing the two times directly would make the second seem earlier than the first.
    wrap.next (0xffffff00u);
    EXPECT_EQ (wrap.next (0x00000010u), FollowGuard::Verdict::follow);
}

TEST (SynthLoadRules, DisplayNameOfAPluginPath)
{
    // Just the final extension is removed, so a dot inside the name stays, and a dot in a folder
    // name is not taken for one. A file called nothing but ".vst3" keeps its name, so the result
    // is not empty.
    const std::pair<const char*, const char*> cases[] = {
        { "/usr/lib/vst3/Foo Synth.vst3", "Foo Synth" },
        { "/x/My.Synth.vst3", "My.Synth" },
        { "/x/.vst3", ".vst3" },
        { "/x.y/Plain", "Plain" },
        { "Bare.vst3", "Bare" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (displayNameOfPluginPath (path), juce::String (name)) << path;
}

TEST (SynthLoadRules, CatalogueColumnAndItsNotice)
{
    PluginScanner scanner;
    PluginScanner::EntryList list;
    const auto entry = [] (const char* name, const char* file, int tier)
    {
        PluginScanner::PluginEntry e;
        e.name = name;
        e.file = juce::File (file);
        e.tier = tier;
        return e;
    };
    // The entries cover all four tiers, and the tier is the column the search reports. The list is
    // not in tier order, so a result cannot be right just because it equals the position.
    list.push_back (entry ("Basic One", "/p/Basic One.vst3", 1));
    list.push_back (entry ("Mpe One", "/p/Mpe One.vst3", 0));
    list.push_back (entry ("Effect One", "/p/Effect One.vst3", 2));
    list.push_back (entry ("Unknown One", "/p/Unknown One.vst3", 3));
    scanner.addEntries (list);

    // The name "x" matches no entry, so this hit must come from the path. The next call has no
    // path and must find its entry by name, also ignoring case.
    EXPECT_EQ (findCatalogueColumn (scanner, "/P/BASIC ONE.vst3", "x"), 1) << "by file, ignoring case";
    EXPECT_EQ (findCatalogueColumn (scanner, "", "mpe one"), 0) << "by name";
    // Both the path and the name match here, yet the answer is 3, the same as for a plug-in that
    // is in no list. A caller cannot tell an effect from an unknown plug-in by this number.
    EXPECT_EQ (findCatalogueColumn (scanner, "/p/Effect One.vst3", "Effect One"), 3) << "column 2 is not searched";
    EXPECT_EQ (findCatalogueColumn (scanner, "/elsewhere.vst3", "Nobody"), 3);

    // The wording depends on the column: 1 is a known plug-in without MPE, 3 one that was not
    // found. An empty first string means there is no notice, either because the output is not MPE
    // or because the plug-in is in the MPE column.
    EXPECT_EQ (mpeColumnNotice (1, true, "Basic One").first, "Basic One is not MPE-compatible");
    EXPECT_EQ (mpeColumnNotice (3, true, "Nobody").first, "Nobody is not in the MPE list");
    EXPECT_TRUE (mpeColumnNotice (1, false, "Basic One").first.isEmpty()) << "pitch wheel output: no notice";
    EXPECT_TRUE (mpeColumnNotice (0, true, "Mpe One").first.isEmpty());
}

} // namespace
} // namespace tq
