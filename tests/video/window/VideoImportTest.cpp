// The whole path under a real X server: the editor's Import Video opens a clip in the video
// window, played by libmpv; a frame step while stopped moves the roll's marker one frame and
// the picture follows.

#include "editor/core/EditorFixture.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "video/VideoDocumentWindow.h"
#include "video/VideoWindowContent.h"
#include "video/core/VideoClock.h"
#include "video/platform/MpvPlayer.h"
#include "video/support/VideoTestClips.h"

namespace tq
{
namespace
{

// Puts a real MpvPlayer behind the editor by replacing the engine factory of VideoDocumentWindow.
// That factory is shared by the whole process, so each test has to put the earlier one back.
class VideoImport : public test::SteppedEditorTest
{
protected:
    test::ForgivingXErrors forgiving;
    std::function<std::unique_ptr<VideoEngine>()> savedMaker;

    void SetUp() override
    {
        // This comes before the factory is saved, so on a skip savedMaker stays empty, and
        // TearDown then leaves the factory alone.
        TQ_SKIP_WITHOUT_DISPLAY();
        SteppedEditorTest::SetUp();
        savedMaker = VideoDocumentWindow::makeEngine;
        VideoDocumentWindow::makeEngine = [] { return std::unique_ptr<VideoEngine> (std::make_unique<MpvPlayer> (MpvPlayer::Options { "null" })); };
    }
    void TearDown() override
    {
        SteppedEditorTest::TearDown();
        if (savedMaker)
            VideoDocumentWindow::makeEngine = savedMaker;
    }

    // Runs a step and the message loop until the condition holds; false after 15 s.
    static bool stepUntil (const std::function<void()>& step, const std::function<bool()>& condition)
    {
        const double deadline = videoNowSeconds() + 15.0;
        // The condition is checked before the first step, so nothing runs when it already holds.
        while (! condition())
        {
            if (videoNowSeconds() > deadline)
                return false;
            step();
            // The loop gets 5 ms per step, so messages posted to this thread are delivered between
            // two checks.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    // Editor-like ticks (the roll's playhead as the stopped clock) until the condition holds.
    static bool tickUntil (TonquillAudioProcessorEditor& e, VideoDocumentWindow& w, const std::function<bool()>& condition)
    {
        // The playhead is read afresh on every step, so a frame step made by the test reaches the
        // window with the next poll.
        return stepUntil ([&]
                          {
                              w.pollPlayerEvents (e.roll.playheadBeat.load(), false);
                              w.getContent().updatePicture();
                          },
                          condition);
    }

    // The editor's own ticks (its clock choice feeds the window) until the condition holds.
    bool runTicksUntil (TonquillAudioProcessorEditor& e, VideoDocumentWindow& w, const std::function<bool()>& condition)
    {
        // Each step moves the test's clock by a sixtieth of a second, about 16.7 ms, however long
        // it really took; the 15 s limit is measured with videoNowSeconds instead.
        return stepUntil ([&]
                          {
                              clock.advance (1000.0 / 60.0);
                              e.runTick();
                              w.getContent().updatePicture();
                          },
                          condition);
    }

    // -1 stands both for no picture yet and for a grey that belongs to no frame, so a wait for a
    // frame number goes on in either case.
    static int shownFrame (VideoWindowContent& c)
    {
        if (! c.frame.isValid())
            return -1;
        const auto px = c.frame.getPixelAt (c.frame.getWidth() / 2, c.frame.getHeight() / 2);
        return videotest::lumaClipFrameOf (px.getRed());
    }
};

// Feeds the window by hand through tickUntil, which leaves the editor's own choice of clock out of
// the test.
TEST_F (VideoImport, ImportVideoOpensTheClipAndAFrameStepMovesTheRollMarkerOneFrame)
{
    const auto clip = videotest::lumaClip();
    ASSERT_TRUE (clip.existsAsFile());
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    // Called directly with the file, so no file chooser is needed.
    e.onVideoFileChosen (clip);
    auto* w = dynamic_cast<VideoDocumentWindow*> (e.services.videoWindow.get());
    ASSERT_NE (w, nullptr);
    EXPECT_TRUE (w->isFilmLoaded());
    EXPECT_EQ (w->getName(), clip.getFileName() + " - Tonquill");
    EXPECT_EQ (w->getSettings().videoFps, 25.0);
    EXPECT_EQ (processor->copyViewState().videoPath, clip.getFullPathName());
    // With the marker at beat 0 the stopped window has to settle on frame 0, the starting point
    // for the steps below.
    e.roll.setPlayheadBeat (0.0);
    ASSERT_TRUE (tickUntil (e, *w, [&] { return w->isLoadedAndReady() && shownFrame (w->getContent()) == 0; }))
        << "shows frame " << shownFrame (w->getContent());

    const double bpm = processor->tempoBpm.load();
    w->getContent().stepFrame (1);
    // One frame at 25 fps is 0.04 s, and seconds become beats by bpm / 60: at 120 bpm that is 0.08
    // beats. The marker must have moved before any tick has run; only the picture needs ticks to
    // follow.
    EXPECT_NEAR (e.roll.playheadBeat.load(), 0.04 * bpm / 60.0, 1e-9);
    ASSERT_TRUE (tickUntil (e, *w, [&] { return shownFrame (w->getContent()) == 1; }))
        << "shows frame " << shownFrame (w->getContent());
    EXPECT_TRUE (w->getContent().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_TRUE (tickUntil (e, *w, [&] { return shownFrame (w->getContent()) == 2; }));
    // The second step adds to the first, so the marker stands two frames, 0.08 s, from the start.
    EXPECT_NEAR (e.roll.playheadBeat.load(), 0.08 * bpm / 60.0, 1e-9);
    // Half a frame of tolerance, so a time belonging to frame 1 or 3 would fail.
    EXPECT_NEAR (w->currentVideoTime(), 0.08, 0.02);
}

// The same steps with the editor's runTick supplying the clock, so this also fails if the editor
// hands the window a position that undoes a step.
TEST_F (VideoImport, WhileStoppedTheStepButtonsTheRightKeyAndAStripClickShowOtherFramesThroughTheEditorsTick)
{
    const auto clip = videotest::lumaClip();
    ASSERT_TRUE (clip.existsAsFile());
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.onVideoFileChosen (clip);
    auto* w = dynamic_cast<VideoDocumentWindow*> (e.services.videoWindow.get());
    ASSERT_NE (w, nullptr);
    // The expectations below hold for a stopped transport; a running one would move the picture by
    // itself.
    ASSERT_FALSE (processor->ownTransportPlaying.load());
    ASSERT_TRUE (runTicksUntil (e, *w, [&] { return w->isLoadedAndReady() && shownFrame (w->getContent()) == 0; }))
        << "shows frame " << shownFrame (w->getContent());

    const double bpm = processor->tempoBpm.load();
    w->getContent().stepFrame (1);
    ASSERT_TRUE (runTicksUntil (e, *w, [&] { return shownFrame (w->getContent()) == 1; }))
        << "shows frame " << shownFrame (w->getContent());
    // uiMarker is compared after the ticks, whereas the test above reads playheadBeat straight
    // after the step.
    EXPECT_NEAR (e.roll.uiMarker, 0.04 * bpm / 60.0, 1e-9) << "the roll's marker moved one frame";
    EXPECT_TRUE (w->getContent().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_TRUE (runTicksUntil (e, *w, [&] { return shownFrame (w->getContent()) == 2; }))
        << "shows frame " << shownFrame (w->getContent());
    EXPECT_NEAR (w->currentVideoTime(), 0.08, 0.02);
    w->getContent().stepFrame (-1);
    ASSERT_TRUE (runTicksUntil (e, *w, [&] { return shownFrame (w->getContent()) == 1; }))
        << "shows frame " << shownFrame (w->getContent());

    // A click on the strip at the film's middle.
    auto& c = w->getContent();
    const auto strip = c.stripArea.toFloat();
    // The usable part of the strip starts 6 pixels in from either end: a strip 212 wide leaves
    // 200, and its middle lies 6 + 100 = 106 from the left edge.
    const float x = strip.getX() + 6.0f + (strip.getWidth() - 12.0f) * 0.5f;
    c.scrubAt (x);
    // The middle of the 2 s film is 1.0 s, exactly where frame 24 ends and 25 begins, so one frame
    // either way is accepted.
    ASSERT_TRUE (runTicksUntil (e, *w, [&] { return std::abs (shownFrame (c) - 25) <= 1; }))
        << "shows frame " << shownFrame (c);
}

} // namespace
} // namespace tq
