// The note-strike labels' timer step with a stepped clock and a playhead moved by hand: a start
// on a note, a loop restart, a jump, a new note under the playhead, the 64 cap, the fade after
// stopping, and the repainted area (only the labels' old and new rectangles).

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/states/RollStrikeLabelTick.h"

#include "pianoroll/core/RollClock.h"
#include "pianoroll/core/RollNaming.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Runs the label step by hand: the tests choose the time and the playhead position, so strikes and
// fades do not depend on a real timer.
class StrikeLabels : public test::RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        // The settings object is shared between tests, so the old value is kept here and put back
        // in TearDown.
        savedAnim = std::exchange (AppSettings::getInstance().noteStrikeAnim, true);
        roll->clock = &clock;
        roll->scrollRows = 50.0f;
        roll->viewStartBeat = 0.0f;
        tick = RollStrikeLabelTick::of (*roll);
        ASSERT_NE (tick, nullptr);
    }
    void TearDown() override
    {
        roll->setPlaying (false);
        AppSettings::getInstance().noteStrikeAnim = savedAnim;
        RollTest::TearDown();
    }

    // One timer step at the playhead, 33 ms after the last.
    juce::Rectangle<int> at (double beat, bool playing = true)
    {
        clock.advance (33.0);
        // The position is stored before playback is switched on or off, so a start already sees
        // the new playhead. setPlaying is called only on a change, which makes repeated steps one
        // continuous run.
        roll->playheadBeat.store (beat);
        if (roll->isPlaying() != playing)
            roll->setPlaying (playing);
        // Hands back the area the step wants repainted, which is empty when there is nothing to
        // redraw.
        return tick->tickStrikeLabels();
    }

    std::vector<int> labelledIds() const
    {
        std::vector<int> ids;
        for (const auto& l : roll->noteStrikeLabels)
            ids.push_back (l.noteId);
        return ids;
    }

    int note (int pitch, double start, double len = 1.0)
    {
        const int id = seq.addNote (pitch, start, len);
        // The cache is brought up to date so the next step can find the new note.
        roll->refreshNoteCache();
        return id;
    }

    SteppedRollClock clock;
    RollStrikeLabelTick* tick = nullptr;
    bool savedAnim = false;
};

TEST_F (StrikeLabels, PlaybackRunsStrikeTheNotesThePlayheadCrosses)
{
    const int a = note (60, 0.0);
    const int b = note (64, 0.5);
    const int c = note (67, 4.0);
    struct Step { const char* what; double beat; std::vector<int> expected; };
    // The steps run in order on the same labels, so each one starts from the playhead position of
    // the step before.
    const std::vector<Step> run {
        { "starting right on a note strikes it", 0.0, { a } },
        { "a regular advance", 0.1, { a } },
        { "crossing b", 0.6, { a, b } },
        { "a jump of two beats or more strikes only at the new place", 4.0, { b, c } },
        { "a loop restart", 0.0, { c, a } },
    };
    for (const auto& step : run)
    {
        at (step.beat);
        // Labels whose note the playhead left are fading; the live ones are the expected ones.
        std::vector<int> live;
        // A label whose fadeStart is above zero is already fading out and does not count as live.
        for (const auto& l : roll->noteStrikeLabels)
            if (l.fadeStart <= 0.0)
                live.push_back (l.noteId);
        // Narrows the listed notes to those under the playhead. At beat 4.0, b (0.5 to 1.5) has
        // ended and just c stays; back at 0.0, c has not begun and just a stays.
        std::vector<int> expectedLive;
        for (const int id : step.expected)
        {
            const auto n = cached (id);
            if (step.beat >= n.start - 1.0e-6 && step.beat < n.getEnd())
                expectedLive.push_back (id);
        }
        EXPECT_EQ (live, expectedLive) << step.what;
    }
    EXPECT_EQ (roll->noteStrikeLabels.back().name, noteNameInKey (roll->syncScaleSnapToProcessor(), 60, 0));
}

TEST_F (StrikeLabels, ANoteDrawnNearTheRunningPlayheadStrikesOnTheNextTick)
{
    note (60, 0.0, 8.0);
    at (0.0);
    at (0.1);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 1u);
    const int fresh = note (72, 0.3);  // half a beat from the playhead, ahead of it
    at (0.15);
    EXPECT_EQ (labelledIds().back(), fresh);
    at (0.35);  // and again when the playhead reaches its start
    const auto ids = labelledIds();
    // The early strike does not use up the regular one, so the same note can have two labels at a
    // time.
    EXPECT_EQ (std::count (ids.begin(), ids.end(), fresh), 2);
}

TEST_F (StrikeLabels, LabelsFollowThePitchCurve)
{
    // Curve times are fractions of the note's length: beat 1.0 of a 2 beat note is 0.5, halfway
    // from 0 to 2 semitones, hence 60 + 1 = 61.
    auto n = curve (60, 0.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } });
    add (n);
    at (0.0);
    at (1.0);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 1u);
    EXPECT_NEAR (roll->noteStrikeLabels[0].pitch, 61.0, 0.2);
}

TEST_F (StrikeLabels, AtMostSixtyFourLabelsTheNewestKept)
{
    std::vector<int> ids;
    // All 70 notes start at beat 1.0, so one step strikes them together. The cap drops the first
    // 70 - 64 = 6, which leaves ids[6] at the front.
    for (int i = 0; i < 70; ++i)
        ids.push_back (note (40 + i % 40, 1.0));
    at (0.9);
    at (1.0);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 64u);
    EXPECT_EQ (roll->noteStrikeLabels.front().noteId, ids[6]);
    EXPECT_EQ (roll->noteStrikeLabels.back().noteId, ids.back());
}

TEST_F (StrikeLabels, StoppingFadesEveryLabelOutAndOnlyTheirAreasRepaint)
{
    note (60, 0.0, 4.0);
    const auto born = at (0.0);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 1u);
    const auto placed = roll->noteStrikeLabels[0].bounds;
    // The label's rectangle grown by 4 pixels on each side, then rounded outwards to whole pixels.
    EXPECT_EQ (born, placed.expanded (4.0f).getSmallestIntegerContainer()) << "only the label's area repaints";

    const auto moved = at (0.1);
    const auto now = roll->noteStrikeLabels[0].bounds;
    // A moved label needs both its old and its new place repainted, or its old image would stay on
    // screen.
    EXPECT_EQ (moved, placed.getUnion (now).expanded (4.0f).getSmallestIntegerContainer());
    EXPECT_LT (moved.getWidth(), roll->getWidth() / 4);

    at (0.2, false);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 1u);
    EXPECT_GT (roll->noteStrikeLabels[0].fadeStart, 0.0);
    EXPECT_FALSE (roll->timerMayStop()) << "the timer keeps running while a label lives";
    // With the 33 ms added by the next step, 593 ms have passed since the fade began, by which
    // time the label is removed.
    clock.advance (560.0);
    at (0.2, false);
    EXPECT_TRUE (roll->noteStrikeLabels.empty());
    EXPECT_TRUE (at (0.2, false).isEmpty());
}

TEST_F (StrikeLabels, TurningThePreferenceOffRemovesEveryLabel)
{
    note (60, 0.0, 4.0);
    at (0.0);
    ASSERT_FALSE (roll->noteStrikeLabels.empty());
    AppSettings::getInstance().noteStrikeAnim = false;
    // The step that removes the labels still returns an area, so the places where they stood are
    // redrawn.
    EXPECT_FALSE (at (0.1).isEmpty());
    EXPECT_TRUE (roll->noteStrikeLabels.empty());
    // -1 stands for no earlier playhead position, so turning the preference back on does not
    // continue from an old one.
    EXPECT_EQ (tick->lastPlayhead, -1.0);
}

TEST_F (StrikeLabels, AZeroLengthNoteStrikesAndFadesOnTheNextTick)
{
    // Start and end are both 0.5, so the playhead is never inside the note; reaching its start has
    // to be enough for a strike, and at 0.55 it is already past the end.
    note (60, 0.5, 0.0);
    at (0.4);
    at (0.5);
    ASSERT_EQ (roll->noteStrikeLabels.size(), 1u);
    at (0.55);
    EXPECT_GT (roll->noteStrikeLabels[0].fadeStart, 0.0);
}

}  // namespace
}  // namespace tq
