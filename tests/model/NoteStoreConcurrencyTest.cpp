// One writer making one-note edits with undo and redo while the audio side reads snapshots,
// their playback lists and indexes, and another thread takes and drops shared note lists.
// Run under ThreadSanitizer and AddressSanitizer: no race, no read of a freed note.

#include "model/NoteSequence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace tq
{
namespace
{

NoteData chopped(int i)
{
    NoteData n;
    n.nn = 40 + i % 40;
    n.start = i * 0.5;
    n.len = 1.0;
    n.PP = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    // Every fifth note is chopped, so the playback lists are built from a mix of plain and chopped
    // notes.
    if (i % 5 == 0)
    {
        n.chop = true;
        n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    }
    return n;
}

TEST(NoteStoreConcurrency, EditsUndoAndRedoWhileTheAudioSideReads)
{
    NoteSequence seq;
    NoteList initial;
    for (int i = 0; i < 200; ++i)
        initial.push_back(chopped(i));
    seq.setNotes(initial);
    // Ids are read back from the store, since the edits below address notes by id.
    const auto ids = [&] {
        std::vector<int> out;
        for (const auto& n : seq.getNotes())
            out.push_back(n.id);
        return out;
    }();

    std::atomic<bool> done { false };
    std::atomic<long> readerChecks { 0 };

    std::thread audio([&] {
        long checks = 0;
        while (!done.load())
        {
            // The snapshot stays in scope for the whole pass: the list, its index and the notes
            // are all read through it while the writer goes on publishing.
            const auto snapshot = seq.acquireSnapshot();
            const PlaybackList& list = snapshot.playback();
            double sum = 0.0;
            for (const auto& n : list.view())
                sum += n.start + n.vel + (n.PP.empty() ? 0.0 : n.PP.back().p);
            for (const auto& n : snapshot.notes())
                sum += n.len;
            // The index is queried only when it matches this view, because its results are
            // positions in the view. Only such passes count as checks.
            if (list.index.covers(list.view()))
            {
                const int count = list.index.collectStartingIn(10.0, 40.0);
                for (int k = 0; k < count; ++k)
                    sum += list.view()[static_cast<size_t>(list.index.results()[k])].start;
                if (!snapshot.notes().empty())
                    sum += list.index.findById(snapshot.notes().front().id);
                ++checks;
            }
            // Uses the sum, so that the reads feeding it are not dead code.
            if (sum == -1.0)
                ++checks;
        }
        readerChecks.store(checks);
    });

    // Dropping a list here can make this thread the last holder of old notes, so they may be freed
    // beside the writer's edits.
    std::thread roll([&] {
        while (!done.load())
        {
            const auto shared = seq.shareNotes();
            int total = 0;
            for (const auto& n : *shared)
                total += n.vel;
            EXPECT_GE(total, 0);
        }
    });

    // A fixed seed keeps the random picks the same from run to run; the interleaving of the
    // threads still varies.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i)
    {
        const int id = ids[rng() % ids.size()];
        // Of six equally likely draws, one undoes, one redoes, one moves a note and three change a
        // velocity. Each edit pushes its own undo entry first.
        switch (rng() % 6)
        {
            case 0: seq.undo(); break;
            case 1: seq.redo(); break;
            case 2:
                seq.pushUndo();
                seq.setNotePitchAndStartById(id, 40 + static_cast<int>(rng() % 40), (rng() % 200) * 0.5);
                break;
            default:
                seq.pushUndo();
                seq.setNoteVelocity(id, 1 + static_cast<int>(rng() % 127));
                break;
        }
        if (i % 50 == 0)
            seq.flushPendingCCLanesAndPurge();
    }
    // Must come before the joins, as both readers loop until they see it.
    done.store(true);
    audio.join();
    roll.join();

    EXPECT_GT(readerChecks.load(), 0);
    seq.flushPendingCCLanesAndPurge();
    // With both readers joined, no snapshot is held by them, so the purge may leave at most one
    // retired.
    EXPECT_LE(seq.getNumRetiredNoteSnapshots(), 1);
}

}  // namespace
}  // namespace tq
