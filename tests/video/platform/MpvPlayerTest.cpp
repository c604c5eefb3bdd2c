/*
 * Runs a real MpvPlayer on short generated films and checks loading, paused seeks, playing speed,
 * media errors, statistics and event totals. The player reports its state some time after a
 * command, so the tests go through waitFor, which draws new frames into a Frame on the test thread
 * and rechecks a condition. Where a test seeks or plays, it first waits for isReady. Seeks are
 * judged by the picture itself: the centre grey of the drawn frame is turned back into a frame
 * number.
 */
#include "video/core/VideoClock.h"
#include "video/core/VideoErrors.h"
#include "video/platform/MpvPlayer.h"
#include "video/support/VideoTestClips.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

MpvPlayer::Options silent() { return { "null" }; }

// Four bytes per pixel with no gap between rows, which is why waitFor passes w * 4 as the stride.
// The buffer size is written out for 64 x 48, so px has to change together with w and h.
struct Frame
{
    int w = 64, h = 48;
    std::vector<std::uint8_t> px = std::vector<std::uint8_t> (static_cast<size_t> (64 * 48 * 4));
    // Red is the third byte of a pixel. For 64 x 48 the centre is pixel 24 * 64 + 32 = 1568, so
    // byte 1568 * 4 + 2 = 6274 is read.
    int centreRed() const { return px[static_cast<size_t> (((h / 2) * w + w / 2) * 4 + 2)]; }
};

// Polls the condition (drawing new frames meanwhile) until it holds or 15 s have passed.
bool waitFor (MpvPlayer& p, Frame& f, const std::function<bool()>& condition)
{
    const double deadline = videoNowSeconds() + 15.0;
    while (videoNowSeconds() < deadline)
    {
        // Drawing comes before the check, so a condition that looks at the picture sees the newest
        // frame.
        if (p.takeFrameUpdate())
            p.renderFrame (f.px.data(), f.w, f.h, f.w * 4);
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

TEST (MpvPlayer, PausedSeeksToMidFrameTimesShowThatFrame)
{
    const auto clip = videotest::lumaClip();
    ASSERT_TRUE (clip.existsAsFile());
    MpvPlayer p (silent());
    ASSERT_EQ (p.load (clip), "");
    Frame f;
    ASSERT_TRUE (waitFor (p, f, [&] { return p.isReady(); }));
    EXPECT_NEAR (p.duration(), 2.0, 0.05);
    int w = 0, h = 0;
    ASSERT_TRUE (p.nativeSize (w, h));
    EXPECT_EQ (w, 64);
    EXPECT_EQ (h, 48);
    // The order mixes forward and backward jumps: 26 to 25 is a single frame back onto the start
    // of the second 25-frame GOP, and 0 and 49 are the first and last frames of the film.
    for (int frame : { 3, 12, 26, 25, 40, 0, 49 })
    {
        SCOPED_TRACE ("frame " + std::to_string (frame));
        // Half a frame is added so that rounding cannot land on a neighbour: frame 3 lasts from
        // 0.12 to 0.16 s and the seek goes to 0.14 s.
        EXPECT_EQ (p.seekTo ((frame + 0.5) / 25.0), 0);
        // Both parts are needed, because the end of the seek and the matching picture are separate
        // observations.
        const bool shown = waitFor (p, f, [&]
                                    { return ! p.isSeeking() && videotest::lumaClipFrameOf (f.centreRed()) == frame; });
        EXPECT_TRUE (shown) << "shows grey " << f.centreRed() << " (frame " << videotest::lumaClipFrameOf (f.centreRed()) << ")";
        // The tolerance is just over half a frame, so both the frame's start and the requested
        // middle pass: 0.12 and 0.14 s for frame 3.
        EXPECT_NEAR (p.position(), frame / 25.0, 0.021);
        EXPECT_TRUE (p.isPaused());
    }
    const auto events = p.eventCounts();
    EXPECT_EQ (events[VideoEngine::metadata], 1);
    EXPECT_GE (events[VideoEngine::seeking], 7);
}

TEST (MpvPlayer, OneSecondOfPlayMovesAboutOneSecond)
{
    MpvPlayer p (silent());
    ASSERT_EQ (p.load (videotest::lumaClip()), "");
    Frame f;
    ASSERT_TRUE (waitFor (p, f, [&] { return p.isReady(); }));
    p.seekTo (0.2);
    ASSERT_TRUE (waitFor (p, f, [&] { return ! p.isSeeking() && std::abs (p.position() - 0.2) < 0.03; }));
    EXPECT_EQ (p.play(), 0);
    // Measuring starts once the position has really moved, so the delay between play and the first
    // progress does not count.
    ASSERT_TRUE (waitFor (p, f, [&] { return p.position() > 0.25; }));
    const double p0 = p.position(), t0 = videoNowSeconds();
    ASSERT_TRUE (waitFor (p, f, [&] { return videoNowSeconds() - t0 >= 1.0; }));
    const double moved = p.position() - p0;
    EXPECT_GT (moved, 0.8);
    EXPECT_LT (moved, 1.2);
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (p.pause(), 0);
    EXPECT_TRUE (waitFor (p, f, [&] { return p.isPaused(); }));
    EXPECT_GE (p.eventCounts()[VideoEngine::playing], 1);
}

TEST (MpvPlayer, UnreadableFilesReportTheirError)
{
    const auto text = videotest::clipFolder().getChildFile ("notes.mp4");
    text.replaceWithText ("only words, not a film\n");
    const auto damaged = videotest::clipFolder().getChildFile ("damaged.mp4");
    juce::MemoryBlock bytes;
    videotest::lumaClip().loadFileAsData (bytes);
    // The first 200 bytes of a real film, so it begins like an mp4 but is cut off.
    damaged.replaceWithData (bytes.getData(), 200);
    struct Case
    {
        juce::File file;
        int code;
    };
    // Code 0 here means that no particular error code is expected, only that some error with a
    // text is reported.
    for (const auto& c : { Case { text, 4 }, Case { damaged, 0 }, Case { juce::File ("/nonexistent/tq/film.mp4"), 2 } })
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        MpvPlayer p (silent());
        // Even the missing file gives no error text from load itself; the failure shows up later
        // through hasMediaError.
        EXPECT_EQ (p.load (c.file), "");
        Frame f;
        ASSERT_TRUE (waitFor (p, f, [&] { return p.hasMediaError(); }));
        if (c.code != 0)
        {
            EXPECT_EQ (p.errorCode(), c.code);
        }
        EXPECT_TRUE (videoMediaErrorText (p.errorCode()).isNotEmpty());
        // A failed file may or may not have become ready first, and the seek result has to agree
        // with whichever happened.
        EXPECT_EQ (p.seekTo (1.0), p.isReady() ? 0 : kVideoResultNotIssued);
    }
}

TEST (MpvPlayer, StatisticsAreNumbersOrNaN)
{
    MpvPlayer p (silent());
    int result = 0, type = 0;
    EXPECT_TRUE (std::isnan (p.statistic (VideoEngine::framesRendered, &result, &type)));
    EXPECT_EQ (type, -1);
    ASSERT_EQ (p.load (videotest::lumaClip()), "");
    Frame f;
    ASSERT_TRUE (waitFor (p, f, [&] { return p.isReady(); }));
    EXPECT_TRUE (std::isnan (p.statistic (VideoEngine::framesRendered, &result, &type)));
    const double dropped = p.statistic (VideoEngine::framesDropped, &result, &type);
    EXPECT_TRUE (std::isnan (dropped) ? type == -1 : dropped >= 0.0);
}

TEST (MpvPlayerConcurrency, LoadsAndStopsWhileEventsArrive)
{
    const auto clip = videotest::lumaClip();
    MpvPlayer p (silent());
    Frame f;
    for (int round = 0; round < 4; ++round)
    {
        ASSERT_EQ (p.load (clip), "");
        ASSERT_TRUE (waitFor (p, f, [&] { return p.isReady(); }));
        p.play();
        p.seekTo (0.5 + round * 0.1);
        waitFor (p, f, [&] { return p.readyState() == 2; });
        // Odd rounds stop the film and even rounds leave it running, so the next load is tried
        // both after a stop and over a film in use.
        if (round % 2 == 1)
            p.stop();
    }
    // Counters keep their totals across loads and stops.
    EXPECT_EQ (p.eventCounts()[VideoEngine::metadata], 4);
    p.stop();
    EXPECT_FALSE (p.isReady());
    EXPECT_EQ (p.readyState(), -1);
}

} // namespace
} // namespace tq
