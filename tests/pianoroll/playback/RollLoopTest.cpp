// The loop: range clamps, the loop button from each state, the flag menu's items and results,
// hints and tooltips, the effective end in 4/4 and 3/4, and the flags, shading and "HOST"
// label as the paint probe sees them.

#include "pianoroll/commands/RollMenuCapture.h"
#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "support/PaintToImage.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// The four loop fields of the roll as one value. manual with ghosted false is a placed loop that
// is on; manual with ghosted true is the same loop switched off, range kept. With manual false
// there is no placed end, which these tests write as end -1, and an unghosted loop then ends with
// the content.
struct LoopState
{
    bool manual, ghosted;
    double start, end;
};

// Writes the fields directly, past setLoopRange and its clamps and hint, so a test can start from
// any state.
void setLoop (PianoRollEditor& roll, const LoopState& s)
{
    roll.loopEndManual = s.manual;
    roll.loopMarkerGhosted = s.ghosted;
    roll.loopWrapStart = s.start;
    roll.loopEndBeat = s.end;
}

void expectLoop (const PianoRollEditor& roll, const LoopState& s)
{
    EXPECT_EQ (roll.loopEndManual, s.manual);
    EXPECT_EQ (roll.loopMarkerGhosted, s.ghosted);
    EXPECT_DOUBLE_EQ (roll.loopWrapStart, s.start);
    EXPECT_DOUBLE_EQ (roll.loopEndBeat, s.end);
}

constexpr LoopState kNoLoop { false, true, 0.0, -1.0 };

class RollLoopTest : public RollTest
{
protected:
    // Sets the selection without mouse events. It stays active until a test clears the flag, so
    // loops over cases have to reset it.
    void selectTime (double a, double b)
    {
        roll->timeSelectionActive = true;
        roll->timeSelectionStart = a;
        roll->timeSelectionEnd = b;
    }
};

TEST_F (RollLoopTest, SettingARangeKeepsItAtLeastOneBeatFromZeroAndSwitchesItOn)
{
    struct Case { double start, end, s, e; const char* hint; };
    // The start is clamped first and the end is measured from the result: -3 becomes 0, and the
    // end -2 is then raised to 0 + 1 = 1. Likewise 5.5 is less than a beat after 5 and becomes 6.
    const Case cases[] = {
        { -3.0, -2.0, 0.0, 1.0, "Loop 0.00 - 1.00 b" },
        { 5.0, 5.5, 5.0, 6.0, "Loop 5.00 - 6.00 b" },
        { 4.0, 8.0, 4.0, 8.0, "Loop 4.00 - 8.00 b" },
    };
    for (const auto& c : cases)
    {
        // Starting each case without a loop proves that the call itself marks the range as placed
        // and unghosts it.
        setLoop (*roll, kNoLoop);
        roll->setLoopRange (c.start, c.end);
        expectLoop (*roll, { true, false, c.s, c.e });
        EXPECT_EQ (roll->hintText, c.hint);
    }
}

TEST_F (RollLoopTest, TheLoopButtonFromEachState)
{
    struct Case
    {
        const char* what;
        LoopState from;
        bool selection;  // a time selection 2 .. 6
        LoopState to;
        const char* hint;
    };
    // A selection that differs from the loop takes priority even while the loop is on; only when
    // both match does the button switch off. With no notes the content counts as four bars, hence
    // 16. Switching off keeps the start in both off cases, but the loop that follows the notes has
    // no placed end to bring back. The "Loop on" hint prints one decimal and two spaces, unlike
    // the hint for a new range.
    const Case cases[] = {
        { "no loop: to the content end in bars", kNoLoop, false, { true, false, 0.0, 16.0 }, "Loop 0.00 - 16.00 b" },
        { "on, placed end: off, range kept", { true, false, 4.0, 8.0 }, false, { true, true, 4.0, 8.0 }, "Loop off" },
        { "on, end follows the notes: no loop", { false, false, 4.0, -1.0 }, false, { false, true, 4.0, -1.0 }, "Loop off" },
        { "off with a range: on again", { true, true, 4.0, 8.0 }, false, { true, false, 4.0, 8.0 }, "Loop on  4.0 - 8.0 b" },
        { "a loopable selection wins", { true, false, 4.0, 8.0 }, true, { true, false, 2.0, 6.0 }, "Loop 2.00 - 6.00 b" },
        { "the selection already loops: off", { true, false, 2.0, 6.0 }, true, { true, true, 2.0, 6.0 }, "Loop off" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setLoop (*roll, c.from);
        // All cases share one roll, so a selection left by an earlier case would change what the
        // button does.
        roll->timeSelectionActive = false;
        if (c.selection)
            selectTime (2.0, 6.0);
        roll->toggleLoop();
        expectLoop (*roll, c.to);
        EXPECT_EQ (roll->hintText, c.hint);
    }
}

TEST_F (RollLoopTest, EffectiveEndRoundsTheLastNoteUpToBars)
{
    struct Case { int numerator; double noteEnd; double end; };  // noteEnd < 0: no notes
    // The end is rounded up to whole bars: 2.5 in 4/4 becomes 4, 0.5 in 3/4 becomes 3, and 8.0 is
    // already on a bar line and gains nothing. Without notes it is four bars, 16 or 12 beats.
    const Case cases[] = { { 4, -1.0, 16.0 }, { 4, 2.5, 4.0 }, { 4, 8.0, 8.0 }, { 3, 0.5, 3.0 }, { 3, -1.0, 12.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noteEnd);
        seq.clear();
        // The single note is a quarter beat long and placed so that it ends exactly at noteEnd.
        if (c.noteEnd > 0.0)
            seq.addNote (60, c.noteEnd - 0.25, 0.25);
        roll->timeSigNumerator = c.numerator;
        // The notes were changed directly in the sequence, so the roll's cache is brought up to
        // date before the lengths are read.
        roll->refreshNoteCache();
        setLoop (*roll, { false, false, 0.0, -1.0 });
        EXPECT_DOUBLE_EQ (roll->getContentLengthBeats(), c.end);
        EXPECT_DOUBLE_EQ (roll->getPlaybackEndBeat(), c.end);
        // A loop newly made by the button must get the same end as the one that follows the notes.
        setLoop (*roll, kNoLoop);
        roll->toggleLoop();
        EXPECT_DOUBLE_EQ (roll->loopEndBeat, c.end);
    }

    // Off, the placed end stays but playback runs on.
    setLoop (*roll, { true, true, 0.0, 8.0 });
    EXPECT_DOUBLE_EQ (roll->getPlaybackEndBeat(), 999999.0);
    // The last case left the sequence empty in 3/4, which alone would give 12. The 8 therefore
    // comes from the placed end, which counts towards content length even while the loop is off.
    EXPECT_DOUBLE_EQ (roll->getContentLengthBeats(), 8.0);
}

TEST_F (RollLoopTest, FlagMenuItemsFollowTheStateAndTheBarUnderTheClick)
{
    roll->zoomX = 2.0f;
    roll->viewStartBeat = 0.0f;
    // Beat 9.5 lies in the bar from 8 to 12: 9.5 / 4 rounds down to 2, and bars are numbered from
    // 1.
    const float xBar3 = roll->beatToX (9.5);  // bar 3 in 4/4

    setLoop (*roll, kNoLoop);
    auto items = roll->getLoopMarkerMenuItems (xBar3);
    // Without a selection there are five entries. A selection puts its own entry at the front and
    // moves the others down by one, so the on/off entry is at index 3 here and at 4 further down.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].text, "Set loop markers on bar 3");
    EXPECT_EQ (items[1].text, "Loop from bar 3 to the end");
    EXPECT_TRUE (items[2].isSeparator());
    EXPECT_EQ (items[3].text, "Enable loop");
    // With no placed range there is nothing to enable or clear, so both entries are shown greyed
    // out.
    EXPECT_FALSE (items[3].enabled);
    EXPECT_FALSE (items[4].enabled);

    // The selection item shows even when the selection already is the loop.
    setLoop (*roll, { true, false, 2.0, 6.0 });
    selectTime (2.0, 6.0);
    items = roll->getLoopMarkerMenuItems (xBar3);
    ASSERT_EQ (items.size(), 6u);
    // This id is the result value that applyLoopMarkerMenuResult takes for the selection, tested
    // in FlagMenuResults.
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Set loop markers to the selection (2.0 - 6.0 b)");
    EXPECT_EQ (items[4].text, "Disable loop");
    EXPECT_TRUE (items[4].enabled);
    EXPECT_EQ (items[5].text, "Clear loop markers");
    EXPECT_TRUE (items[5].enabled);

    // Left of beat 0 is bar 1.
    EXPECT_EQ (roll->getLoopMarkerMenuItems (roll->beatToX (-3.0))[1].text, "Set loop markers on bar 1");
}

// A right-click on the ruler above any pixel that bar line 3 is drawn on offers bar 3, at view
// offsets that put the line anywhere within its pixel.
TEST_F (RollLoopTest, ARightClickOnABarLineOffersTheBarItStarts)
{
    RollMenuCapture menus;
    menus.captureMenusOf (*roll);
    // The ruler is the lowest rulerH pixels of the header, so this is its vertical middle.
    const float rulerY = static_cast<float> (roll->headerHeight - roll->rulerH / 2);
    const int gridY = roll->headerHeight + 150;
    for (const float offset : { 0.0f, 0.3f, 0.55f, 0.9f })
    {
        SCOPED_TRACE ("line at " + juce::String (offset) + " past a pixel's edge");
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        const float line = roll->beatToX (8.0);
        // Scrolling by d beats moves the line left by d times the pixels per beat. The numerator
        // is the shift wanted in pixels and the divisor is the width of one beat. A line at 240.0
        // that should sit at 240.3 needs a shift of -0.3 pixels, so the view start may become
        // slightly negative.
        roll->viewStartBeat = (line - (std::floor (line) + offset)) / (roll->beatToX (1.0) - roll->beatToX (0.0));
        // Checks the setup itself: without the line at the wanted fraction, the clicks below would
        // not test the rounding they are meant to.
        ASSERT_NEAR (roll->beatToX (8.0) - std::floor (roll->beatToX (8.0)), offset, 0.01f);

        // The pixels the grid draws the line on: those that differ from the bar's middle.
        const auto image = paintToImage (*roll);
        const auto plain = image.getPixelAt (static_cast<int> (roll->beatToX (8.5)), gridY);
        std::vector<int> drawn;
        for (int x = static_cast<int> (roll->beatToX (8.0)) - 3; x <= static_cast<int> (roll->beatToX (8.0)) + 3; ++x)
            if (image.getPixelAt (x, gridY) != plain)
                drawn.push_back (x);
        // With no pixels found the loop below would run zero times and the test would pass without
        // a single click.
        ASSERT_FALSE (drawn.empty());
        for (const int x : drawn)
        {
            // Emptied before each click, so that a count of one means this click opened exactly
            // one menu.
            menus.menus.clear();
            const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
            roll->mouseDown (rollMouseEvent (*roll, static_cast<float> (x), rulerY, right));
            roll->mouseUp (rollMouseEvent (*roll, static_cast<float> (x), rulerY, right));
            ASSERT_EQ (menus.menus.size(), 1u) << "pixel " << x;
            EXPECT_EQ (menus.menus[0][0].text, "Set loop markers on bar 3") << "pixel " << x;
        }
    }
}

TEST_F (RollLoopTest, FlagMenuResults)
{
    roll->zoomX = 2.0f;
    roll->viewStartBeat = 0.0f;
    // The note ends at beat 6, which rounds up to 8. Bar 2 is therefore the last bar with content,
    // and bar 3 starts exactly where the content ends.
    seq.addNote (60, 0.0, 6.0);  // content end: bar 2 ends at 8
    roll->refreshNoteCache();
    const float xBar2 = roll->beatToX (5.0);
    const float xBar3 = roll->beatToX (9.0);
    // The selection stays active for all cases. Result 4 still only flips the existing range,
    // whereas toggleLoop would have taken the selection instead.
    selectTime (1.5, 3.0);

    struct Case { const char* what; LoopState from; int result; float x; LoopState to; const char* hint; };
    // Results 2 and 3 agree at bar 2 because the content ends with that bar. At bar 3 the range to
    // the end would run from 8 to 8, and the one-beat minimum makes it 8 to 9.
    const Case cases[] = {
        { "1: the selection", kNoLoop, 1, xBar2, { true, false, 1.5, 3.0 }, "Loop 1.50 - 3.00 b" },
        { "2: the bar", kNoLoop, 2, xBar2, { true, false, 4.0, 8.0 }, "Loop 4.00 - 8.00 b" },
        { "3: bar to the end", kNoLoop, 3, xBar2, { true, false, 4.0, 8.0 }, "Loop 4.00 - 8.00 b" },
        { "3: past the end keeps one beat", kNoLoop, 3, xBar3, { true, false, 8.0, 9.0 }, "Loop 8.00 - 9.00 b" },
        { "4: switches off, no hint", { true, false, 4.0, 8.0 }, 4, xBar2, { true, true, 4.0, 8.0 }, "" },
        { "4: switches on", { true, true, 4.0, 8.0 }, 4, xBar2, { true, false, 4.0, 8.0 }, "" },
        { "5: clears", { true, false, 4.0, 8.0 }, 5, xBar2, kNoLoop, "Loop markers cleared" },
        { "0: nothing", { true, false, 4.0, 8.0 }, 0, xBar2, { true, false, 4.0, 8.0 }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setLoop (*roll, c.from);
        // Cleared first, so an expected empty hint shows that the result left the hint alone.
        roll->hintText = {};
        roll->applyLoopMarkerMenuResult (c.result, c.x);
        expectLoop (*roll, c.to);
        EXPECT_EQ (roll->hintText, c.hint);
    }
}

TEST_F (RollLoopTest, TooltipNamesWhatAClickWouldDo)
{
    struct Case { LoopState state; bool selection; const char* tip; };
    // The order of choice matches toggleLoop: a selection that is not yet the loop comes first,
    // then the placed range, then making a new loop. In the last case the selection is the loop
    // already, so a click would switch it off.
    const Case cases[] = {
        { kNoLoop, true, "Loop the selection (2.0 - 6.0 b)" },
        { kNoLoop, false, "Make a loop (to the last bar - then drag the ruler flags)" },
        { { true, true, 4.0, 8.0 }, false, "Loop on" },
        { { true, false, 4.0, 8.0 }, false, "Loop off  (4.0 - 8.0 b)" },
        { { true, false, 2.0, 6.0 }, true, "Loop off  (2.0 - 6.0 b)" },
    };
    for (const auto& c : cases)
    {
        setLoop (*roll, c.state);
        roll->timeSelectionActive = false;
        if (c.selection)
            selectTime (2.0, 6.0);
        EXPECT_EQ (roll->getLoopTooltip(), c.tip);
    }
}

// True when the phase changed the probed pixel.
bool phaseChangedPixel (const juce::String& report, const juce::String& label)
{
    // The report has a line per paint phase, and a leading asterisk marks a phase that changed the
    // pixel. The colon is part of the search so that a longer name beginning with the same label
    // does not match.
    for (const auto& line : juce::StringArray::fromLines (report))
        if (line.contains (label + ":"))
            return line.trimStart().startsWith ("*");
    // The failure is recorded explicitly, because the false returned below would satisfy every
    // EXPECT_FALSE and hide a renamed phase.
    ADD_FAILURE() << label << " not in the probe report";
    return false;
}

TEST_F (RollLoopTest, ShadingAndFlagsThroughThePaintProbe)
{
    roll->zoomX = 2.0f;  // 32 visible beats
    roll->viewStartBeat = 0.0f;
    setLoop (*roll, { true, false, 4.0, 8.0 });
    const int y = roll->headerHeight + 100;
    const int top = roll->headerHeight;
    const auto px = [&] (double beat) { return static_cast<int> (roll->beatToX (beat)); };

    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (2.0), y), "drawLoopMarker")) << "shaded before the start";
    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (20.0), y), "drawLoopMarker")) << "shaded after the end";
    EXPECT_FALSE (phaseChangedPixel (roll->dumpPaintProbe (px (6.0), y), "drawLoopMarker")) << "the loop is clear";
    // The start flag extends to the right of its line and the end flag to the left, so the probes
    // step 4 pixels inwards from each end of the loop.
    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (4.0) + 4, top + 6), "drawLoopMarker")) << "start flag";
    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (8.0) - 4, top + 6), "drawLoopMarker")) << "end flag";

    // Off: no shading, only the ghosted end flag.
    roll->loopMarkerGhosted = true;
    EXPECT_FALSE (phaseChangedPixel (roll->dumpPaintProbe (px (20.0), y), "drawLoopMarker"));
    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (8.0) - 4, top + 6), "drawLoopMarker"));
    EXPECT_FALSE (phaseChangedPixel (roll->dumpPaintProbe (px (4.0) + 4, top + 6), "drawLoopMarker"));

    // No loop: one ghost flag 16 px right of the start.
    setLoop (*roll, kNoLoop);
    // This flag also extends to the left of its position, so the probe is 16 - 4 = 12 pixels right
    // of beat 0.
    EXPECT_TRUE (phaseChangedPixel (roll->dumpPaintProbe (px (0.0) + 16 - 4, top + 6), "drawLoopMarker"));
    EXPECT_FALSE (phaseChangedPixel (roll->dumpPaintProbe (px (20.0), y), "drawLoopMarker"));
}

class RollLoopHostTest : public RollProcessorTest
{
protected:
    // Whether anything is drawn in the ruler row just right of the end flag.
    bool hostLabelDrawn()
    {
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        // The image starts fully transparent and only the loop marker slot is painted into it, so
        // any pixel with alpha above zero was drawn by that slot. The software image type keeps
        // the pixels in ordinary memory for reading back.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll->paintSlots[PaintSlot::loopMarker](g);
        }
        // Starts 4 pixels past the end line, so that the line itself is not taken for the label,
        // and searches 30 pixels across the full ruler height.
        const int x0 = juce::roundToInt (roll->beatToX (8.0) + 4.0f);
        for (int x = x0; x < x0 + 30; ++x)
            for (int y = roll->headerHeight - roll->rulerH; y < roll->headerHeight; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    }
};

TEST_F (RollLoopHostTest, HostLabelAndTooltipOnlyInAPluginWhileTheHostPlays)
{
    struct Case { juce::AudioProcessor::WrapperType type; bool hostPlays; bool host; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true, false },
        { juce::AudioProcessor::wrapperType_VST3, false, false },
        { juce::AudioProcessor::wrapperType_VST3, true, true },
    };
    for (const auto& c : cases)
    {
        // The wrapper type differs between cases, so each one makes a new processor and binds it
        // to the roll again.
        makeProcessor (c.type);
        bind();
        processor->hostPlaying.store (c.hostPlays);
        roll->loopEndManual = true;
        roll->loopMarkerGhosted = false;
        roll->loopWrapStart = 0.0;
        roll->loopEndBeat = 8.0;
        EXPECT_EQ (roll->isHostLoopInCharge(), c.host);
        EXPECT_EQ (hostLabelDrawn(), c.host);
        // Comparing the match with c.host checks both directions: the text must appear when the
        // host is in charge and must not appear otherwise.
        EXPECT_EQ (roll->getLoopTooltip() == "Loop: your DAW's loop is in charge while it plays", c.host);
    }
}

} // namespace
} // namespace tq::test
