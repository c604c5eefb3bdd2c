/*
 * Exercises the pattern list that playback works from: patterns, tracks and clips take ids from
 * three separate counters, and edits raise the changed flag. A pattern either owns its note
 * sequence or points at one owned elsewhere, which is how bindMainSequence connects the main
 * sequence. Patterns taken out of the list move to a bounded list of retired ones, so pointers to
 * them stay valid for a while.
 */
#include "model/playback/PatternList.h"

#include <gtest/gtest.h>

#include <limits>

namespace tq
{
namespace
{

TEST(PatternList, NewListIsEmptyWithCountersAtOne)
{
    // The changed flag starts out true, so tests that look for a change clear it first.
    const PatternList list;
    EXPECT_TRUE(list.patterns.empty());
    EXPECT_TRUE(list.retiredPatterns.empty());
    EXPECT_TRUE(list.tracks.empty());
    EXPECT_TRUE(list.markers.empty());
    EXPECT_EQ(list.nextPatternId, 1);
    EXPECT_EQ(list.nextClipId, 1);
    EXPECT_EQ(list.nextTrackId, 1);
    EXPECT_EQ(list.armed, 0);
    EXPECT_TRUE(list.changed);
}

TEST(PatternList, AddPatternNamesAndSizesNewPatterns)
{
    // An empty name becomes "Pattern " plus the id, and a length of 0.1 is raised to the minimum
    // of 0.25.
    PatternList list;
    list.changed = false;
    Pattern& first = list.addPattern("", 0.1);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.name, "Pattern 1");
    EXPECT_EQ(first.len, 0.25);
    EXPECT_TRUE(first.hasOwnSequence());
    EXPECT_EQ(first.sequence, first.ownSequence.get());
    EXPECT_EQ(first.col, 0u);
    EXPECT_FALSE(first.trig);
    EXPECT_FALSE(first.cacheValid);
    EXPECT_TRUE(list.changed);

    Pattern& second = list.addPattern("", 8.0);
    EXPECT_EQ(second.name, "Pattern 2");
    EXPECT_EQ(second.len, 8.0);
    EXPECT_EQ(list.addPattern("Verse", 4.0).name, "Verse");
    EXPECT_EQ(list.getNextId(), 4);
    // The reference taken before "Verse" was added must still name the same object, so patterns
    // keep their address while the list grows.
    EXPECT_EQ(list.findPattern(2), &second);
    EXPECT_EQ(list.findPattern(9), nullptr);
}

TEST(PatternList, AddWithIdRaisesCountersOnlyUpwards)
{
    PatternList list;
    // An explicit id moves the counter to id + 1 only if that is higher: 7 lifts it from 3 to 8,
    // and 2 then leaves it at 8. Without this rule a later automatic id could repeat one in use.
    list.nextPatternId = 3;
    Pattern& p = list.addPatternWithId(7, "", 4.0);
    EXPECT_EQ(p.name, "");  // kept as given
    EXPECT_EQ(list.nextPatternId, 8);
    list.addPatternWithId(2, "B", 4.0);
    EXPECT_EQ(list.nextPatternId, 8);

    // Unlike a pattern added by id, a track with an empty name gets one made from its id.
    TrackEntry& t = list.addTrackWithId(5, "");
    EXPECT_EQ(t.name, "Track 5");
    EXPECT_EQ(list.nextTrackId, 6);
    EXPECT_EQ(list.addTrack("").name, "Track 6");
    EXPECT_EQ(list.addTrackWithId(1, "Drums").name, "Drums");
    EXPECT_EQ(list.nextTrackId, 7);

    // The top of the range does not overflow.
    list.addPatternWithId(std::numeric_limits<std::int32_t>::max(), "", 4.0);
    // The counter stays at the maximum, because adding one would overflow a signed integer.
    EXPECT_EQ(list.nextPatternId, std::numeric_limits<std::int32_t>::max());
}

TEST(PatternList, AddClipGivesDefaultsAndRaisesTheClipCounter)
{
    // The list holds no pattern 2: addClip stores the pattern id without needing the pattern to
    // exist. Clip id 5 raises the counter to 6, and the later id 2 leaves it there.
    PatternList list;
    TrackEntry& track = list.addTrack("MAIN");
    list.changed = false;
    const PatternClip& c = list.addClip(track, 5, 2);
    EXPECT_EQ(c.id, 5);
    EXPECT_EQ(c.pat, 2);
    EXPECT_EQ(c.start, 0.0);
    EXPECT_EQ(c.len, 4.0);
    EXPECT_EQ(c.loop, 1);
    EXPECT_EQ(c.takeLen, 4.0);
    EXPECT_EQ(c.patOff, 0.0);
    EXPECT_EQ(c.kind, 0);
    EXPECT_FALSE(c.hasTake);
    EXPECT_FALSE(c.muted);
    EXPECT_TRUE(c.cues.empty());
    EXPECT_EQ(list.nextClipId, 6);
    EXPECT_TRUE(list.changed);
    list.addClip(track, 2, 2);
    EXPECT_EQ(list.nextClipId, 6);

    const TakeCue cue;
    EXPECT_EQ(cue.idx, -1);
    EXPECT_EQ(cue.rel, -1.0);
    EXPECT_EQ(cue.vel, 100);
    const ArrangementMarker marker;
    EXPECT_EQ(marker.tsn, 4);
    EXPECT_EQ(marker.tsd, 4);
}

TEST(PatternList, SortingClipsIsStable)
{
    PatternList list;
    TrackEntry& track = list.addTrack("");
    // Clips 1 and 3 share start 8.0 and must keep the order in which they were added, giving 2, 4,
    // 1, 3.
    const double starts[] = {8.0, 0.0, 8.0, 4.0};
    for (int i = 0; i < 4; ++i)
        list.addClip(track, i + 1, 1).start = starts[i];
    track.sortArrangementEntries();
    std::vector<int> ids;
    for (const auto& c : track.clips)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3}));
}

TEST(PatternList, SetSequenceDropsTheOwnSequence)
{
    // An adopted pattern is one that plays a sequence it does not own; none exists until
    // setSequence is called. Switching also clears cacheValid, since whatever was cached belonged
    // to the old sequence.
    PatternList list;
    NoteSequence main;
    Pattern& p = list.addPattern("", 4.0);
    list.addPattern("", 4.0);
    EXPECT_EQ(list.findAdoptedPattern(), nullptr);
    p.cacheValid = true;
    p.setSequence(&main);
    EXPECT_FALSE(p.hasOwnSequence());
    EXPECT_EQ(p.sequence, &main);
    EXPECT_FALSE(p.cacheValid);
    EXPECT_EQ(list.findAdoptedPattern(), &p);
}

TEST(PatternList, ResetToDefaultBuildsOnePatternAndTheMainTrack)
{
    // The reset retires the old pattern and starts the ids at 1 again, so a retired pattern and a
    // current one can share an id. Lengths below 4.0 are raised to it: 2.0 gives 4.0, while 12.0
    // stays.
    PatternList list;
    list.addPattern("", 4.0);
    list.addTrack("");
    list.markers.push_back({});
    list.armed = 3;
    list.changed = false;

    list.resetToDefault(2.0);
    ASSERT_EQ(list.patterns.size(), 1u);
    EXPECT_EQ(list.patterns[0]->name, "Pattern 1");
    EXPECT_EQ(list.patterns[0]->id, 1);
    EXPECT_EQ(list.patterns[0]->len, 4.0);
    ASSERT_EQ(list.tracks.size(), 1u);
    EXPECT_EQ(list.tracks[0].name, "MAIN");
    EXPECT_EQ(list.tracks[0].id, 1);
    EXPECT_TRUE(list.markers.empty());
    EXPECT_EQ(list.armed, 0);
    EXPECT_EQ(list.retiredPatterns.size(), 1u);
    EXPECT_TRUE(list.changed);

    list.resetToDefault(12.0);
    EXPECT_EQ(list.patterns[0]->len, 12.0);
}

TEST(PatternList, RetiredPatternsStayAliveUntilSixtyFourNewerOnesFollow)
{
    // The retired list keeps 64 entries, oldest first. One pattern plus 63 more fill it, and the
    // 65th pushes out the first.
    PatternList list;
    Pattern* first = &list.addPattern("", 4.0);
    NoteSequence* firstSequence = first->sequence;
    list.collectPatterns();
    EXPECT_TRUE(list.patterns.empty());
    ASSERT_EQ(list.retiredPatterns.size(), 1u);
    EXPECT_EQ(list.retiredPatterns[0].get(), first);
    EXPECT_EQ(first->sequence, firstSequence);

    for (int i = 0; i < 63; ++i)
        list.addPattern("", 4.0);
    list.collectPatterns();
    ASSERT_EQ(list.retiredPatterns.size(), 64u);
    EXPECT_EQ(list.retiredPatterns.front().get(), first);

    list.addPattern("", 4.0);
    list.collectPatterns();  // 65 retired: the first one goes
    ASSERT_EQ(list.retiredPatterns.size(), 64u);
    // Checked by id because first no longer points to a live pattern here. Id 2 also shows that
    // collectPatterns leaves the id counter running.
    EXPECT_EQ(list.retiredPatterns.front()->id, 2);
}

TEST(PatternList, ClearAllResetsCounters)
{
    PatternList list;
    // The ids raise the counters to 10, 5 and 13, so the return to 1 is visible.
    list.addPatternWithId(9, "", 4.0);
    list.addClip(list.addTrackWithId(4, ""), 12, 9);
    list.clearAll();
    EXPECT_TRUE(list.patterns.empty());
    EXPECT_TRUE(list.tracks.empty());
    EXPECT_EQ(list.nextPatternId, 1);
    EXPECT_EQ(list.nextClipId, 1);
    EXPECT_EQ(list.nextTrackId, 1);
    EXPECT_EQ(list.addPattern("", 1.0).id, 1);
}

TEST(PatternList, BindMainSequenceOnAnEmptyListMakesTheDefault)
{
    // The default pattern made here is 16.0 long, not the 4.0 minimum of resetToDefault.
    PatternList list;
    NoteSequence main;
    list.changed = false;
    list.bindMainSequence(main);
    ASSERT_EQ(list.patterns.size(), 1u);
    EXPECT_EQ(list.patterns[0]->name, "Pattern 1");
    EXPECT_EQ(list.patterns[0]->len, 16.0);
    EXPECT_EQ(list.patterns[0]->sequence, &main);
    EXPECT_FALSE(list.patterns[0]->hasOwnSequence());
    ASSERT_EQ(list.tracks.size(), 1u);
    EXPECT_EQ(list.tracks[0].name, "MAIN");
    EXPECT_TRUE(list.changed);
}

TEST(PatternList, BindMainSequenceKeepsAnAlreadyBoundPattern)
{
    // Pattern B already plays a foreign sequence, so main is bound nowhere and no pattern is
    // added; changed is raised all the same.
    PatternList list;
    NoteSequence main, other;
    list.addPattern("A", 4.0);
    list.addPattern("B", 4.0).setSequence(&other);
    list.changed = false;
    list.bindMainSequence(main);
    ASSERT_EQ(list.patterns.size(), 2u);
    EXPECT_TRUE(list.patterns[0]->hasOwnSequence());
    EXPECT_EQ(list.patterns[1]->sequence, &other);
    EXPECT_TRUE(list.changed);
}

TEST(PatternList, BindMainSequenceTakesAnEmptyFirstPatternElseAddsOne)
{
    // Only the first pattern is considered. If it is empty it gives up its own sequence for main;
    // if it holds notes it is kept, and a new pattern takes main.
    NoteSequence main;
    {
        PatternList list;
        list.addPattern("A", 4.0);
        list.addPattern("B", 4.0).sequence->addNote(60, 0.0, 1.0);
        list.bindMainSequence(main);
        ASSERT_EQ(list.patterns.size(), 2u);
        EXPECT_EQ(list.patterns[0]->sequence, &main);
        EXPECT_FALSE(list.patterns[0]->hasOwnSequence());
        EXPECT_TRUE(list.patterns[1]->hasOwnSequence());
    }
    {
        PatternList list;
        list.addPatternWithId(3, "A", 4.0).sequence->addNote(60, 0.0, 1.0);
        // Adding id 3 left the counter at 4; 7 proves that the new pattern takes its id from the
        // counter and not from the list size.
        list.nextPatternId = 7;
        list.bindMainSequence(main);
        ASSERT_EQ(list.patterns.size(), 2u);
        EXPECT_TRUE(list.patterns[0]->hasOwnSequence());
        EXPECT_EQ(list.patterns[1]->id, 7);
        EXPECT_EQ(list.patterns[1]->name, "Pattern 7");
        EXPECT_EQ(list.patterns[1]->len, 16.0);
        EXPECT_EQ(list.patterns[1]->sequence, &main);
        EXPECT_EQ(list.nextPatternId, 8);
    }
}

TEST(PatternList, BindMainSequenceKeepsAFirstPatternHoldingLanesOrStates)
{
    // A first pattern without notes still counts as used when it has a controller lane or a state,
    // since binding would throw that content away.
    NoteSequence main;
    for (const bool lanes : {true, false})
    {
        PatternList list;
        NoteSequence& own = *list.addPattern("A", 4.0).ownSequence;
        if (lanes)
            own.addCCLane(1, "Mod");
        else
            own.addState("Empty");
        list.bindMainSequence(main);
        ASSERT_EQ(list.patterns.size(), 2u) << lanes;
        EXPECT_TRUE(list.patterns[0]->hasOwnSequence());
        EXPECT_EQ(list.patterns[1]->sequence, &main);
    }
}

}  // namespace
}  // namespace tq
