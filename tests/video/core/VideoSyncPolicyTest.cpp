/*
 * These tests feed VideoSyncPolicy hand-written ticks and check the seek, play and pause commands
 * it answers with. Each tick carries the wanted position, the engine's position and the current
 * time, all in seconds, so no real clock or player is involved. The policy remembers earlier
 * ticks, which makes their order and spacing part of each case. Besides the commands, the tests
 * read the policy's diagnostic fields and check that reset clears its memory.
 */
#include "video/core/VideoSyncPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

// The defaults describe a 60 s film at 25 fps starting at 0. An fps of 0 means the rate is unknown
// and is passed on as a frame duration of 0.
VideoSyncInput input (double target, bool playing, double enginePos, bool enginePlaying, double now,
                      double fps = 25.0, double duration = 60.0, double start = 0.0)
{
    VideoSyncInput in;
    in.target = target;
    in.playing = playing;
    in.enginePos = enginePos;
    in.enginePlaying = enginePlaying;
    in.duration = duration;
    in.start = start;
    in.frameDur = fps > 0.0 ? 1.0 / fps : 0.0;
    in.now = now;
    return in;
}

// The order of the fields matters, since the cases fill them by position. seekTo is compared only
// when a seek is expected, so the 0 beside a false is a filler.
struct Expect
{
    bool seek;
    double seekTo;
    bool play, pause;
    int edge, reason;
};

// Both lists must have the same length: the loop runs over ticks and uses the same index in
// expect.
struct Case
{
    const char* name;
    std::vector<VideoSyncInput> ticks;
    std::vector<Expect> expect;
};

TEST (VideoSyncPolicy, TicksGiveTheExpectedCommands)
{
    using C = VideoSyncCommand;
    // How the numbers arise at 25 fps, where a frame lasts 0.04 s: the last frame starts at 60 -
    // 0.04 = 59.96. A quarter frame is 0.01 s, so a nudge of 0.009 s is ignored. Drift is
    // tolerated up to 2.5 frames, 0.1 s, so a lag of 0.12 s seeks; at 20.1 and 20.9 the lag is
    // still too large but the last seek is under 1 s old, and at 21.05 the next may go. With 1/30
    // s frames the limit is 0.083 s, between the lags 0.07 and 0.10.
    const std::vector<Case> cases = {
        { "clock starts while the engine is paused: seek and play",
          { input (2.0, true, 0.0, false, 10.0) },
          { { true, 2.0, true, false, C::inside, C::start } } },
        { "before the film's start: pause at the offset once, no second seek",
          { input (0.1, true, 0.5, true, 10.0, 25, 60, 0.5), input (0.1, true, 0.5, false, 10.03, 25, 60, 0.5) },
          { { true, 0.5, false, true, C::beforeStart, C::boundary }, { false, 0, false, false, C::beforeStart, C::none } } },
        { "past the end while playing: pause and one seek to the last frame",
          { input (61.0, true, 59.0, true, 10.0), input (61.05, true, 59.96, false, 10.05) },
          { { true, 59.96, false, true, C::pastEnd, C::boundary }, { false, 0, false, false, C::pastEnd, C::none } } },
        { "unknown duration: no upper clamp and no past-the-end edge",
          { input (5000.0, true, 0, false, 10.0, 25, 0.0) },
          { { true, 5000.0, true, false, C::inside, C::start } } },
        { "loop wrap while playing: an immediate jump seek",
          { input (8.0, true, 8.0, true, 10.0), input (0.0, true, 8.03, true, 10.03) },
          { { false, 0, false, false, C::inside, C::none }, { true, 0.0, false, false, C::inside, C::discontinuity } } },
        { "3 frames of lag at 25 fps: a drift seek, then none for 1 s",
          { input (5.0, true, 4.88, true, 20.0), input (5.1, true, 4.86, true, 20.1),
            input (5.9, true, 5.78, true, 20.9), input (6.05, true, 5.93, true, 21.05) },
          { { true, 5.0, false, false, C::inside, C::drift }, { false, 0, false, false, C::inside, C::none },
            { false, 0, false, false, C::inside, C::none }, { true, 6.05, false, false, C::inside, C::drift } } },
        { "stopped: first tick scrubs; a nudge under a quarter frame does not",
          { input (3.0, false, 0.0, false, 10.0), input (3.009, false, 3.0, false, 10.5) },
          { { true, 3.0, false, false, C::inside, C::scrub }, { false, 0, false, false, C::inside, C::none } } },
        { "stopped and dragged: at most every 0.06 s, always to the latest position",
          { input (3.0, false, 0, false, 10.0), input (3.1, false, 0, false, 10.02), input (3.2, false, 0, false, 10.05),
            input (3.3, false, 0, false, 10.07) },
          { { true, 3.0, false, false, C::inside, C::scrub }, { false, 0, false, false, C::inside, C::none },
            { false, 0, false, false, C::inside, C::none }, { true, 3.3, false, false, C::inside, C::scrub } } },
        { "playing to stopped: the engine pauses and the stopped position is sought",
          { input (4.0, true, 4.0, true, 10.0), input (4.02, false, 4.02, true, 10.02) },
          { { false, 0, false, false, C::inside, C::none }, { true, 4.02, false, true, C::inside, C::scrub } } },
        { "unknown frame rate: tolerances use 1/30 s (drift tolerance 0.083 s)",
          { input (5.0, true, 4.93, true, 20.0, 0.0), input (5.0, true, 4.90, true, 20.0, 0.0) },
          { { false, 0, false, false, C::inside, C::none }, { true, 5.0, false, false, C::inside, C::drift } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh policy for each case, since remembered seeks and positions would otherwise leak
        // into the next one.
        VideoSyncPolicy policy;
        for (size_t i = 0; i < c.ticks.size(); ++i)
        {
            SCOPED_TRACE ("tick " + std::to_string (i));
            const auto cmd = policy.step (c.ticks[i]);
            const auto& e = c.expect[i];
            EXPECT_EQ (cmd.seek, e.seek);
            if (e.seek)
            {
                EXPECT_NEAR (cmd.seekTo, e.seekTo, 1e-9);
            }
            EXPECT_EQ (cmd.play, e.play);
            EXPECT_EQ (cmd.pause, e.pause);
            EXPECT_EQ (cmd.edge, e.edge);
            EXPECT_EQ (cmd.reason, e.reason);
        }
    }
}

// The second tick comes 0.03 s after the first, so a playing clock should have reached 8.03. It is
// at 0 instead, which leaves a residual of 0 - 8.03 = -8.03. Drift has the opposite sense, engine
// minus target: 8.03 - 0.
TEST (VideoSyncPolicy, DiagnosticsDescribeTheLastStep)
{
    VideoSyncPolicy policy;
    policy.step (input (8.0, true, 8.0, true, 10.0));
    policy.step (input (0.0, true, 8.03, true, 10.03));
    EXPECT_TRUE (policy.discontinuity);
    EXPECT_NEAR (policy.discResidual, -8.03, 1e-9);
    // Four frames at 25 fps would be only 0.16 s, so the fixed slack of 0.2 s applies.
    EXPECT_NEAR (policy.discTol, 0.2, 1e-12);
    EXPECT_NEAR (policy.driftTol, 0.1, 1e-12);
    EXPECT_NEAR (policy.drift, 8.03, 1e-9);
    // At 10 fps four frames exceed the slack.
    VideoSyncPolicy slow;
    slow.step (input (1.0, true, 1.0, true, 5.0, 10.0));
    EXPECT_NEAR (slow.discTol, 0.4, 1e-12);
    EXPECT_NEAR (slow.cooldownLeft, 0.0, 1e-12);
}

TEST (VideoSyncPolicy, ResetForgetsTheParkedFrame)
{
    VideoSyncPolicy policy;
    EXPECT_TRUE (policy.step (input (61.0, true, 59.0, true, 10.0)).seek);
    EXPECT_FALSE (policy.step (input (61.1, true, 59.96, false, 10.1)).seek);
    // The second tick past the end gave no seek because the last frame had already been sought.
    // After the reset an equivalent tick must seek again, although the engine already stands at
    // 59.96.
    policy.reset();
    const auto cmd = policy.step (input (61.2, true, 59.96, false, 10.2));
    EXPECT_TRUE (cmd.seek);
    EXPECT_EQ (cmd.reason, VideoSyncCommand::boundary);
}

} // namespace
} // namespace tq
