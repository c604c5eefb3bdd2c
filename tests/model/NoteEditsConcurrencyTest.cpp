/*
 * Runs a reader thread, a lane-writing thread and the main thread against one NoteSequence and
 * counts inconsistent notes seen in snapshots. The main thread edits a note while the second
 * writer edits a lane and the state list. Failures go into an atomic counter that is checked after
 * the threads have been joined.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq
{
namespace
{

using namespace tq::testing;

// Two writers (note and point edits; lane and state edits) against the audio-side reader.
// The reader must only ever see whole edits: lengths never below 1/64 and sorted pitch curves.
TEST(NoteEditsConcurrency, ReaderSeesOnlyWholeEdits)
{
    NoteSequence seq;
    const int id = addNote(seq, noteWith(60, 0.0, 2.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } })));
    const int laneId = seq.addCCLane(1, "Mod");
    seq.setCCLanePoints(laneId, ccCurve({ { 0.0, 0.0 }, { 4.0, 1.0 } }));

    std::atomic<bool> done { false };
    std::atomic<int> badSnapshots { 0 };

    std::thread reader([&] {
        CCOutputEvent events[NoteSequence::kMaxOutputEvents];
        int offsets[NoteSequence::kMaxOutputEvents];
        const double beats[2] = { 1.0, 3.0 };
        const int sampleOffsets[2] = { 0, 64 };
        while (!done.load())
        {
            {
                // The inner block ends the guard's lifetime before collectCCOutput runs, so the
                // reader doesn't hold a snapshot during that call.
                auto guard = seq.acquireSnapshot();
                for (const auto& n : guard.notes())
                {
                    if (n.len < 1.0 / 64.0)
                        badSnapshots.fetch_add(1);
                    for (std::size_t i = 1; i < n.PP.size(); ++i)
                        if (n.PP[i].t < n.PP[i - 1].t)
                            badSnapshots.fetch_add(1);
                }
            }
            seq.collectCCOutput(beats, sampleOffsets, 2, events, offsets);
        }
    });

    std::thread laneWriter([&] {
        for (int i = 0; i < 300; ++i)
        {
            seq.insertCCPoint(laneId, 2.0, 0.5);
            const auto refs = seq.getCCPointsInRange(laneId, 1.5, 2.5);
            seq.moveCCPoints(laneId, refs, 0.0, 0.25);
            // The range 1.5 to 2.5 holds just the new point, which moves from 2.0 to 2.25 and
            // stays at index 1. Removing it restores the two-point lane for the next pass.
            seq.removeCCPoint(laneId, 1);
            if (i % 50 == 0)
                seq.deleteState(seq.addState(""));
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        seq.beginUpdate();
        // 0.001 is below 1/64, so even passes exercise the raising of short lengths that the
        // reader checks.
        seq.setNoteLengthById(id, (i % 2 == 0) ? 0.001 : 3.0);
        const int k = seq.insertPitchPoint(id, 0.25, 2.0);
        seq.movePitchPoint(id, k, 0.75, -1.0);
        seq.endUpdate();
        seq.removePitchPoint(id, 2);
        seq.setNoteTimeRange(id, 1.0, 2.0);
        seq.ensurePitchCurveEnds(id);
    }

    // The flag is set after the lane writer ends, so the reader overlaps both writers to the last
    // edit.
    laneWriter.join();
    done.store(true);
    reader.join();

    EXPECT_EQ(badSnapshots.load(), 0);
    EXPECT_EQ(seq.getNumNotes(), 1);
}

}  // namespace
}  // namespace tq
