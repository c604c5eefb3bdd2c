// The note and lane caches follow edits, undo and state switches; derived lengths.

#include "RollFixture.h"

namespace tq::test
{
namespace
{

// The roll keeps a private copy of the notes and compares versions before copying again. A
// velocity planted in that copy shows which happened: it survives a skipped copy and is lost in a
// real one.
TEST_F (RollTest, CacheCopiesOnlyWhenTheVersionChanged)
{
    seq.addNote (60, 0.0, 1.0);
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);

    roll->noteCache.edit()[0].vel = 5;  // a copy that is not refreshed keeps the marker
    roll->refreshNoteCache();
    EXPECT_EQ (roll->noteCache[0].vel, 5);

    roll->cacheVersion = -1;  // what a drag does to force a copy
    roll->refreshNoteCache();
    // 100 is the velocity addNote gave the note, so seeing it again proves the sequence's notes
    // replaced the marker.
    EXPECT_EQ (roll->noteCache[0].vel, 100);
}

TEST_F (RollTest, CachedNotesEditedInPlaceLeaveTheSequenceAlone)
{
    const int id = seq.addNote (60, 0.0, 1.0);
    roll->refreshNoteCache();
    // edit() hands out the roll's own notes for writing. No refresh follows in this test, so the
    // lookup by id and the pitch mask must both answer from the edited copy.
    roll->noteCache.edit()[0].nn = 61;
    EXPECT_EQ (cached (id).nn, 61);
    EXPECT_TRUE (roll->usedPitchMask.test (61));
    EXPECT_EQ (seq.getNotes()[0].nn, 60);
}

TEST_F (RollTest, CacheFollowsEditsUndoAndRedo)
{
    const int a = seq.addNote (60, 0.0, 1.0);
    roll->refreshNoteCache();
    // The undo point is taken before both edits, so one undo has to remove note b and also bring
    // a's velocity back from 77 to 100.
    seq.pushUndo();
    const int b = seq.addNote (64, 2.0, 0.5);
    seq.setNoteVelocity (a, 77);
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 2u);
    EXPECT_EQ (cached (a).vel, 77);
    EXPECT_EQ (cached (b).nn, 64);

    seq.undo();
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    EXPECT_EQ (roll->noteCache[0].vel, 100);
    // The mask must lose pitches as well as gain them: 64 belonged to the note that the undo
    // removed.
    EXPECT_FALSE (roll->usedPitchMask.test (64));

    seq.redo();
    roll->refreshNoteCache();
    EXPECT_EQ (roll->noteCache.size(), 2u);
    EXPECT_TRUE (roll->usedPitchMask.test (64));
}

TEST_F (RollTest, CacheFollowsStateSwitches)
{
    seq.addNote (60, 0.0, 1.0);
    // A state holds the notes as they are when it is added: "A" gets the single note 60, "B" gets
    // 60 and 67. An id of 0 is not accepted as a valid state.
    const int first = seq.addState ("A");
    ASSERT_NE (first, 0);
    seq.addNote (67, 1.0, 1.0);
    const int second = seq.addState ("B");
    ASSERT_NE (second, 0);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->noteCache.size(), 2u);

    {
        // switchToState is called with the sequence's mutex held. The inner block releases it
        // before the refresh, because a std::mutex must not be locked twice by the same thread.
        std::lock_guard<std::mutex> lock (seq.getMutex());
        ASSERT_TRUE (seq.switchToState (first));
    }
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    EXPECT_EQ (roll->noteCache[0].nn, 60);
    EXPECT_FALSE (roll->usedPitchMask.test (67));
}

TEST_F (RollTest, UsedPitchMaskCoversBends)
{
    const int a = seq.addNote (60, 0.0, 1.0);
    seq.setNoteFinePitch (a, 0.4);
    // Fine pitch and bend add up before rounding: 60 + 0.4 + 2.3 = 62.7, which marks 63. Without
    // the fine pitch it would be 62.3 and mark 62.
    seq.setNotePitchPoints (a, { PitchPoint { 0.5, 2.3 } });
    const int b = seq.addNote (127, 0.0, 1.0);
    // The bend reaches 132, beyond the last pitch, so it must end at 127 and not set or index a
    // bit outside the mask.
    seq.setNotePitchPoints (b, { PitchPoint { 0.5, 5.0 } });
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->usedPitchMask.test (60));
    EXPECT_TRUE (roll->usedPitchMask.test (63));
    EXPECT_TRUE (roll->usedPitchMask.test (127));
    // Three bits in total: 60, 63 and 127. Pitches that a bend merely passes on its way, here 61
    // and 62, are not marked.
    EXPECT_EQ (roll->usedPitchMask.count(), 3u);
}

TEST_F (RollTest, LaneCacheFollowsTheLaneRevision)
{
    const int lane = seq.addCCLane (74, "Slide");
    roll->refreshCCLaneCache();
    ASSERT_EQ (roll->ccLaneCache.size(), 1u);
    const auto revision = seq.getCCRevision();

    // No lane has this id, and a removal that finds nothing must leave the revision alone, or the
    // roll would copy its lanes again for no change.
    seq.removeCCLane (lane + 100);
    EXPECT_EQ (seq.getCCRevision(), revision);

    seq.addCCLane (1, "Mod");
    auto lanes = seq.getCCLanes();
    lanes.push_back (lanes.front());  // the same id twice
    seq.setCCLanes (lanes);
    const auto before = seq.getCCRevision();
    // Both lanes with this id go in one call, and the revision rises by one for the call, not by
    // one for each lane removed.
    seq.removeCCLane (lane);
    EXPECT_EQ (seq.getCCRevision(), before + 1);
    roll->refreshCCLaneCache();
    ASSERT_EQ (roll->ccLaneCache.size(), 1u);
    EXPECT_EQ (roll->ccLaneCache[0].cc, 1);
}

// The second call must find the lane made by the first. Parameter 0 is stored with cc -1000, and
// since no name is passed the lane is called "Param 1", counting from one.
TEST_F (RollTest, ParameterLaneIsCreatedOnce)
{
    roll->showParameterLane (0, {});
    roll->showParameterLane (0, {});
    const auto lanes = seq.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, -1000);
    EXPECT_EQ (lanes[0].name, "Param 1");
    EXPECT_EQ (lanes[0].ch, -1);
    EXPECT_EQ (roll->expressionLaneTab, 4);
    EXPECT_EQ (roll->expressionCcLaneId, lanes[0].id);
    EXPECT_TRUE (roll->expressionPanelOpen);
}

TEST_F (RollTest, TimelineNeverShrinksWithoutAutoExpand)
{
    AppSettings::getInstance().autoExpandTimeline = false;
    EXPECT_EQ (roll->getTimelineLengthBeats(), 64);
    roll->zoomX = 0.25f;  // the view reaches far beyond the content
    roll->timelineBeats = 64;
    // At zoom 0.25 a beat is about 3.9 pixels wide, so the 1000 pixels of note area span 256 beats
    // and the timeline has to grow past 64.
    const int grown = roll->getTimelineLengthBeats();
    EXPECT_GT (grown, 64);
    roll->zoomX = 2.0f;
    // Zoom 2 shows just 32 beats, yet the grown length stays: without auto-expand this getter
    // raises timelineBeats but does not lower it.
    EXPECT_EQ (roll->getTimelineLengthBeats(), grown);
}

TEST_F (RollTest, TimelineFollowsContentWithAutoExpand)
{
    AppSettings::getInstance().autoExpandTimeline = true;
    EXPECT_EQ (roll->getTimelineLengthBeats(), 64);
    // The note ends at 101.5. The next bar line in 4/4 is 104, and eight more bars add 32 beats,
    // which gives 136.
    seq.addNote (60, 100.0, 1.5);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->getTimelineLengthBeats(), 136);  // 102 rounded up to bars, plus 8 bars
}

// The lengths taken from the notes follow each version of them: a new note, a note lengthened
// in the roll's private copy (as a drag does) and the sequence's own version after an undo.
TEST_F (RollTest, LengthsFollowEveryVersionOfTheNotes)
{
    AppSettings::getInstance().autoExpandTimeline = true;
    seq.addNote (60, 100.0, 1.5);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->getTimelineLengthBeats(), 136);
    EXPECT_DOUBLE_EQ (roll->getContentEndRoundedToBar(), 104.0);

    roll->noteCache.edit()[0].len = 30.0;  // in place: 130 rounded up to bars, plus 8 bars
    EXPECT_EQ (roll->getTimelineLengthBeats(), 164);
    EXPECT_DOUBLE_EQ (roll->getContentEndRoundedToBar(), 132.0);

    seq.pushUndo();
    // The refresh below replaces the lengthened copy, and the new note's end at 202 rounds up to
    // 204, plus 32 makes 236.
    seq.addNote (62, 200.0, 2.0);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->getTimelineLengthBeats(), 236);
    seq.undo();
    roll->refreshNoteCache();
    // Back to 136 and not 164: the length of 30 lived in the roll's copy alone, so the undone
    // sequence still holds 1.5. A length remembered from an earlier version would fail here.
    EXPECT_EQ (roll->getTimelineLengthBeats(), 136);
    EXPECT_DOUBLE_EQ (roll->getContentEndRoundedToBar(), 104.0);
}

TEST_F (RollTest, ContentLengthAndBarArithmetic)
{
    // A loop end set by hand, with the marker not ghosted, decides the content length by itself
    // and is not rounded to a bar.
    roll->loopEndManual = true;
    roll->loopEndBeat = 10.0;
    roll->loopMarkerGhosted = false;
    EXPECT_DOUBLE_EQ (roll->getContentLengthBeats(), 10.0);

    roll->loopEndManual = false;
    roll->timeSigNumerator = 3;
    EXPECT_DOUBLE_EQ (roll->getContentLengthBeats(), 12.0);  // no notes: 4 bars
    seq.addNote (60, 6.5, 1.0);
    roll->refreshNoteCache();
    // The note ends at 7.5 and the next 3/4 bar line is 9. The four-bar length for an empty roll
    // is no minimum once there is a note, or this would be 12.
    EXPECT_DOUBLE_EQ (roll->getContentLengthBeats(), 9.0);

    roll->timeSigNumerator = 6;
    roll->timeSigDenominator = 8;
    roll->loopStartBar = 3.0;
    // A 6/8 bar lasts 6 * 4 / 8 = 3 quarter-note beats, and bars count from one, so bar 3 starts
    // at (3 - 1) * 3 = 6. The beat unit is an eighth, 4 / 8 = 0.5.
    EXPECT_DOUBLE_EQ (roll->getBarStartBeat(), 6.0);
    EXPECT_DOUBLE_EQ (roll->getBeatUnit(), 0.5);
    roll->loopStartBar = 1.0;
    EXPECT_DOUBLE_EQ (roll->getBarStartBeat(), 0.0);
}

TEST_F (RollTest, SelectedTimeSpanSkipsMissingNotes)
{
    const int a = seq.addNote (60, 2.0, 1.0);
    const int b = seq.addNote (62, 5.0, 2.0);
    double start = -1.0, end = -1.0;
    roll->selectedNoteIds = { 999 };
    // When no selected id exists the call returns false and leaves both outputs untouched, so
    // callers must check the result before reading them.
    EXPECT_FALSE (roll->getSelectedNotesTimeSpan (start, end));
    EXPECT_DOUBLE_EQ (start, -1.0);
    roll->selectedNoteIds = { a, b, 999 };
    ASSERT_TRUE (roll->getSelectedNotesTimeSpan (start, end));
    EXPECT_DOUBLE_EQ (start, 2.0);
    // The span runs from the earliest start to the latest end, 5 + 2 = 7, and the unknown id 999
    // is passed over.
    EXPECT_DOUBLE_EQ (end, 7.0);
}

TEST_F (RollTest, GrooveGoesToTheSequenceAndBackAfterUndo)
{
    GrooveSettings g;
    g.enabled = true;
    g.swing = 0.5f;
    g.division = 2;
    roll->applyGrooveSettings (g);
    auto values = seq.getGrooveValues();
    EXPECT_TRUE (values.active);
    EXPECT_FLOAT_EQ (values.swing, 0.5f);
    EXPECT_EQ (values.division, 2);

    // Zero amount makes the groove inactive in the sequence even though enabled is still true.
    g.amount = 0.0f;
    roll->applyGrooveSettings (g);
    EXPECT_FALSE (seq.getGrooveValues().active);

    // These values were read while the groove was active. Writing them straight to the sequence
    // imitates an undo, after which afterUndoRedo must pull them back into the roll's settings.
    values.swing = 0.25f;
    seq.setGrooveValues (values);
    roll->afterUndoRedo();
    EXPECT_FLOAT_EQ (roll->grooveSettings.swing, 0.25f);
    EXPECT_TRUE (roll->grooveSettings.enabled);
}

TEST_F (RollTest, VoiceTraceIsBounded)
{
    roll->resetVoiceTrace (1);
    // 8200 points are offered, eight more than the trace holds.
    for (int i = 0; i < 8200; ++i)
        roll->appendVoiceTracePoint (i * 0.01, 60.0f, 60.5f, 0.5f, 1, 0.5f, -1.0f, -1.0f);
    EXPECT_EQ (roll->voiceTrace.size(), 8192u);
    // The point carries take 2 while the trace is on take 1, and the roll switches takes by itself
    // without a call to resetVoiceTrace.
    roll->appendVoiceTracePoint (1.0, 60.0f, 60.5f, 0.7f, 2, 0.5f, -1.0f, -1.0f);
    EXPECT_EQ (roll->voiceTraceTake, 2);
    EXPECT_FLOAT_EQ (roll->voiceTrace.front().routeValue, -1.0f);
    roll->resetVoiceTrace (-1);
    EXPECT_TRUE (roll->voiceTrace.empty());
}

} // namespace
} // namespace tq::test
