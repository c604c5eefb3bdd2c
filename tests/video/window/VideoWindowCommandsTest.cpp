/*
 * Runs the commands of the video window and its content with a fake engine in place of a player. A
 * test opens the window, usually makes a film ready, and then sets the fake's position and calls
 * syncTo so that the window and the engine agree on the time before the command. The outcome is
 * read from the window's settings, from the commands the fake has recorded and from what the
 * fixture collects, such as roll seeks and change reports.
 */
#include "video/window/VideoWindowFixture.h"

namespace tq::videotest
{
namespace
{

using VideoWindowCommands = VideoWindowTest;

TEST_F (VideoWindowCommands, AlignShiftsTheAnchorByOneFrame)
{
    struct Case
    {
        double fps;
        int steps;
        double expected;
    };
    // The rate 0 stands for an unknown one and falls back to 30 fps, so a step is 1/30 s.
    // Otherwise a step is 1 / fps: 3 steps at 25 fps give 0.12 s, and 2 back at 50 fps give -0.04
    // s.
    for (const auto& c : { Case { 25.0, -1, -0.04 }, Case { 0.0, -1, -1.0 / 30.0 }, Case { 25.0, 3, 0.12 }, Case { 50.0, -2, -0.04 } })
    {
        VideoSessionState s;
        s.videoFps = c.fps;
        open (s);
        for (int i = 0; i < std::abs (c.steps); ++i)
            content().alignFrames (c.steps < 0 ? -1 : 1);
        EXPECT_NEAR (window->getSettings().videoAnchorSec, c.expected, 1e-12) << c.fps;
        EXPECT_EQ (changes, std::abs (c.steps));
        // The cases share one fixture, so the count has to start again at zero for the next.
        changes = 0;
    }
}

TEST_F (VideoWindowCommands, MarkersAreNamedSortedAndRemovedNearest)
{
    open();
    loadReady();
    // The times are out of order on purpose: names follow the order of creation and the list
    // follows time, so M1 at 3.0 s ends up last.
    for (double t : { 3.0, 1.0, 2.0 })
    {
        fake->pos = t;
        window->syncTo (window->videoTimeToBeat (t), true);
        EXPECT_TRUE (content().keyPressed (juce::KeyPress ('m')));
    }
    auto labels = [&]
    {
        juce::StringArray l;
        for (const auto& m : window->getSettings().videoMarkers)
            l.add (m.label + "@" + juce::String (m.time, 1));
        return l.joinIntoString (" ");
    };
    EXPECT_EQ (labels(), "M2@1.0 M3@2.0 M1@3.0");
    window->removeMarker (1);
    // Removing index 1 took away M3 at 2.0 s. The unnamed marker becomes M3 again, where a counter
    // that only goes up would give M4.
    window->addMarker (5.0, {});
    EXPECT_EQ (labels(), "M2@1.0 M1@3.0 M3@5.0");
    // Index 7 is past the end and must leave the three markers alone.
    window->removeMarker (7);
    EXPECT_EQ (window->nearestMarker (6.2, 1.0), -1);
    EXPECT_EQ (window->nearestMarker (4.2, 1.0), 2);
    // 4.0 is exactly 1.0 from the markers at 3.0 and 5.0, and neither counts: the reach excludes
    // its limit.
    EXPECT_EQ (window->nearestMarker (4.0, 1.0), -1);
    // A negative time is stored as 0, which also puts the marker first.
    window->addMarker (-4.0, "intro");
    EXPECT_EQ (window->getSettings().videoMarkers.front().time, 0.0);
}

TEST_F (VideoWindowCommands, DeleteRemovesOnlyAMarkerWithinOneSecond)
{
    open();
    loadReady();
    window->addMarker (10.0, "hit");
    fake->pos = 11.2;
    window->syncTo (window->videoTimeToBeat (11.2), true);
    // The marker is 1.2 s away and stays, yet the key still counts as handled. At 10.6 s the
    // distance is 0.6 s and the marker goes.
    EXPECT_TRUE (content().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (window->getSettings().videoMarkers.size(), 1u);
    fake->pos = 10.6;
    window->syncTo (window->videoTimeToBeat (10.6), true);
    EXPECT_TRUE (content().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (window->getSettings().videoMarkers.empty());
}

TEST_F (VideoWindowCommands, FitAlternatesBetweenFullAndHalfSize)
{
    open();
    loadReady (25.0, 60.0, 1920, 1080);
    window->fit();
    EXPECT_EQ (window->getFitScale(), 1.0);
    // The scale can be read straight after fit, while the window size is compared after a sync.
    window->syncTo (0.0, false);
    EXPECT_EQ (window->getWidth(), 1920);
    EXPECT_EQ (window->getHeight(), 1200);
    ASSERT_FALSE (fake->calls.empty());
    EXPECT_EQ (fake->calls.front().kind, FakeVideoEngine::Call::seek);
    window->fit();
    EXPECT_EQ (window->getFitScale(), 0.5);
    window->syncTo (0.0, false);
    EXPECT_EQ (window->getWidth(), 960);
    // The height beyond the picture is not constant: 1200 - 1080 = 120 at full size, but 666 - 540
    // = 126 at half size.
    EXPECT_EQ (window->getHeight(), 666);
}

TEST_F (VideoWindowCommands, FpsMenuOverridesOrProbesAgain)
{
    open();
    ASSERT_EQ (window->loadVideo (lumaClip().getFullPathName()), "");
    EXPECT_EQ (window->getSettings().videoFps, 25.0);
    // Item 1 goes back to the film's own rate, 25 here, and leaves the override at 0; the other
    // items fix a rate and are remembered as the override.
    const std::pair<int, double> cases[] = { { 10, 23.976 }, { 13, 29.97 }, { 17, 60.0 }, { 1, 25.0 } };
    for (const auto& [item, fps] : cases)
    {
        content().chooseFps (item);
        EXPECT_NEAR (window->getSettings().videoFps, fps, 1e-12) << item;
        EXPECT_EQ (content().fpsOverrideItem, item == 1 ? 0 : item);
    }
    content().chooseFps (13);
    EXPECT_EQ (content().button (VideoWindowContent::fpsButton).label, "29.970 fps");
    content().chooseFps (12);
    // A whole rate is shown without decimals, while 29.97 gets three.
    EXPECT_EQ (content().button (VideoWindowContent::fpsButton).label, "25 fps");
}

TEST_F (VideoWindowCommands, OpenStartsAfreshAndLocateKeepsTheAlignment)
{
    VideoSessionState s;
    s.videoPath = "/moved/away/film.mp4";
    s.videoFps = 30.0;
    s.videoAnchorBeat = 8.0;
    s.videoAnchorSec = 1.5;
    s.videoMarkers = { { 2.0, "hit" } };
    open (s);
    // The remembered path leads to no file, so the window offers to locate the film and not to
    // load it again.
    EXPECT_TRUE (content().button (VideoWindowContent::locateButton).isVisible());
    EXPECT_FALSE (content().button (VideoWindowContent::rememberedButton).isVisible());
    // Locate: the chooser's result goes straight to loadVideo.
    window->loadVideo (lumaClip().getFullPathName());
    EXPECT_EQ (window->getSettings().videoFps, 30.0);  // no probe while a rate is known
    EXPECT_EQ (window->getSettings().videoAnchorBeat, 8.0);
    EXPECT_EQ (window->getSettings().videoMarkers.size(), 1u);
    EXPECT_TRUE (content().button (VideoWindowContent::unloadButton).isVisible());
    // Open: the anchors go first, then the probe finds the film's rate.
    window->resetAnchors();
    window->loadVideo (lumaClip().getFullPathName());
    EXPECT_EQ (window->getSettings().videoFps, 25.0);
    EXPECT_EQ (window->getSettings().videoAnchorBeat, 0.0);
    EXPECT_TRUE (window->getSettings().videoMarkers.empty());
    // UNLOAD keeps the path; the editor's Close Video forgets it.
    window->unloadVideo();
    EXPECT_EQ (window->getSettings().videoPath, lumaClip().getFullPathName());
    EXPECT_TRUE (content().button (VideoWindowContent::rememberedButton).isVisible());
    EXPECT_EQ (content().button (VideoWindowContent::rememberedButton).label, "LOAD " + lumaClip().getFileName().toUpperCase());
    window->clearVideo();
    EXPECT_TRUE (window->getSettings().videoPath.isEmpty());
}

TEST_F (VideoWindowCommands, AnchorToPlayheadAndLineUpStart)
{
    open();
    loadReady();
    markerBeat = 16.5;
    fake->pos = 4.2;
    window->syncTo (window->videoTimeToBeat (4.2), true);
    // Ties the marker's beat 16.5 to the film time 4.2 s; one second later is then 16.5 + 2 = 18.5
    // beats.
    content().anchorToPlayhead();
    EXPECT_EQ (window->getSettings().videoAnchorBeat, 16.5);
    EXPECT_NEAR (window->getSettings().videoAnchorSec, 4.2, 1e-9);
    EXPECT_NEAR (window->videoTimeToBeat (5.2), 18.5, 1e-9);  // 120 bpm: one second is two beats
    content().lineUpStart();
    EXPECT_EQ (window->getSettings().videoAnchorBeat, 0.0);
    EXPECT_EQ (window->getSettings().videoAnchorSec, 0.0);
}

TEST_F (VideoWindowCommands, AFrameStepWhileStoppedMovesTheRollOneFrame)
{
    open();
    loadReady (25.0);
    fake->pos = 2.0;
    window->syncTo (4.0, false);  // 2 s at 120 bpm
    ASSERT_TRUE (content().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_EQ (rollSeeks.size(), 1u);
    EXPECT_NEAR (rollSeeks.back(), window->videoTimeToBeat (2.04), 1e-9);
    content().stepFrame (-1);
    // Both steps start from 2.0 s because no sync came between them, so a step back gives 1.96 s
    // and not 2.0 s again.
    EXPECT_NEAR (rollSeeks.back(), window->videoTimeToBeat (1.96), 1e-9);
    EXPECT_FALSE (content().keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    window->unloadVideo();
    // Without a film the arrow key is left to others, but the trace shortcut below still works.
    EXPECT_FALSE (content().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (content().keyPressed (juce::KeyPress ('T', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (window->getTrace().enabled);
    EXPECT_EQ (messages.strings.getLast(), "Video sync trace ON - play the clip, then Ctrl+Shift+E in the video window to export");
}

TEST_F (VideoWindowCommands, ClosePausesAndSettingsPushUnloadsAChangedFilm)
{
    open();
    loadReady();
    // The fake starts out paused, so it is set playing first; otherwise the check after closing
    // would prove nothing.
    fake->paused = false;
    window->closeButtonPressed();
    EXPECT_TRUE (fake->paused);
    EXPECT_EQ (closes, 1);
    auto s = window->getSettings();
    // Only the path differs from the current settings, and that alone has to unload the film.
    s.videoPath = "/elsewhere/other.mp4";
    const int before = changes;
    window->applySettings (s);
    EXPECT_FALSE (window->isFilmLoaded());
    EXPECT_EQ (changes, before);  // a session push reports nothing back
}

} // namespace
} // namespace tq::videotest
