#include "video/window/VideoWindowFixture.h"

namespace tq::videotest
{
namespace
{

using VideoWindowSync = VideoWindowTest;

TEST_F (VideoWindowSync, StoppedScrubsShowTheTargetUntilTheEngineIsThere)
{
    open();
    loadReady (25.0);
    window->syncTo (4.0, false);  // 2 s at 120 bpm, but too soon after the last scrub
    EXPECT_TRUE (fake->calls.empty());
    window->alignmentChanged();  // forgets the last scrub
    window->syncTo (4.0, false);
    ASSERT_FALSE (fake->calls.empty());
    EXPECT_EQ (fake->calls.back().kind, FakeVideoEngine::Call::seek);
    EXPECT_NEAR (fake->calls.back().t, 2.0, 1e-12);
    fake->pos = 1.5;  // the engine has not got there yet
    EXPECT_NEAR (window->currentVideoTime(), 2.0, 1e-12);
    fake->pos = 1.99;  // within half a frame
    EXPECT_NEAR (window->currentVideoTime(), 1.99, 1e-12);
    fake->pos = 1.5;  // the target is forgotten once reached
    EXPECT_NEAR (window->currentVideoTime(), 1.5, 1e-12);
}

TEST_F (VideoWindowSync, TheClockStartingSeeksAndPlaysTheOffsetFilm)
{
    VideoSessionState s;
    s.videoAnchorBeat = 4.0;
    s.videoAnchorSec = 1.0;
    open (s);
    loadReady (25.0);
    auto st = window->getSettings();
    st.videoTimeOffset = 0.08;
    window->applySettings (st);
    window->syncTo (8.0, true);  // two seconds after the anchor
    ASSERT_EQ (fake->calls.size(), 2u);
    EXPECT_EQ (fake->calls[0].kind, FakeVideoEngine::Call::seek);
    EXPECT_NEAR (fake->calls[0].t, 3.08, 1e-12);
    EXPECT_EQ (fake->calls[1].kind, FakeVideoEngine::Call::play);
    EXPECT_NEAR (window->currentVideoTime(), 3.0, 1e-12);
    EXPECT_NEAR (window->videoDuration(), 59.92, 1e-12);
    // The playlist's silent pattern holds the film.
    window->holdVideo();
    EXPECT_TRUE (fake->paused);
}

TEST_F (VideoWindowSync, TraceRecordsEveryKindOfTick)
{
    open();
    window->setTraceEnabled (true);
    window->setTickTimes (10.0, 10.001);
    window->syncTo (1.0, false);  // no film
    ASSERT_EQ (window->loadVideo (someFilm().getFullPathName()), "");
    window->syncTo (1.0, false);  // not ready
    fake->ready = true;
    fake->dur = 10.0;
    fake->width = 640;
    fake->height = 360;
    window->fit();
    window->syncTo (1.0, false);  // primed: fitted (external seek), then a step
    window->holdVideo();
    fake->error = true;
    fake->code = 3;
    window->syncTo (1.0, false);  // failed
    const auto records = window->getTrace().copyRecords();
    std::vector<int> states;
    for (const auto& r : records)
        states.push_back (r.state);
    EXPECT_EQ (states, (std::vector<int> { 1, 3, 5, 0, 4, 2 }));
    EXPECT_EQ (records[0].tickEntry, 10.0);
    EXPECT_EQ (records[0].beatRead, 10.001);
    EXPECT_EQ (records[2].origin, 1);
    EXPECT_TRUE (records[2].cmdSeek);
    EXPECT_EQ (records[3].reason, 2);  // the first stopped tick scrubs
    EXPECT_EQ (records[3].hrSeek, 0);
    EXPECT_EQ (records[3].hrPlay, kVideoResultNotIssued);
    EXPECT_TRUE (std::isnan (records[3].framesDropped));
    EXPECT_EQ (records[4].playing, true);
    EXPECT_EQ (window->getTrace().seekCounts[2], 1);
    EXPECT_EQ (window->getTrace().seekCounts[8], 1);
    EXPECT_TRUE (window->getErrorText().startsWith ("This video could not be decoded"));
}

} // namespace
} // namespace tq::videotest
