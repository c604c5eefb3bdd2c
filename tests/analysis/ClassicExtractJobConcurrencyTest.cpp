// The classic extractor's background run: notes handed over converted, an empty list after a
// cancel, a restart that cancels and joins the run before it, and destruction during a run.

#include "analysis/ClassicExtractJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>

namespace tq
{
namespace
{

using namespace std::chrono_literals;

// 200 frames holding C4 with harmonics from frame 20 to 180, tempo 120, 0.02 beats a frame.
std::vector<float> toneGrid (int frames = 200)
{
    // Each frame is a row of 348 bins, so a cell sits at frame * 348 + bin.
    std::vector<float> g (static_cast<size_t> (frames) * 348, 0.0f);
    // The tone ends at frame 179 however long the grid is, so the 8192-frame grid is silent after
    // it; a shorter grid ends it early.
    for (int t = 20; t < std::min (frames, 180); ++t)
        for (int h = 1; h <= 5; ++h)
        {
            // Four bins a semitone, with bin 0 at MIDI 21: h = 1 gives (60 - 21) * 4 = 156, h = 2
            // gives 204, and h = 5 rounds to 267, still inside the row.
            const int bin = static_cast<int> (std::lround ((60.0 + 12.0 * std::log2 (h) - 21.0) * 4.0));
            g[static_cast<size_t> (t) * 348 + static_cast<size_t> (bin)] = 1.0f / h;
        }
    return g;
}

// The callback keeps a pointer to this object, so it must stay in place until the last hand-over.
struct Done
{
    std::mutex mutex;
    std::vector<std::vector<NoteData>> calls;

    ClassicExtractJob::Completion callback()
    {
        return [this] (std::vector<NoteData> notes) {
            std::lock_guard<std::mutex> lock (mutex);
            calls.push_back (std::move (notes));
        };
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return calls.size();
    }
};

bool waitFor (const std::function<bool()>& done)
{
    // Polls for at least ten seconds before giving up; the condition is evaluated again at the
    // end, so it must bear repeated calls.
    for (int i = 0; i < 10000 && ! done(); ++i)
        std::this_thread::sleep_for (1ms);
    return done();
}

TEST (ClassicExtractJobConcurrency, FinishedRunHandsOverConvertedNotes)
{
    ClassicExtractJob job;
    Done done;
    ASSERT_TRUE (job.start (toneGrid(), {}, 200, 0.0, 4.0, 120.0, {}, done.callback()));
    ASSERT_TRUE (waitFor ([&] { return done.size() == 1; }));
    // Holds only if the job stops counting as running before it calls the completion.
    EXPECT_FALSE (job.isRunning());
    // Reading without the lock works here: size() took the mutex after the push, and no further
    // run is started.
    ASSERT_EQ (done.calls[0].size(), 1u);
    EXPECT_EQ (done.calls[0][0].nn, 60);
    // 4 beats over 200 frames is 0.02 a frame; the note starts at the middle of frame 20, at 0.41
    // beats.
    EXPECT_NEAR (done.calls[0][0].start, 20.5 * 0.02, 1e-9);
    EXPECT_EQ (done.calls[0][0].PressP.size(), 2u);
}

TEST (ClassicExtractJobConcurrency, CancelledRunHandsOverNothing)
{
    ClassicExtractJob job;
    std::atomic<bool> held { false };
    // Holds the run until the cancel arrives, so it cannot finish with notes first.
    job.onWorkerStart = [&] {
        held = true;
        while (! job.cancelRequested())
            std::this_thread::sleep_for (1ms);
    };
    Done done;
    ASSERT_TRUE (job.start (toneGrid(), {}, 200, 0.0, 4.0, 120.0, {}, done.callback()));
    ASSERT_TRUE (waitFor ([&] { return held.load(); }));
    EXPECT_TRUE (job.isRunning());
    job.cancel();
    ASSERT_TRUE (waitFor ([&] { return done.size() == 1; }));
    EXPECT_TRUE (done.calls[0].empty());
    EXPECT_FALSE (job.isRunning());
}

TEST (ClassicExtractJobConcurrency, RestartCancelsAndJoinsThePreviousRun)
{
    ClassicExtractJob job;
    std::atomic<int> holds { 0 };
    // the first run waits until it is cancelled
    job.onWorkerStart = [&] {
        // Only the first run waits; the second counts to 2 and goes straight on.
        if (++holds == 1)
            while (! job.cancelRequested())
                std::this_thread::sleep_for (1ms);
    };
    Done first, second;
    ASSERT_TRUE (job.start (toneGrid(), {}, 200, 0.0, 4.0, 120.0, {}, first.callback()));
    ASSERT_TRUE (waitFor ([&] { return holds.load() == 1; }));
    // The held run leaves its loop only on a cancel request, so a start that joined without
    // cancelling would hang here.
    ASSERT_TRUE (job.start (toneGrid(), {}, 200, 0.0, 4.0, 120.0, {}, second.callback()));
    // the first run ended before the second started, cancelled
    ASSERT_EQ (first.size(), 1u);
    EXPECT_TRUE (first.calls[0].empty());
    ASSERT_TRUE (waitFor ([&] { return second.size() == 1; }));
    EXPECT_EQ (second.calls[0].size(), 1u);
}

TEST (ClassicExtractJobConcurrency, DestructionDuringARunCancelsAndJoins)
{
    // Declared outside the block, as the run may still write to both while the job is being
    // destroyed.
    Done done;
    std::atomic<bool> held { false };
    {
        ClassicExtractJob job;
        job.onWorkerStart = [&] { held = true; };
        ASSERT_TRUE (job.start (toneGrid (8192), {}, 8192, 0.0, 160.0, 120.0, {}, done.callback()));
        ASSERT_TRUE (waitFor ([&] { return held.load(); }));
    }
    EXPECT_EQ (done.size(), 1u);  // joined: its hand-over has been made
}

TEST (ClassicExtractJobConcurrency, AGridSmallerThanItsFramesFindsNothing)
{
    ClassicExtractJob job;
    Done done;
    // 200 frames would need 69600 cells; start still accepts the 100 given, and the completion
    // arrives with an empty list.
    ASSERT_TRUE (job.start (std::vector<float> (100, 1.0f), {}, 200, 0.0, 4.0, 120.0, {}, done.callback()));
    ASSERT_TRUE (waitFor ([&] { return done.size() == 1; }));
    EXPECT_TRUE (done.calls[0].empty());
}

} // namespace
} // namespace tq
