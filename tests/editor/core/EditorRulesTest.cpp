// The editor's small decisions: Space per build, tab labels, the quick-start notice, the
// default template, the status line's precedence and chord pacing.

#include "editor/core/EditorRules.h"
#include "editor/timer/EditorStatusFeed.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Tables of plain inputs and expected answers are run through the editor's decision functions,
// with no editor, processor or window made. Most of the functions depend on their arguments alone.
// The status feed also works with a pacer that the caller keeps between ticks and a callback that
// computes the chord text, so its tests watch when that callback runs as well as what is returned.
TEST (EditorRules, SpacePerBuild)
{
    struct Case
    {
        bool plugin, daw, output, hostPlaying;
        int mode;
        SpaceAction expected;
    };
    // The rows show the order of the rules: sending to the host comes first and needs both plugin
    // and daw, then a disabled output, then a playing host in mode 0. The fifth row has the output
    // off and the host playing, and the output's banner wins.
    const Case cases[] = {
        { true, true, true, false, 0, SpaceAction::sendToHost },
        { true, true, false, true, 0, SpaceAction::sendToHost },  // the host's Space wins over banners
        { false, true, true, false, 0, SpaceAction::togglePlayback },  // standalone ignores "spaceBarDAW"
        { false, false, false, false, 0, SpaceAction::outputDisabledBanner },
        { true, false, false, true, 0, SpaceAction::outputDisabledBanner },
        { true, false, true, true, 0, SpaceAction::stoppedDawBanner },
        { true, false, true, true, 1, SpaceAction::togglePlayback },  // trigger mode plays along the host
        { true, false, true, false, 0, SpaceAction::togglePlayback },
    };
    // On failure the five inputs are printed side by side, so the first row reads 11100.
    for (const auto& c : cases)
        EXPECT_EQ (decideSpaceAction (c.plugin, c.daw, c.output, c.hostPlaying, c.mode), c.expected)
            << c.plugin << c.daw << c.output << c.hostPlaying << c.mode;
}

TEST (EditorRules, RollViewTabLabel)
{
    // With the first argument true the name given wins over the number: 2 alone would give
    // "Sampler". Without it, 0 and 1 share one label.
    EXPECT_EQ (rollViewTabLabel (true, "Surge XT", 2), "Surge XT");
    EXPECT_EQ (rollViewTabLabel (false, "", 0), "Synth");
    EXPECT_EQ (rollViewTabLabel (false, "", 1), "Synth");
    EXPECT_EQ (rollViewTabLabel (false, "", 2), "Sampler");
    EXPECT_EQ (rollViewTabLabel (false, "", 3), "SF Loader");
}

TEST (EditorRules, QuickStartNoticeConditions)
{
    struct Case
    {
        bool loaded;
        int builtIn;
        bool loading, shown, setting, expected;
    };
    // The first row is the one that opens the notice. Each other row changes a single input of it,
    // so a failing row points to one condition.
    const Case cases[] = {
        { false, 0, false, false, true, true },
        { true, 0, false, false, true, false },
        { false, 2, false, false, true, false },
        { false, 0, true, false, true, false },
        { false, 0, false, true, true, false },
        { false, 0, false, false, false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (shouldOpenQuickStart (c.loaded, c.builtIn, c.loading, c.shown, c.setting), c.expected);
}

TEST (EditorRules, DefaultTemplateAppliesOnlyToAnEmptyFreshProcessor)
{
    // The one combination that applies the template; each refusal below flips one argument of this
    // call.
    EXPECT_TRUE (shouldApplyDefaultTemplate (false, false, false, true));
    EXPECT_FALSE (shouldApplyDefaultTemplate (true, false, false, true));   // a second editor
    EXPECT_FALSE (shouldApplyDefaultTemplate (false, true, false, true));   // a restored sketch without notes
    EXPECT_FALSE (shouldApplyDefaultTemplate (false, false, true, true));
    EXPECT_FALSE (shouldApplyDefaultTemplate (false, false, false, false)); // missing or a folder
}

TEST (EditorStatusFeed, Precedence)
{
    struct Case
    {
        const char* name;
        StatusInputs in;
        StatusSource source;
        const char* text;
    };
    const juce::String chord ("Cmaj7");
    // The rows go from the strongest source to the weakest. Hover help is tried with live input
    // present and live input with a chord available, so a wrong order shows up as the wrong
    // source.
    const Case cases[] = {
        { "hover help wins over live input", { "Mute/unmute audio output", "C E G", 0, true, true }, StatusSource::hoverHelp,
          "Mute/unmute audio output" },
        { "live input", { "", "C E G", 0, true, true }, StatusSource::liveInput, "C E G" },
        { "live input also on the synth tab", { "", "C E G", 1, false, true }, StatusSource::liveInput, "C E G" },
        { "synth tab clears", { "", "", 1, true, true }, StatusSource::cleared, "" },
        { "playing shows the chord", { "", "", 0, true, true }, StatusSource::chordReadout, "Cmaj7" },
        { "chord readout off: tool hint", { "", "", 0, true, false }, StatusSource::toolHint, "" },
        { "stopped: tool hint", { "", "", 0, false, true }, StatusSource::toolHint, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new pacer computes on its first use, so the playing row gets its chord at once,
        // whatever the rows before it did.
        ChordReadoutPacer pacer;
        const auto choice = chooseStatus (c.in, pacer, [&] { return chord; });
        // The cleared line and the tool hint both come with an empty text, so only the source
        // tells them apart.
        EXPECT_EQ (choice.source, c.source);
        EXPECT_EQ (choice.text, juce::String (c.text));
    }
}

TEST (EditorStatusFeed, ChordReadoutPacing)
{
    ChordReadoutPacer pacer;
    int computed = 0;
    // Each call gives a new text, so a text shown tells which computation it came from.
    const auto compute = [&] { return juce::String ("chord ") + juce::String (++computed); };
    StatusInputs playing { "", "", 0, true, true };
    std::vector<juce::String> shown;
    // 31 ticks, numbered 0 to 30, take in three computations; the next would fall on tick 42.
    for (int tick = 0; tick < 31; ++tick)
        shown.push_back (chooseStatus (playing, pacer, compute).text);
    EXPECT_EQ (computed, 3);  // ticks 0, 14 and 28: set to 15, recomputed when it drops to 1
    EXPECT_EQ (shown[0], "chord 1");
    // Tick 13 is the last to show the first text: the count stands at 2 there and drops to 1 on
    // tick 14.
    EXPECT_EQ (shown[13], "chord 1");
    EXPECT_EQ (shown[14], "chord 2");
    EXPECT_EQ (shown[28], "chord 3");

    // Hover help and a stopped transport do not advance the pace.
    StatusInputs hover { "help", "", 0, true, true };
    chooseStatus (hover, pacer, compute);
    StatusInputs stopped { "", "", 0, false, true };
    chooseStatus (stopped, pacer, compute);
    // Neither of the two calls above asked for a chord text.
    EXPECT_EQ (computed, 3);
}

TEST (EditorStatusFeed, Visibility)
{
    // The one visible combination; each line below changes a single argument of it and hides the
    // bar.
    EXPECT_TRUE (isStatusBarVisible (true, false, false, 0, false));
    EXPECT_FALSE (isStatusBarVisible (false, false, false, 0, false));
    EXPECT_FALSE (isStatusBarVisible (true, true, false, 0, false));
    EXPECT_FALSE (isStatusBarVisible (true, false, true, 0, false));
    EXPECT_FALSE (isStatusBarVisible (true, false, false, 1, false));
    EXPECT_FALSE (isStatusBarVisible (true, false, false, 0, true));
}

} // namespace
} // namespace tq

namespace tq
{
namespace
{

TEST (EditorStatusFeed, PlacementFromTheRollsStatusArea)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float s;
        std::optional<juce::Rectangle<int>> bounds;
        float offset;
    };
    // In the first row the top is 48 + 500 + 4 - 20 = 532 and the offset 500 - 60 = 440. In the
    // second, at scale 2, the height doubles from 42 to 84 and a width of 50 is raised to 200. An
    // area with no width or a negative height gets no bar at all.
    const Case cases[] = {
        { { 60, 500, 400, 30 }, 1.0f, juce::Rectangle<int> (60, 48 + 500 + 4 - 20, 400, 42), 1000.0f * 0.5f - 60.0f },
        { { 60, 500, 50, 30 }, 2.0f, juce::Rectangle<int> (60, 48 + 500 - 7 - 40, 200, 84), 500.0f - 60.0f },
        { { 60, 500, 0, 30 }, 1.0f, std::nullopt, 0.0f },
        { { 60, 500, 300, -1 }, 1.0f, std::nullopt, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The point (0, 48) is added to the area's position, and half of the 1000 less the bar's
        // left edge gives the centring offset.
        const auto p = placeStatusBar (c.area, { 0, 48 }, c.s, 1000);
        // Asserted, so that the expected rectangle is read below only when both sides have one.
        ASSERT_EQ (p.has_value(), c.bounds.has_value());
        if (p.has_value())
        {
            EXPECT_EQ (p->bounds, *c.bounds);
            EXPECT_FLOAT_EQ (p->centringOffset, c.offset);
        }
    }
}

} // namespace
} // namespace tq
