// Pattern mode and song mode: what resolvePendingPatternSwitch applies, when it rebuilds, the
// arrangement's notes for export, and what the block plays after each switch.

#include "processor/block/BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tq
{
namespace
{

// Checks how the stored mode and selected pattern turn into what is played. Tests store songMode
// and selectedPatternId, call resolvePendingPatternSwitch, then look at the flags, the applied id
// and the derived sequences it leaves. The rig's bound pattern has its notes in mainSequence,
// while the second pattern owns its sequence. The last tests drive audio blocks instead and
// compare the note-ons with sample positions.
struct SwitchRig
{
    TonquillAudioProcessor p;
    Pattern* bound = nullptr;
    Pattern* second = nullptr;

    SwitchRig()
    {
        bound = p.patternList.findAdoptedPattern();
        second = &p.patternList.addPattern("B", 4.0);
        second->sequence->addNote(72, 0.0, 1.0);
        second->sequence->addNote(74, 2.0, 1.0);
        p.mainSequence.addNote(60, 0.0, 1.0);
    }
    TrackEntry& track() { return p.patternList.tracks.front(); }
    // A two-clip song: the bound pattern at 0, the second pattern at 16.
    void makeSong()
    {
        // The clips lie end to end, so the bound 60 sounds at beat 0 and the second pattern's 72
        // and 74, at 0 and 2 inside it, sound at 16 and 18.
        p.patternList.placeClip(track(), bound->id, 0.0, 16.0);
        p.patternList.placeClip(track(), second->id, 16.0, 4.0);
    }
    std::vector<int> pitchesOf(const NoteSequence& s) const
    {
        std::vector<int> out;
        for (const auto& n : s.getNotes())
            out.push_back(n.nn);
        // Sorting keeps the comparison free of the order in which the notes are stored; duplicates
        // stay, so a pitch flattened twice still fails.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(ProcessorPatternSwitch, ModeTransitionsSetTheFlagsAndTheAppliedKey)
{
    struct Case
    {
        const char* name;
        std::function<void(SwitchRig&)> setup;
        bool active;
        bool triggers;
        int applied;  // -3: the second pattern's id
        std::vector<int> playlistPitches;
    };
    const Case cases[] = {
        { "pattern mode, bound pattern", [](SwitchRig& r) { r.p.selectedPatternId.store(r.bound->id); }, false, false,
          -2, {} },
        { "pattern mode, another pattern", [](SwitchRig& r) { r.p.selectedPatternId.store(r.second->id); }, true,
          false, -3, { 72, 74 } },
        { "pattern mode, a missing pattern", [](SwitchRig& r) { r.p.selectedPatternId.store(999); }, false, false, -2,
          {} },
        { "song mode, trivial playlist", [](SwitchRig& r) { r.p.songMode.store(true); }, false, false, -2, {} },
        { "song mode, two clips",
          [](SwitchRig& r)
          {
              r.makeSong();
              r.p.songMode.store(true);
          },
          true, false, -1, { 60, 72, 74 } },
        { "song mode with a trigger clip",
          [](SwitchRig& r)
          {
              r.makeSong();
              // Kind 1 sends this clip's notes to secondPlaylistSequence, so the playlist still
              // holds 72 and 74 once, from the clip at 16, although the pattern is placed twice.
              r.p.patternList.placeClip(r.track(), r.second->id, 20.0, 4.0).kind = 1;
              r.p.songMode.store(true);
          },
          true, true, -1, { 60, 72, 74 } },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, because playlistSequence can keep its notes after a switch; the
        // empty lists expected for inactive cases hold only when nothing was built before.
        SwitchRig r;
        c.setup(r);
        r.p.resolvePendingPatternSwitch();
        EXPECT_EQ(r.p.playlistActive.load(), c.active) << c.name;
        EXPECT_EQ(r.p.playlistClipsInUse.load(), c.triggers) << c.name;
        EXPECT_EQ(r.p.appliedPatternId, c.applied == -3 ? r.second->id : c.applied) << c.name;
        EXPECT_EQ(r.pitchesOf(r.p.playlistSequence), c.playlistPitches) << c.name;
        if (c.triggers)
        {
            EXPECT_EQ(r.pitchesOf(r.p.secondPlaylistSequence), (std::vector<int>{ 72, 74 })) << c.name;
        }
    }
}

// The two derived sequences are treated differently on the way out: the trigger notes are emptied,
// while the playlist keeps the song's notes and is merely marked inactive. Whoever reads
// playlistSequence must therefore look at playlistActive first.
TEST(ProcessorPatternSwitch, LeavingSongModeClearsTheTriggerClipsAndKeepsThePlaylistSequence)
{
    SwitchRig r;
    r.makeSong();
    r.p.patternList.placeClip(r.track(), r.second->id, 20.0, 4.0).kind = 1;
    r.p.songMode.store(true);
    r.p.resolvePendingPatternSwitch();
    ASSERT_TRUE(r.p.playlistClipsInUse.load());
    const auto before = r.p.playlistSequence.getRevision();

    r.p.songMode.store(false);
    r.p.selectedPatternId.store(r.bound->id);
    r.p.resolvePendingPatternSwitch();
    EXPECT_FALSE(r.p.playlistClipsInUse.load());
    EXPECT_FALSE(r.p.playlistActive.load());
    EXPECT_EQ(r.p.secondPlaylistSequence.getNumNotes(), 0);
    EXPECT_EQ(r.p.playlistSequence.getRevision(), before);
    EXPECT_EQ(r.p.appliedPatternId, -2);
}

TEST(ProcessorPatternSwitch, RebuildsOnlyWhenSomethingMoved)
{
    SwitchRig r;
    // Added before the first resolve, so that the later rebuild is due to the note edit and not to
    // the new pattern.
    auto& third = r.p.patternList.addPattern("C", 4.0);
    r.p.selectedPatternId.store(r.second->id);
    r.p.resolvePendingPatternSwitch();
    const auto ids = r.p.playlistSequence.getNotes();
    auto revision = r.p.playlistSequence.getRevision();
    // The resolve takes the flag down; if it stayed up, the next call would rebuild again and the
    // revision check below would fail.
    EXPECT_FALSE(r.p.patternList.changed);

    r.p.resolvePendingPatternSwitch();
    EXPECT_EQ(r.p.playlistSequence.getRevision(), revision) << "nothing changed";

    // The third pattern is neither selected nor placed, yet editing it rebuilds: the check covers
    // the patterns' contents, not just the one being played.
    third.sequence->addNote(50, 0.0, 1.0);  // an edit in a third pattern
    r.p.resolvePendingPatternSwitch();
    EXPECT_GT(r.p.playlistSequence.getRevision(), revision);
    revision = r.p.playlistSequence.getRevision();
    const auto after = r.p.playlistSequence.getNotes();
    ASSERT_EQ(after.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(after[i].id, ids[i].id) << "the same notes keep their ids";

    // The flag is enough by itself, with no note or selection changed.
    r.p.patternList.changed = true;
    r.p.resolvePendingPatternSwitch();
    EXPECT_GT(r.p.playlistSequence.getRevision(), revision);
}

// The whole arrangement whatever the mode plays: pattern mode plays one pattern, but the
// arrangement is still the song.
TEST(ProcessorPatternSwitch, ArrangementNotesAreTheSongUnlessThePlaylistIsTrivial)
{
    SwitchRig r;
    std::vector<NoteData> out;
    EXPECT_EQ(r.p.getArrangementNotes(out).size(), 1u) << "trivial: the main sequence";
    r.makeSong();
    // Nothing is resolved inside the loop, so the notes must come from the pattern list rather
    // than from the applied state. On the second pass `out` still holds three notes, and finding
    // three again shows that it is refilled, not appended to.
    for (const bool song : { false, true })
    {
        SCOPED_TRACE(song ? "song mode" : "pattern mode");
        r.p.songMode.store(song);
        r.p.getArrangementNotes(out);
        ASSERT_EQ(out.size(), 3u);
        // The three starts differ (0, 16 and 18), so sorting by start gives one definite order.
        std::sort(out.begin(), out.end(), [](const NoteData& a, const NoteData& b) { return a.start < b.start; });
        EXPECT_EQ(out[0].start, 0.0);
        EXPECT_EQ(out[1].start, 16.0);
        EXPECT_EQ(out[2].start, 18.0);
        EXPECT_EQ(out[1].nn, 72);
    }

    // The patterns remain in the list; having no clips is what makes the playlist trivial again.
    r.track().clips.clear();
    EXPECT_EQ(r.p.getArrangementNotes(out).size(), 1u) << "trivial: the main sequence";
}

TEST(ProcessorPatternSwitch, ClipsOfMissingPatternsAndZeroLengthWindowsPlayNothing)
{
    SwitchRig r;
    // No pattern has the id 555, so this clip has nothing to play.
    r.p.patternList.placeClip(r.track(), 555, 0.0, 8.0);
    auto& clip = r.p.patternList.placeClip(r.track(), r.second->id, 4.0, 4.0);
    clip.patOff = 100.0;  // the window lies past every note
    r.p.songMode.store(true);
    r.p.resolvePendingPatternSwitch();
    // Active but empty: a song whose clips yield no notes is silent and does not fall back to the
    // main sequence, which still holds a 60. The export below follows the same rule.
    EXPECT_TRUE(r.p.playlistActive.load());
    EXPECT_EQ(r.p.playlistSequence.getNumNotes(), 0);
    std::vector<NoteData> out;
    EXPECT_TRUE(r.p.getArrangementNotes(out).empty());
}

// ---- through the block ----------------------------------------------------------------------

std::vector<std::pair<int, std::int64_t>> onsOf(const test::BlockDriver& d)
{
    std::vector<std::pair<int, std::int64_t>> out;
    for (const auto& e : d.noteOns())
        out.emplace_back(e.message.getNoteNumber(), e.at);
    return out;
}

TEST(ProcessorPatternSwitchBlock, SongModePlaysTheFlattenedArrangement)
{
    test::BlockDriver d;
    auto& list = d.p.patternList;
    auto* bound = list.findAdoptedPattern();
    bound->len = 4.0;
    d.p.mainSequence.addNote(60, 1.0, 0.5);
    auto& b = list.addPattern("B", 2.0);
    b.sequence->addNote(72, 0.5, 0.25);
    auto& track = list.tracks.front();
    list.placeClip(track, bound->id, 0.0, 4.0).start = 0.0;
    auto& loop = list.placeClip(track, b.id, 4.0, 4.0);
    // B is 2 beats long in a 4-beat clip at beat 4, so its passes begin at 4 and 6 and the note at
    // 0.5 sounds at 4.5 and 6.5.
    loop.loop = 0;  // two passes of 2 beats
    d.p.songMode.store(true);
    d.p.resolvePendingPatternSwitch();

    d.host.playing = true;
    d.runFor(static_cast<std::int64_t>(8.0 * test::BlockDriver::kSamplesPerBeat), 512);
    const auto k = test::BlockDriver::kSamplesPerBeat;
    const std::vector<std::pair<int, std::int64_t>> expected{
        { 60, static_cast<std::int64_t>(1.0 * k) },
        { 72, static_cast<std::int64_t>(4.5 * k) },
        { 72, static_cast<std::int64_t>(6.5 * k) },
    };
    const auto got = onsOf(d);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].first, expected[i].first) << i;
        // Two samples of slack allow for rounding between beats and sample positions.
        EXPECT_NEAR(static_cast<double>(got[i].second), static_cast<double>(expected[i].second), 2.0) << i;
    }
}

TEST(ProcessorPatternSwitchBlock, AnotherSelectedPatternPlaysFromTheNextBlock)
{
    test::BlockDriver d;
    auto& list = d.p.patternList;
    // A note every quarter beat gives 64 in 16 beats, dense enough for a late switch or a leftover
    // note to show within a short run.
    for (double beat = 0.0; beat < 16.0; beat += 0.25)
        d.p.mainSequence.addNote(60, beat, 0.125);
    auto& b = list.addPattern("B", 16.0);
    for (double beat = 0.0; beat < 16.0; beat += 0.25)
        b.sequence->addNote(72, beat, 0.125);
    d.p.resolvePendingPatternSwitch();
    d.host.playing = true;
    d.runFor(12000, 512);
    ASSERT_FALSE(d.noteOns(60).empty());
    EXPECT_TRUE(d.noteOns(72).empty());

    d.p.selectedPatternId.store(b.id);
    d.p.resolvePendingPatternSwitch();
    // Taken between the resolve and the next block, so it marks the first sample that may carry
    // the new pattern.
    const auto switchedAt = d.position;
    d.runFor(48000, 512);
    // The driver's list covers the whole run, including the 60s from before the switch, so
    // positions are compared instead of expecting none.
    for (const auto& e : d.noteOns(60))
        EXPECT_LT(e.at, switchedAt) << "no stale note of the previous pattern";
    ASSERT_FALSE(d.noteOns(72).empty());
    // Allows 6000 samples plus one block after the switch; a switch put off for longer fails.
    EXPECT_LT(d.noteOns(72).front().at, switchedAt + 6000 + 512);

    d.p.selectedPatternId.store(list.findAdoptedPattern()->id);
    d.p.resolvePendingPatternSwitch();
    const auto backAt = d.position;
    d.runFor(24000, 512);
    for (const auto& e : d.noteOns(72))
        EXPECT_LT(e.at, backAt);
}

}  // namespace
}  // namespace tq
