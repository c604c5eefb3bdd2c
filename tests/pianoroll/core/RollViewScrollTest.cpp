// Content end, view scrolling and centring, the navigation playhead marker and typed pitches.

#include "RollFixture.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class RollViewScrollTest : public RollTest
{
protected:
    // Writes the shared setting and the roll's fields directly, so no scroll limit is applied to
    // viewStart. The defaults show 32 beats of a 64-beat timeline.
    void setView (bool autoExpand, float zoomX = 2.0f, float viewStart = 0.0f, int timeline = 64)
    {
        AppSettings::getInstance().autoExpandTimeline = autoExpand;
        roll->zoomX = zoomX;
        roll->viewStartBeat = viewStart;
        roll->timelineBeats = timeline;
    }
};

struct ContentEndCase
{
    const char* name;
    int numerator, denominator;
    bool autoExpand;
    double noteEnd;  // <= 0: no note
    bool ghost;
    float expected;
};

// Eight bars of room follow the last note, rounded up to whole bars: in 4/4 that is 100 + 32 =
// 132, in 3/4 50 + 24 = 74 and so 75, and with 1/16 bars only 100 + 2 = 102.
TEST_F (RollViewScrollTest, ContentEndTable)
{
    const ContentEndCase cases[] = {
        { "empty roll, 4/4", 4, 4, true, 0.0, false, 64.0f },
        // f = 132, visible end rounded to bars = 72, cap 4096
        { "note to beat 100", 4, 4, true, 100.0, false, 132.0f },
        // f = 332 beats although the timeline holds 64
        { "fixed timeline, long note", 4, 4, false, 300.0, false, 332.0f },
        // a bar of a quarter beat leaves f = 102; the real note's end + 4 wins
        { "short bars, real note", 1, 16, true, 100.0, false, 104.0f },
        { "short bars, ghost note", 1, 16, true, 100.0, true, 102.0f },
        // 3/4: f = ceil((24 + 50) / 3) * 3 = 75
        { "three-four", 3, 4, true, 50.0, false, 75.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs a new roll, since a fixed timeline's end never shrinks and the 300-beat
        // case would carry over. The old roll goes before the sequence it was built on is cleared.
        roll.reset();
        seq.clear();
        roll = std::make_unique<PianoRollEditor> (seq);
        roll->setSize (1046, 600);
        if (c.noteEnd > 0.0)
        {
            // Starts one beat before the wanted end with length 1, so the note stops exactly at
            // noteEnd.
            const int id = seq.addNote (60, c.noteEnd - 1.0, 1.0);
            if (c.ghost)
                seq.setNoteGhostById (id, true);
        }
        roll->refreshNoteCache();
        roll->timeSigNumerator = c.numerator;
        roll->timeSigDenominator = c.denominator;
        setView (c.autoExpand);
        EXPECT_FLOAT_EQ (roll->getContentEndBeats(), c.expected);
    }
}

// With the fixed timeline the end reached once, 300 + 32 = 332, is kept after the note is gone;
// only auto-expand lets it fall back to 64.
TEST_F (RollViewScrollTest, FixedTimelineEndNeverShrinks)
{
    setView (false);
    const int id = seq.addNote (60, 299.0, 1.0);
    roll->refreshNoteCache();
    EXPECT_FLOAT_EQ (roll->getContentEndBeats(), 332.0f);

    seq.removeNoteById (id);
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->noteCache.empty());
    EXPECT_FLOAT_EQ (roll->getContentEndBeats(), 332.0f);

    AppSettings::getInstance().autoExpandTimeline = true;
    EXPECT_FLOAT_EQ (roll->getContentEndBeats(), 64.0f);
}

// The view may start no later than 64 - 32 = 32 and no earlier than minus the lead-in margin.
// Centring takes half the view off the target, so beat 20 gives 20 - 16 = 4.
TEST_F (RollViewScrollTest, ScrollAndCentreStayWithinLimits)
{
    setView (true);  // content end 64, 32 beats visible
    roll->scrollByBeats (4.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 4.0f);
    roll->scrollByBeats (1000.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 32.0f);
    roll->scrollByBeats (-1000.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, -roll->getLeadInMargin());

    roll->centreViewOnBeat (20.0);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 4.0f);
    roll->centreViewOnBeat (1.0e9);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 32.0f);

    roll->zoomY = 5.12f;  // 25 visible rows
    roll->centreViewOn (24.0, 60.0);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 8.0f);
    // Half of the 25 visible rows lies above the centred pitch.
    EXPECT_FLOAT_EQ (roll->scrollRows, static_cast<float> (roll->pitchToRow (60.0)) - 12.5f);
    roll->centreViewOn (24.0, 1000.0);  // far above: the lowest allowed first row
    EXPECT_FLOAT_EQ (roll->scrollRows, -6.25f);
}

// One step is 25 / 10 = 2.5 rows. A quarter of the view may show beyond either end of the 128
// rows: from -25 / 4 = -6.25 to 128 - 25 + 6.25 = 109.25.
TEST_F (RollViewScrollTest, ScrollByRowsStepsATenthOfTheView)
{
    roll->zoomY = 5.12f;  // 25 visible rows, first row from -6.25 to 109.25
    roll->scrollRows = 55.0f;
    roll->scrollByRows (1);
    EXPECT_FLOAT_EQ (roll->scrollRows, 57.5f);
    roll->scrollByRows (-2);
    EXPECT_FLOAT_EQ (roll->scrollRows, 52.5f);
    roll->scrollByRows (1000);
    EXPECT_FLOAT_EQ (roll->scrollRows, 109.25f);
    roll->scrollByRows (-1000);
    EXPECT_FLOAT_EQ (roll->scrollRows, -6.25f);

    // 128 / 0.5 = 256 rows are visible, so both limits come out at -64: -256 / 4 and 128 - 256 +
    // 64.
    roll->zoomY = 0.5f;  // more rows visible than exist: the range collapses to its middle
    roll->scrollByRows (1);
    EXPECT_FLOAT_EQ (roll->scrollRows, -64.0f);
}

// While playback is followed, the four scroll and centre calls must change nothing, or they would
// fight the playhead. Once it stops they work again: 10 + 4 = 14.
TEST_F (RollViewScrollTest, FollowingThePlayheadFreezesTheView)
{
    setView (true, 2.0f, 10.0f);
    roll->scrollRows = 40.0f;
    roll->uiFollow = 1;
    roll->setPlaying (true);
    roll->scrollByBeats (4.0f);
    roll->centreViewOnBeat (30.0);
    roll->centreViewOn (30.0, 90.0);
    roll->scrollByRows (1);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 10.0f);
    EXPECT_FLOAT_EQ (roll->scrollRows, 40.0f);
    roll->setPlaying (false);
    roll->scrollByBeats (4.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 14.0f);
}

TEST_F (RollViewScrollTest, NavPlayheadMarker)
{
    setView (true);  // whole-beat content end 64
    const int w = roll->getWidth();
    const int kw = roll->keyboardWidth;
    const auto r = roll->getNavBarPlayheadRect (32.0);
    // The track runs from 18 pixels right of the keyboard to 18 before the right edge. Beat 32 of
    // 64 is its middle, and the 5-pixel marker starts 2 pixels to the left of that.
    EXPECT_EQ (r.getX() + 2, (kw + 18 + (w - 18)) / 2);
    EXPECT_EQ (r.getY(), roll->toolbarH);
    EXPECT_EQ (r.getWidth(), 5);
    EXPECT_EQ (r.getHeight(), roll->stripH);
    EXPECT_EQ (roll->getNavBarPlayheadRect (0.0).getX(), kw + 18 - 2);

    // Beats before 0, past the content end or not a number give an empty rectangle, as does a
    // floating navigation bar.
    EXPECT_TRUE (roll->getNavBarPlayheadRect (-0.5).isEmpty());
    EXPECT_TRUE (roll->getNavBarPlayheadRect (64.5).isEmpty());
    EXPECT_TRUE (roll->getNavBarPlayheadRect (std::nan ("")).isEmpty());
    roll->navFloating = true;
    EXPECT_TRUE (roll->getNavBarPlayheadRect (32.0).isEmpty());
}

// With no width or height the track has no room at all. The two scroll calls carry no expectation;
// they only have to return.
TEST_F (RollViewScrollTest, NavPlayheadOnAZeroSizedRollDrawsNothingOdd)
{
    roll->setSize (0, 0);
    setView (true);
    EXPECT_NO_FATAL_FAILURE (roll->getNavBarPlayheadRect (10.0));
    roll->scrollByBeats (4.0f);
    roll->scrollByRows (1);
}

struct PitchCase
{
    const char* text;
    double expected;
};

// An octave is worth 12, so A4 is 9 + 48 = 57, and a missing octave counts as 5. Cents are added
// as hundredths: F#3 +25 is 42 + 0.25. Text that does not begin with a letter from A to G gives
// -1, while unreadable text after a valid pitch is ignored.
TEST (RollPitchText, ParsesTypedPitches)
{
    const PitchCase cases[] = {
        { "C5", 60.0 },
        { "a4", 57.0 },
        { "F#3 +25", 42.25 },
        { "Eb", 63.0 },
        { "E b", 64.0 },       // the space ends the letter part
        { "Bb4", 71.0 },       // BB is never a flat
        { "G5 -50\xc2\xa2", 66.5 },
        { "  c#5 +12.5  ", 61.125 },
        { "Db", 61.0 },
        { "C10", 12.0 },       // one octave digit only
        { "C-1", -12.0 },
        { "C-", 60.0 },        // a minus without a digit is no sign
        { "Cb", 59.0 },
        { "Cb4", 47.0 },
        { "Cbx", 60.0 },       // flat only before a digit, sign, space or the end
        { "B#", 72.0 },
        { "D4+", 50.0 },
        { "D4 +abc", 50.0 },
        { "F4xyz", 53.0 },
        { "H4", -1.0 },
        { "", -1.0 },
        { "   ", -1.0 },
        { "4C", -1.0 },
        { "#C", -1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Decoded as UTF-8 because the cent sign in one case takes two bytes.
        EXPECT_NEAR (PianoRollEditor::parsePitchText (juce::String::fromUTF8 (c.text)), c.expected, 1.0e-9);
    }
}

} // namespace
} // namespace tq::test
