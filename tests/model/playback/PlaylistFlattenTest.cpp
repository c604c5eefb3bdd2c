// Play length, loop period, clip placement, flattening with stable ids, the trivial test and
// the pattern beat at the song position.

#include "model/playback/PlaylistFlatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace tq
{
namespace
{

// Returns the id the sequence gives the note, which the id test later uses to delete that note.
// Start and length come before pitch here, the reverse of the sequence's own order.
int addNote(Pattern& p, double start, double len, int pitch = 60)
{
    return p.sequence->addNote(pitch, start, len);
}

// Sorts a copy, so the sequence keeps its own order. The stable sort leaves notes with equal
// starts in sequence order, which lets results be compared index by index.
NoteList sortedNotes(const NoteSequence& s)
{
    auto notes = s.getNotes();
    std::stable_sort(notes.begin(), notes.end(), [](const NoteData& a, const NoteData& b) { return a.start < b.start; });
    return notes;
}

// Common setup for the flattening tests. The ids live here rather than inside flatten, so repeated
// calls on one arrangement share the same id table.
struct Arrangement
{
    PatternList list;
    NoteSequence main;
    NoteSequence target;
    PlaylistNoteIds ids;

    // The reset has to come first: it supplies the track that track() returns and the pattern that
    // takes on the main sequence.
    Arrangement()
    {
        list.resetToDefault(4.0);
        list.bindMainSequence(main);
    }
    // Dereferences the lookup without a check, so it relies on the binding done in the
    // constructor.
    Pattern& bound() { return *list.findAdoptedPattern(); }
    TrackEntry& track() { return list.tracks.front(); }
    // Returns the number of notes written to target. With triggers false it plays clips of kind 0,
    // with true those of kind 1.
    int flatten(bool triggers = false) { return flattenPlaylist(ids, list, target, triggers); }
};

TEST(PatternPlayLength, TableOfContents)
{
    struct Case
    {
        const char* name;
        double len;
        std::vector<std::pair<double, double>> notes;  // start, length
        double grid;
        double expected;
    };
    // A note's start, not its end, decides whether the pattern grows. Once a note starts at or
    // after the length, the content end is rounded up to the grid: 9.0 + 0.5 = 9.5 becomes 12. A
    // grid of 0 counts as 0.25, so 1.1 becomes 1.25.
    const Case cases[] = {
        { "empty", 4.0, {}, 4.0, 4.0 },
        { "notes inside", 4.0, { { 0.0, 1.0 }, { 2.5, 3.0 } }, 4.0, 4.0 },  // ends at 5.5, starts before 4
        { "note starting at the end", 4.0, { { 4.0, 1.0 } }, 4.0, 8.0 },
        { "note starting after the end", 4.0, { { 9.0, 0.5 } }, 4.0, 12.0 },
        { "exact grid end", 4.0, { { 4.0, 4.0 } }, 4.0, 8.0 },
        { "tiny grid is 0.25", 1.0, { { 1.0, 0.1 } }, 0.0, 1.25 },
    };
    for (const auto& c : cases)
    {
        PatternList list;
        auto& p = list.addPattern("", c.len);
        for (const auto& [s, l] : c.notes)
            addNote(p, s, l);
        EXPECT_DOUBLE_EQ(p.getPlayLength(c.grid), c.expected) << c.name;
    }
}

TEST(PatternPlayLength, CacheFollowsTheRevision)
{
    PatternList list;
    auto& p = list.addPattern("", 4.0);
    EXPECT_DOUBLE_EQ(p.getPlayLength(4.0), 4.0);
    EXPECT_TRUE(p.cacheValid);
    // The note ends at 7 and starts past beat 4, so the length must become 8. A cache that missed
    // the edit would still answer 4.
    addNote(p, 5.0, 2.0);
    EXPECT_DOUBLE_EQ(p.getPlayLength(4.0), 8.0);
    EXPECT_DOUBLE_EQ(p.contentEnd, 7.0);
    EXPECT_DOUBLE_EQ(p.lastNoteStart, 5.0);
}

TEST(PatternLoopPeriod, DependsOnLoopAndOffset)
{
    PatternList list;
    auto& p = list.addPattern("", 4.0);
    addNote(p, 3.0, 3.0);  // content end 6
    struct Case
    {
        int loop;
        double offset;
        double expected;
    };
    // Loop 1 measures from the content end, 6, while the other loop values, negative ones
    // included, use the pattern length, 4. The offset is then subtracted: 6 - 1.5 = 4.5. An offset
    // past the end would give 4 - 10 = -6, so the period is held at 0.0625, which keeps it
    // positive for repeated passes.
    const Case cases[] = {
        { 1, 0.0, 6.0 }, { 2, 0.0, 4.0 }, { 0, 0.0, 4.0 }, { -3, 0.0, 4.0 },
        { 1, 1.5, 4.5 }, { 2, 1.0, 3.0 }, { 2, 10.0, 0.0625 },
    };
    for (const auto& c : cases)
    {
        PatternClip clip;
        clip.loop = c.loop;
        clip.patOff = c.offset;
        EXPECT_DOUBLE_EQ(p.getLoopPeriod(clip), c.expected) << c.loop << " " << c.offset;
    }
}

TEST(PatternListPlaceClip, DefaultsNamesKindsAndSorting)
{
    PatternList list;
    auto& trig = list.addPattern("Triggers", 4.0);
    trig.trig = true;
    auto& track = list.addTrack("MAIN");
    list.placeClip(track, trig.id, 8.0, 4.0);
    // Cleared because the setup above also changes the list; the check below then shows that the
    // next placement sets the flag itself.
    list.changed = false;

    // Start is raised to 0 and length to 0.25. The returned reference points into track.clips, so
    // it is read before the next placement, which may move the elements.
    const auto& c = list.placeClip(track, trig.id, -3.0, 0.1);
    EXPECT_EQ(c.start, 0.0);
    EXPECT_EQ(c.len, 0.25);
    EXPECT_EQ(c.name, "Triggers");
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.loop, 1);
    EXPECT_EQ(c.patOff, 0.0);
    EXPECT_TRUE(list.changed);
    ASSERT_EQ(track.clips.size(), 2u);
    EXPECT_EQ(&c, &track.clips.front());  // sorted before the one at 8
    // Ids follow the order of placement, not position: this clip sorts first but was placed
    // second.
    EXPECT_EQ(c.id, 2);

    // An unknown pattern id does not stop the placement. The clip keeps id 99, falls back to kind
    // 0 and still uses up a clip id.
    const auto& missing = list.placeClip(track, 99, 2.0, 3.0);
    EXPECT_EQ(missing.name, "");
    EXPECT_EQ(missing.kind, 0);
    EXPECT_EQ(missing.pat, 99);
    EXPECT_EQ(list.nextClipId, 4);
}

TEST(PatternListPurge, DestroysRetiredPatterns)
{
    PatternList list;
    list.resetToDefault(4.0);
    // The first reset has no earlier pattern to retire; the second retires the one the first
    // created. Purging must leave the live pattern alone.
    list.resetToDefault(4.0);
    EXPECT_EQ(list.retiredPatterns.size(), 1u);
    list.purgeRetiredPatterns();
    EXPECT_TRUE(list.retiredPatterns.empty());
    EXPECT_EQ(list.patterns.size(), 1u);
}

// Flattening passes: start and length of every note written, its end override and origin.
TEST(PlaylistFlatten, PassesTable)
{
    // An endOverride of -1 means the note is not cut short, and an origin of -1 means its head is
    // not cut. len stays the full pattern length even when the note is cut.
    struct Expect
    {
        double start, len, endOverride, origin;
    };
    struct Case
    {
        const char* name;
        double patternLen;
        std::vector<std::pair<double, double>> notes;
        double clipStart, clipLen, offset;
        int loop;
        std::vector<Expect> expected;
    };
    // In the first case the period is 4, so passes start at 0, 4 and 8. The note at 3 runs to 5
    // and is cut at 4; in the last pass it would start at 11, past the clip end at 10, and is
    // dropped. In the offset case the note would start at 8 - 1 + 0.5 = 7.5, which is kept as
    // origin while the start moves up to 8 and the end falls at 9.5.
    const Case cases[] = {
        { "loop 0 fills the clip, last pass cut", 4.0, { { 0.0, 1.0 }, { 3.0, 2.0 } }, 0.0, 10.0, 0.0, 0,
          { { 0, 1, -1, -1 }, { 3, 2, 4, -1 }, { 4, 1, -1, -1 }, { 7, 2, 8, -1 }, { 8, 1, -1, -1 } } },
        { "loop 1 plays once, period is the content", 4.0, { { 0.0, 1.0 }, { 3.0, 3.0 } }, 2.0, 20.0, 0.0, 1,
          { { 2, 1, -1, -1 }, { 5, 3, -1, -1 } } },
        { "loop 2: notes from beat 4 left out, long ones cut", 4.0, { { 0.0, 1.0 }, { 3.0, 3.0 }, { 4.5, 1.0 } },
          0.0, 20.0, 0.0, 2, { { 0, 1, -1, -1 }, { 3, 3, 4, -1 }, { 4, 1, -1, -1 }, { 7, 3, 8, -1 } } },
        { "offset cuts a note at the clip start, length kept", 4.0, { { 0.5, 2.0 } }, 8.0, 3.0, 1.0, 1,
          { { 8, 2, 9.5, 7.5 } } },
        { "clip shorter than the note", 4.0, { { 0.0, 4.0 } }, 0.0, 2.0, 0.0, 1, { { 0, 4, 2, -1 } } },
        { "note ending at the offset is left out", 4.0, { { 0.0, 1.0 } }, 0.0, 4.0, 1.0, 1, {} },
        { "empty pattern", 4.0, {}, 0.0, 8.0, 0.0, 0, {} },
    };
    for (const auto& c : cases)
    {
        Arrangement a;
        auto& p = a.list.addPattern("P", c.patternLen);
        for (const auto& [s, l] : c.notes)
            addNote(p, s, l);
        auto& clip = a.list.placeClip(a.track(), p.id, c.clipStart, c.clipLen);
        // Set after placing, because placeClip gives each new clip offset 0 and loop 1.
        clip.patOff = c.offset;
        clip.loop = c.loop;
        const int n = a.flatten();
        const auto notes = sortedNotes(a.target);
        // These two are assertions because the loop below indexes expected by note; a size
        // mismatch must end the test first.
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.name;
        ASSERT_EQ(notes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(notes[i].start, c.expected[i].start) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(notes[i].len, c.expected[i].len) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(notes[i].endOverride, c.expected[i].endOverride) << c.name << " #" << i;
            EXPECT_DOUBLE_EQ(notes[i].curveOrigin, c.expected[i].origin) << c.name << " #" << i;
        }
    }
}

TEST(PlaylistFlatten, StopsAfter512Passes)
{
    Arrangement a;
    auto& p = a.list.addPattern("P", 0.25);
    addNote(p, 0.0, 0.1);
    // At a period of 0.25 the clip has room for 4000 passes of one note each, so the count
    // returned equals the pass limit.
    auto& clip = a.list.placeClip(a.track(), p.id, 0.0, 1000.0);
    clip.loop = 0;
    EXPECT_EQ(a.flatten(), 512);
}

TEST(PlaylistFlatten, SkipsMutedMissingAndOtherKind)
{
    Arrangement a;
    auto& p = a.list.addPattern("P", 4.0);
    addNote(p, 0.0, 1.0);
    auto& t = a.list.addTrack("muted track");
    t.mute = true;
    a.list.placeClip(t, p.id, 0.0, 4.0);
    a.list.placeClip(a.track(), p.id, 4.0, 4.0).muted = true;
    a.list.placeClip(a.track(), 77, 8.0, 4.0);               // missing pattern
    a.list.placeClip(a.track(), p.id, 12.0, 4.0).kind = 1;   // trigger clip
    // The zero length is raised to 0.25 on placement, which leaves room for the note at beat 0.
    a.list.placeClip(a.track(), p.id, 16.0, 0.0);            // shortest clip still plays
    EXPECT_EQ(a.flatten(false), 1);
    EXPECT_DOUBLE_EQ(a.target.getNotes().front().start, 16.0);
    // The second call writes to the same target, so finding the beat 12 note in front also shows
    // that the note at 16 was cleared.
    EXPECT_EQ(a.flatten(true), 1);
    EXPECT_DOUBLE_EQ(a.target.getNotes().front().start, 12.0);
}

TEST(PlaylistFlatten, EmptiesTheTargetAndTakesTheFirstClipsLanes)
{
    Arrangement a;
    a.target.addNote(60, 0.0, 1.0);
    auto& p = a.list.addPattern("P", 4.0);
    p.sequence->addCCLane(11, "Expression");
    a.list.placeClip(a.track(), p.id, 0.0, 4.0);
    // The pattern has a lane but no notes: the old target note must go, and the lane must arrive
    // even though nothing is written.
    EXPECT_EQ(a.flatten(), 0);
    EXPECT_EQ(a.target.getNumNotes(), 0);
    ASSERT_EQ(a.target.getCCLanes().size(), 1u);
    EXPECT_EQ(a.target.getCCLanes().front().cc, 11);
}

TEST(PlaylistFlatten, IdsStayAcrossRebuildsAndMovesAndArePruned)
{
    Arrangement a;
    auto& p = a.list.addPattern("P", 4.0);
    const int first = addNote(p, 0.0, 1.0);
    addNote(p, 2.0, 1.0);
    auto& clip = a.list.placeClip(a.track(), p.id, 0.0, 8.0);
    clip.loop = 2;
    const auto idsOf = [&]
    {
        std::vector<int> out;
        for (const auto& n : sortedNotes(a.target))
            out.push_back(n.id);
        return out;
    };
    // Ids not used between beginRebuild and endRebuild are dropped at the end, so the flatten has
    // to run between the two calls.
    const auto rebuild = [&]
    {
        a.ids.beginRebuild();
        a.flatten();
        a.ids.endRebuild();
    };
    rebuild();
    const auto before = idsOf();
    // Two notes in two passes of period 4 give four notes, each needing its own id.
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(std::set<int>(before.begin(), before.end()).size(), 4u);
    rebuild();
    EXPECT_EQ(idsOf(), before);

    // The ids therefore cannot depend on the song position: the notes now start at 6, 8, 10 and
    // 12.
    a.track().clips.front().start = 6.0;  // a move keeps the ids
    rebuild();
    EXPECT_EQ(idsOf(), before);

    p.sequence->removeNoteById(first);
    rebuild();
    EXPECT_EQ(a.ids.size(), 2u);  // the deleted note's keys are gone
    const auto after = idsOf();
    // Sorted by start, the two source notes alternate within each pass, so removing the first
    // leaves entries 1 and 3 with their old ids.
    EXPECT_EQ(after, (std::vector<int>{ before[1], before[3] }));
}

TEST(PlaylistPatternBeat, FromTheFirstClipUnderTheSongPosition)
{
    Arrangement a;
    auto& p = a.list.addPattern("P", 4.0);
    auto& c1 = a.list.placeClip(a.track(), p.id, 8.0, 8.0);
    c1.patOff = 1.0;
    c1.loop = 0;
    auto& muted = a.list.addTrack("B");
    muted.mute = true;
    a.list.placeClip(muted, p.id, 20.0, 4.0);
    struct Case
    {
        bool playing;
        double song;
        int pattern;
        std::optional<double> expected;
    };
    // The beat is song - clip start + offset: 9 - 8 + 1 = 2. At 14 it is 7, not wrapped to the
    // pattern length of 4 although the clip loops. The clip end is exclusive, so 16 finds nothing,
    // and 21 lies under a clip on a muted track.
    const Case cases[] = {
        { false, 9.0, p.id, std::nullopt }, { true, 9.0, p.id, 2.0 },  { true, 14.0, p.id, 7.0 },
        { true, 16.0, p.id, std::nullopt }, { true, 21.0, p.id, std::nullopt }, { true, 9.0, 99, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(findPatternBeatAtSong(c.playing, c.song, c.pattern, a.list), c.expected) << c.song;
}

TEST(PlaylistTrivial, OnlyWhenTheClipPlaysTheBoundPatternAsIs)
{
    struct Case
    {
        const char* name;
        std::function<void(Arrangement&)> build;
        bool trivial;
    };
    // Builds the trivial arrangement and returns its clip, so each case below can spoil a single
    // property.
    const auto plain = [](Arrangement& a) -> PatternClip&
    { return a.list.placeClip(a.track(), a.bound().id, 0.0, a.bound().getPlayLength(4.0)); };
    const Case cases[] = {
        { "no clips", [](Arrangement&) {}, true },
        { "bound pattern at its play length", [&](Arrangement& a) { plain(a); }, true },
        { "bound pattern with content past its end",
          [&](Arrangement& a)
          {
              // Added before plain, which measures the play length as it places the clip: content
              // ending at 5 rounds up to 8.
              a.main.addNote(60, 4.0, 1.0);
              plain(a);
          },
          true },
        { "shorter than the play length", [&](Arrangement& a) { plain(a).len = 2.0; }, false },
        { "another pattern", [&](Arrangement& a)
          { a.list.placeClip(a.track(), a.list.addPattern("", 4.0).id, 0.0, 4.0); }, false },
        { "missing pattern", [&](Arrangement& a) { plain(a).pat = 42; }, false },
        { "muted clip", [&](Arrangement& a) { plain(a).muted = true; }, false },
        { "trigger clip", [&](Arrangement& a) { plain(a).kind = 1; }, false },
        { "offset", [&](Arrangement& a) { plain(a).patOff = 0.5; }, false },
        { "loop 0", [&](Arrangement& a) { plain(a).loop = 0; }, false },
        { "second clip on a muted track",
          [&](Arrangement& a)
          {
              plain(a);
              auto& t = a.list.addTrack("B");
              t.mute = true;
              // Clips on a muted track do not count towards the single clip allowed, whereas a
              // muted clip on an audible track, as in the next case, does.
              a.list.placeClip(t, a.bound().id, 4.0, 4.0);
          },
          true },
        { "second muted clip on an unmuted track",
          [&](Arrangement& a)
          {
              plain(a);
              a.list.placeClip(a.track(), a.bound().id, 8.0, 4.0).muted = true;
          },
          false },
    };
    for (const auto& c : cases)
    {
        Arrangement a;
        c.build(a);
        EXPECT_EQ(isPlaylistTrivial(a.list), c.trivial) << c.name;
    }
}

}  // namespace
}  // namespace tq
