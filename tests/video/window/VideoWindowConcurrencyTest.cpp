/*
 * Checks the video window while background work is still under way: a soundtrack decode that is
 * replaced or abandoned, and trace exports asked for between ticks. The tests drive the window
 * from the test's own thread and pump the message loop where a result arrives later.
 */
#include "video/window/VideoWindowFixture.h"

namespace tq::videotest
{
namespace
{

using VideoWindowConcurrency = VideoWindowTest;

// A 200 s film with a soundtrack: its decode takes a while, in seek mode.
juce::File longFilm()
{
    return makeClip ("long_tone.mp4", { "-f", "lavfi", "-i", "color=c=gray:s=32x32:r=5:d=200", "-f", "lavfi", "-i",
                                        "sine=frequency=330:duration=200", "-t", "200", "-c:v", "libx264", "-pix_fmt",
                                        "yuv420p", "-c:a", "aac" });
}

juce::File shortFilm()
{
    return makeClip ("short_tone.mp4", { "-f", "lavfi", "-i", "color=c=gray:s=32x32:r=25:d=3", "-f", "lavfi", "-i",
                                         "sine=frequency=440:duration=3", "-t", "3", "-c:v", "libx264", "-pix_fmt",
                                         "yuv420p", "-c:a", "aac" });
}

TEST_F (VideoWindowConcurrency, ANewerLoadSupersedesTheRunningSoundtrackJob)
{
    const auto first = longFilm(), second = shortFilm();
    ASSERT_TRUE (first.existsAsFile() && second.existsAsFile());
    open();
    window->loadVideo (first.getFullPathName());
    // The id is read before the second load replaces it, so that a late result can be handed in
    // under it below.
    const int firstJob = content().waveJobId;
    window->loadVideo (second.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return ! content().peaks.empty(); }));
    // 3 s is the short film's length; about 200 here would mean that the first job's result had
    // won.
    EXPECT_NEAR (content().decodedDuration, 3.0, 0.1);
    // A late result of the first job is dropped by its id.
    content().applyWaveResult (firstJob, { 1.0f }, 200.0, 0.0);
    EXPECT_NEAR (content().decodedDuration, 3.0, 0.1);
    // The late result carries a single peak, so a count of 1200 shows that the list was not
    // replaced either.
    EXPECT_EQ (content().peaks.size(), 1200u);
}

TEST_F (VideoWindowConcurrency, ClosingDuringADecodeJoinsTheJob)
{
    const auto film = longFilm();
    for (int round = 0; round < 3; ++round)
    {
        open();
        window->loadVideo (film.getFullPathName());
        window.reset();
        // The count must be zero as soon as reset() returns, before the message loop runs again:
        // destroying the window has to wait for its job, not just ask it to stop.
        EXPECT_EQ (videoJobCounter().load(), 0);
    }
    // The result that was on its way finds no window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (VideoWindowConcurrency, TraceExportsRunBesideTracing)
{
    open();
    loadReady();
    window->setTraceEnabled (true);
    for (int i = 0; i < 500; ++i)
        window->syncTo (i * 0.01, true);
    messages.clear();
    window->exportSyncTrace();
    for (int i = 0; i < 500; ++i)
        window->syncTo (5 + i * 0.01, true);
    window->exportSyncTrace();
    ASSERT_TRUE (pumpUntil ([&] { return messages.size() == 2; }));
    juce::StringArray lines;
    window->lastTraceFile.readLines (lines);
    // The second file holds the 500 ticks before the first export and the 500 after it, so
    // exporting does not empty the trace. The tick inside loadReady came before tracing was on and
    // is not counted.
    EXPECT_EQ (lines[1], "# records 1000 of 8192");
}

} // namespace
} // namespace tq::videotest
