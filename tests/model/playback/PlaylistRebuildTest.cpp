// The rebuild that reuses its notes gives the audio side what copying every note gave: the
// same notes, playback entries, index answers, lanes and ids, rebuild after rebuild, while
// the arrangement and its patterns change in between.

#include "support/PlaylistReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace tq
{
namespace
{

NoteData curvedNote(int pitch, double start, double len, int seed)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.vel = 60 + seed % 60;
    for (int k = 0; k <= 4; ++k)
        n.PP.push_back({ k / 4.0, 0.5 * std::sin(k + seed), 0.0, 0.0, 0.0, 0.0 });
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

// Two sides built alike: one rebuilt by flattenPlaylist, one by the copying reference.
struct TwoSides
{
    PatternList list;
    NoteSequence main;
    NoteSequence regular, triggers;              // the rebuild's targets
    NoteSequence refRegular, refTriggers;        // the reference's targets
    PlaylistNoteIds ids;
    test::ReferenceNoteIds refIds;
    Pattern* a = nullptr;
    Pattern* b = nullptr;
    Pattern* empty = nullptr;
    Pattern* trig = nullptr;

    TwoSides()
    {
        list.resetToDefault(4.0);
        list.bindMainSequence(main);
        main.addNoteCopy(curvedNote(48, 0.0, 1.0, 1));
        main.addNoteCopy(curvedNote(50, 3.5, 2.0, 2));  // past the bound pattern's end

        a = &list.addPattern("A", 4.0);
        a->sequence->addNoteCopy(curvedNote(60, 0.0, 1.0, 3));
        a->sequence->addNoteCopy(curvedNote(62, 0.5, 3.0, 4));  // reaches past a pass of 2
        a->sequence->addNoteCopy(curvedNote(64, 3.0, 2.5, 5));  // past the pattern's end
        auto origin = curvedNote(65, 1.0, 1.0, 6);
        origin.curveOrigin = 0.75;
        origin.endOverride = 1.75;
        a->sequence->addNoteCopy(origin);
        auto chopped = curvedNote(67, 2.0, 1.0, 7);
        chopped.chop = true;
        chopped.chopSettings.CSlice = { 0.0, 0.25, 0.5, 1.0 };
        a->sequence->addNoteCopy(chopped);
        a->sequence->addCCLane(11, "Expression");

        b = &list.addPattern("B", 2.5);
        b->sequence->addNoteCopy(curvedNote(70, 0.25, 0.5, 8));
        b->sequence->addNoteCopy(curvedNote(72, 1.0, 1.0, 9));
        b->sequence->addNoteCopy(curvedNote(74, 2.0, 1.25, 10));  // cut at every pass end

        empty = &list.addPattern("Empty", 4.0);
        trig = &list.addPattern("T", 2.0);
        trig->trig = true;
        trig->sequence->addNoteCopy(curvedNote(80, 0.0, 0.5, 11));

        auto& first = list.tracks.front();
        list.placeClip(first, a->id, 0.0, 8.0);                   // content past its end
        list.placeClip(first, b->id, 2.0, 7.0).loop = 0;          // overlaps, passes cut at 9
        list.placeClip(first, a->id, 6.0, 3.0).patOff = 0.75;     // starts inside notes
        list.placeClip(first, a->id, 9.0, 6.0).loop = 2;          // loop 2: later notes left out
        list.placeClip(first, empty->id, 10.0, 4.0);
        list.placeClip(first, trig->id, 4.0, 6.0).loop = 0;       // trigger clip
        list.placeClip(first, 999, 12.0, 4.0);                    // missing pattern
        list.placeClip(first, b->id, 13.0, 2.0).muted = true;

        auto& second = list.addTrack("Second");
        list.placeClip(second, list.findAdoptedPattern()->id, 1.0, 5.0);
        list.placeClip(second, b->id, 1.0, 0.1);                 // shortest clip
        auto& twin = list.placeClip(second, a->id, 20.0, 4.0);   // shares an id with another clip
        twin.id = list.tracks.front().clips.front().id;
        auto& muted = list.addTrack("Muted");
        muted.mute = true;
        list.placeClip(muted, a->id, 0.0, 4.0);
    }

    void rebuild()
    {
        ids.beginRebuild();
        flattenPlaylist(ids, list, regular, false);
        flattenPlaylist(ids, list, triggers, true);
        ids.endRebuild();
        refIds.beginRebuild();
        test::referenceFlatten(refIds, list, refRegular, false);
        test::referenceFlatten(refIds, list, refTriggers, true);
        refIds.endRebuild();
    }

    PatternClip& clipOf(int track, int index)
    {
        return list.tracks[static_cast<size_t>(track)].clips[static_cast<size_t>(index)];
    }
};

void expectSame(NoteSequence& got, NoteSequence& reference, const std::string& step)
{
    test::expectSamePlayback(got, reference, step);
    EXPECT_EQ(got.getNumNotes(), reference.getNumNotes()) << step;
}

TEST(PlaylistRebuild, PlaysWhatCopyingEveryNotePlayedAcrossEdits)
{
    TwoSides s;
    struct Step
    {
        const char* name;
        std::function<void(TwoSides&)> change;
    };
    const Step steps[] = {
        { "first rebuild", [](TwoSides&) {} },
        { "nothing moved", [](TwoSides&) {} },
        { "a clip moved", [](TwoSides& t) { t.clipOf(0, 1).start = 2.5; } },
        { "a clip moved before another",
          [](TwoSides& t)
          {
              t.clipOf(0, 3).start = 0.5;
              t.list.tracks.front().sortArrangementEntries();
          } },
        { "a note lengthened", [](TwoSides& t) { t.a->sequence->setNoteLength(t.a->sequence->getNotes()[0].id, 1.5); } },
        { "a note removed and one added",
          [](TwoSides& t)
          {
              t.b->sequence->removeNoteById(t.b->sequence->getNotes()[1].id);
              t.b->sequence->addNoteCopy(curvedNote(76, 1.75, 0.5, 12));
          } },
        { "loop and offset changed",
          [](TwoSides& t)
          {
              t.clipOf(0, 0).loop = 0;
              t.clipOf(0, 2).patOff = 1.25;
          } },
        { "a clip resized to cut the pattern", [](TwoSides& t) { t.clipOf(1, 0).len = 2.25; } },
        { "a note chopped",
          [](TwoSides& t)
          {
              auto n = t.b->sequence->getNotes()[0];
              n.chop = true;
              n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
              t.b->sequence->replaceNote(n.id, n);
          } },
        { "an empty pattern filled", [](TwoSides& t) { t.empty->sequence->addNoteCopy(curvedNote(55, 0.0, 4.0, 13)); } },
        { "a pattern emptied", [](TwoSides& t) { t.b->sequence->clear(); } },
        { "a clip turned into a trigger clip", [](TwoSides& t) { t.clipOf(0, 1).kind = 1; } },
        { "a track muted", [](TwoSides& t) { t.list.tracks[1].mute = true; } },
        { "the first clip removed (other lanes)",
          [](TwoSides& t)
          {
              auto& clips = t.list.tracks.front().clips;
              clips.erase(clips.begin());
          } },
        { "the main sequence edited", [](TwoSides& t) { t.main.addNoteCopy(curvedNote(52, 2.0, 0.5, 14)); } },
        { "every clip removed", [](TwoSides& t) { t.list.tracks.front().clips.clear(); t.list.tracks[1].clips.clear(); } },
    };
    for (const auto& step : steps)
    {
        step.change(s);
        s.rebuild();
        expectSame(s.regular, s.refRegular, step.name);
        expectSame(s.triggers, s.refTriggers, step.name);
        EXPECT_EQ(s.ids.size(), s.refIds.ids.size()) << step.name;
        EXPECT_EQ(s.ids.nextId, s.refIds.nextId) << step.name;
    }
}

// Without a rebuild bracket (the export's fresh ids) keys are kept and repeated keys reuse
// their id, as before.
TEST(PlaylistRebuild, OutsideARebuildMatchesTheCopyingIdsToo)
{
    TwoSides s;
    for (int round = 0; round < 3; ++round)
    {
        flattenPlaylist(s.ids, s.list, s.regular, false);
        test::referenceFlatten(s.refIds, s.list, s.refRegular, false);
        expectSame(s.regular, s.refRegular, "round " + std::to_string(round));
        s.clipOf(0, 1).start += 1.0;
    }
    EXPECT_EQ(s.ids.size(), s.refIds.ids.size());
}

// An unchanged rebuild publishes a new revision but no note that moved: the played notes are
// the very ones of the previous snapshot, and a moved clip renews only its own notes.
TEST(PlaylistRebuild, ReusesTheNotesThatDidNotMove)
{
    TwoSides s;
    s.list.tracks[1].clips.pop_back();  // the clip sharing an id gets new copies every time
    s.rebuild();
    const auto notesOf = [](NoteSequence& seq)
    {
        std::vector<const NoteData*> out;
        const auto snapshot = seq.acquireSnapshot();
        for (size_t i = 0; i < snapshot.notes().size(); ++i)
            out.push_back(snapshot.notes().pointer(i).get());
        return out;
    };
    const auto before = notesOf(s.regular);
    const auto revision = s.regular.getRevision();
    s.rebuild();
    EXPECT_GT(s.regular.getRevision(), revision);
    EXPECT_EQ(notesOf(s.regular), before);

    const int moved = s.clipOf(1, 0).id;  // the bound pattern's clip on the second track
    s.clipOf(1, 0).start = 1.5;
    s.rebuild();
    const auto after = notesOf(s.regular);
    ASSERT_EQ(after.size(), before.size());
    size_t renewed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        renewed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(renewed, 2u) << "the two notes of clip " << moved;
    expectSame(s.regular, s.refRegular, "moved");

    // The reused notes are never written through the sequence: an edit there copies first.
    const auto shared = s.regular.acquireSnapshot().notes().pointer(0);
    const double start = shared->start;
    s.regular.setNoteLength(shared->id, 3.0);
    EXPECT_EQ(shared->start, start);
    EXPECT_NE(shared->len, 3.0);
    s.rebuild();
    expectSame(s.regular, s.refRegular, "after an edit of the target");
}

// The block reads the rebuilt notes without locking while the message thread rebuilds, moves
// clips and edits a pattern: every snapshot it takes is whole (each entry's note readable, the
// index over the same entries), and retired snapshots are freed by the writer.
TEST(PlaylistRebuildConcurrency, TheBlockReadsWhileTheArrangementIsRebuilt)
{
    TwoSides s;
    s.list.tracks[1].clips.pop_back();
    s.rebuild();
    std::atomic<bool> stop { false };
    std::atomic<int> broken { 0 };
    std::atomic<long> reads { 0 };
    std::thread block([&]
    {
        while (!stop.load())
        {
            const auto snapshot = s.regular.acquireSnapshot();
            const auto& playback = snapshot.playback();
            double sum = 0.0;
            for (const auto* n : playback.notes)
                sum += n->start + n->len + static_cast<double>(n->PP.size());
            if (!(sum >= 0.0) || playback.index.findById(playback.notes.empty() ? 0 : playback.notes.front()->id)
                                     > static_cast<int>(playback.notes.size()))
                broken.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    for (int round = 0; round < 300; ++round)
    {
        s.clipOf(0, 1).start = 2.0 + (round % 3) * 0.5;
        if (round % 7 == 0)
            s.b->sequence->addNoteCopy(curvedNote(60 + round % 12, 0.125 * (round % 16), 0.25, round));
        s.ids.beginRebuild();
        flattenPlaylist(s.ids, s.list, s.regular, false);
        s.ids.endRebuild();
    }
    while (reads.load() < 10)
        std::this_thread::yield();
    stop.store(true);
    block.join();
    EXPECT_EQ(broken.load(), 0);
    s.regular.flushPendingCCLanesAndPurge();
    EXPECT_LE(s.regular.getNumRetiredNoteSnapshots(), 1);
}

}  // namespace
}  // namespace tq
