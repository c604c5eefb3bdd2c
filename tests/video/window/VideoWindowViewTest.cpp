/*
 * Tests what the video window shows: toolbar layout, picture placement, status texts, error and
 * file labels, the timeline strip and the exported trace. A typical test opens the window, sets
 * the fake engine's fields, runs a tick with syncTo and then reads the content's fields or painted
 * pixels. The order matters: loadReady needs an open window, and a change in the fake reaches the
 * texts through a tick, with refreshStatus where a test wants the status line brought up to date.
 */
#include "platform/AppFolders.h"
#include "video/core/Mp4Probe.h"
#include "video/platform/SoundtrackPeaks.h"

#include <sys/stat.h>
#include "video/window/VideoWindowFixture.h"
#include "support/RenamedFiles.h"
#include "support/SpecialFiles.h"

namespace tq::videotest
{
namespace
{

using VideoWindowView = VideoWindowTest;

juce::Rectangle<int> boundsOf (VideoWindowContent& c, VideoWindowContent::ButtonId id) { return c.button (id).getBounds(); }

TEST_F (VideoWindowView, ToolbarRowsSwitchAt958Pixels)
{
    open();
    loadReady();
    using C = VideoWindowContent;
    // 957 and 958 lie on either side of the switch; 1400 tries the single row with width to spare.
    for (int width : { 957, 958, 1400 })
    {
        SCOPED_TRACE (width);
        content().setSize (width, 500);
        const bool two = width < 958;
        EXPECT_EQ (content().twoRows, two);
        const auto mark = boundsOf (content(), C::markButton), mute = boundsOf (content(), C::muteButton);
        const auto status = content().statusArea;
        ASSERT_FALSE (status.isEmpty());
        if (two)
        {
            EXPECT_EQ (status.getX(), mark.getRight() + 10);
            EXPECT_EQ (status.getY(), mark.getY());
            EXPECT_GT (boundsOf (content(), C::alignBack).getY(), mark.getBottom());
            EXPECT_EQ (boundsOf (content(), C::alignBack).getX(), 6);
            // The toolbar takes 66 px in two rows and 36 px in one, so in a height of 500 the
            // strip ends at 434 or at 464.
            EXPECT_EQ (content().stripArea.getBottom(), 500 - 66);
        }
        else
        {
            EXPECT_EQ (status.getX(), mute.getRight() + 10);
            EXPECT_EQ (boundsOf (content(), C::alignBack).getY(), mark.getY());
            EXPECT_EQ (content().stripArea.getBottom(), 500 - 36);
        }
        EXPECT_EQ (status.getRight(), width - 6);
        // Hidden buttons are left out, since their bounds cover nothing on screen. The status
        // panel joins the visible ones, and each pair is compared once.
        std::vector<juce::Rectangle<int>> shown;
        for (int i = 0; i < C::numButtons; ++i)
            if (content().button (static_cast<C::ButtonId> (i)).isVisible())
                shown.push_back (boundsOf (content(), static_cast<C::ButtonId> (i)));
        shown.push_back (status);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].intersects (shown[j])) << shown[i].toString() << " / " << shown[j].toString();
    }
    // Too narrow a status panel is not drawn at all.
    content().setSize (250, 500);
    EXPECT_TRUE (content().statusArea.isEmpty());
}

TEST_F (VideoWindowView, PictureKeepsTheFilmsShape)
{
    open();
    loadReady (25.0, 60.0, 1920, 800);
    struct Case
    {
        int areaW, areaH;
        juce::Rectangle<int> expected;
    };
    // The film is 2.4 times as wide as high. 640 px of width give a height of 266.7, expected as
    // 267, with about 1.7 px left above it, expected as 2. 400 px give 166.7, expected as 167,
    // with about 66.7 px above, expected as 67.
    for (const auto& c : { Case { 640, 270, { 0, 2, 640, 267 } }, Case { 400, 300, { 0, 67, 400, 167 } } })
    {
        // The area's height is what remains between the bars and the strip.
        content().setSize (std::max (c.areaW, 958), 32 + 36 + 58 + c.areaH);
        // This second size is the one that counts. Both widths are below 958, so the toolbar has
        // two rows: an area 270 px high needs 32 + 66 + 58 + 270 = 426 px.
        content().setSize (c.areaW >= 958 ? c.areaW : c.areaW, 32 + (c.areaW < 958 ? 66 : 36) + 58 + c.areaH);
        ASSERT_EQ (content().pictureArea.getHeight(), c.areaH);
        // The table's rectangles are relative to the picture area, which starts below the 32 px
        // top bar.
        EXPECT_EQ (content().pictureFit, c.expected.translated (0, 32));
    }
}

TEST_F (VideoWindowView, StatusTextsAndChips)
{
    open();
    // A frame rate of 0 stands for an unknown one: the texts then count at 30 fps while the button
    // shows a question mark. 3723.4567 s is 1 h 2 min 3.457 s, and times 30 it gives 111703.7,
    // shown as frame 111704.
    loadReady (0.0, 4000.0);
    window->setStatusLabel ("roll marker");
    fake->pos = 3723.4567;
    // The beat is worked out from the same film time as the fake's position, so the transport and
    // the engine agree during this playing tick.
    window->syncTo (window->videoTimeToBeat (3723.4567), true);
    content().refreshStatus();
    EXPECT_EQ (content().timeText, "01:02:03.457");
    EXPECT_EQ (content().frameText, "f 111704");
    EXPECT_EQ (content().statusWord, "");
    EXPECT_EQ (content().chips.joinIntoString ("|"), "30 fps|video 0.000 s plays at the roll start|clock: roll marker");
    EXPECT_EQ (content().button (VideoWindowContent::fpsButton).label, "fps ?");
    auto s = window->getSettings();
    s.videoAnchorBeat = 16.5;
    s.videoAnchorSec = 2.25;
    s.videoFps = 29.97;
    window->applySettings (s);
    // The new anchor puts the same film time on another beat, so the beat has to be worked out
    // again after applySettings.
    window->syncTo (window->videoTimeToBeat (3723.4567), true);
    content().refreshStatus();
    EXPECT_EQ (content().chips[0], "29.970 fps");
    EXPECT_EQ (content().chips[1], "video 2.250 s plays at beat 16.50");
    // Beat -40 is 56.5 beats before the anchor at 16.5. At 120 bpm that is 28.25 s, which puts the
    // film time at 2.25 - 28.25 = -26 s.
    window->syncTo (-40.0, true);  // before the film starts
    content().refreshStatus();
    EXPECT_EQ (content().statusWord, "BEFORE START");
    window->unloadVideo();
    // Unloading resets the texts by itself; no tick or refreshStatus comes in between.
    EXPECT_EQ (content().statusWord, "NO VIDEO");
    EXPECT_EQ (content().timeText, "--:--:--.---");
}

TEST_F (VideoWindowView, AMediaErrorIsShownAsText)
{
    open();
    ASSERT_EQ (window->loadVideo (someFilm().getFullPathName()), "");
    fake->error = true;
    fake->code = 4;
    window->syncTo (0.0, false);
    EXPECT_TRUE (window->getErrorText().startsWith ("This format cannot be played."));
    EXPECT_EQ (content().statusWord, "FAILED");
    // Here the load itself fails, so the reason comes back from loadVideo at once, whereas the
    // media error above showed up on a tick.
    fake->loadError = "could not start libmpv (test)";
    EXPECT_EQ (window->loadVideo (someFilm().getFullPathName()), "could not start libmpv (test)");
    EXPECT_EQ (window->getName(), "Video - Tonquill");
}

// Paths that a sketch may name but that are no films: refused at once, nothing waits on them.
TEST_F (VideoWindowView, DevicesPipesAndRelativePathsAreNotOpened)
{
    open();
    const auto fifo = clipFolder().getChildFile ("pipe.mp4");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = clipFolder().getChildFile ("folder.mp4");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto zero = test::makeLinkToZeroDevice (clipFolder(), "zero.mp4");
    const auto random = test::makeLinkTo (clipFolder(), "random.mp4", "/dev/urandom");
    const auto empty = test::makeSparseFile (clipFolder(), "empty.mp4", 0);
    // Opening a pipe for reading waits until a writer comes, and the zero device never ends. Code
    // that opened these paths instead of checking their kind first could hang the test rather than
    // fail it.
    const std::pair<juce::String, juce::String> cases[] = {
        { fifo.getFullPathName(), "Could not read pipe.mp4: not a regular file" },
        { zero.getFullPathName(), "Could not read zero.mp4: not a regular file" },
        { random.getFullPathName(), "Could not read random.mp4: not a regular file" },
        { "/dev/zero", "Could not read zero: not a regular file" },
        { folder.getFullPathName(), "Could not read folder.mp4: not a regular file" },
        { empty.getFullPathName(), "Could not read empty.mp4: empty file" },
        { clipFolder().getChildFile ("gone.mp4").getFullPathName(), "Could not read gone.mp4: not found" },
        { "relative/film.mp4", "The file could not be read." },
    };
    for (const auto& [path, refusal] : cases)
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (window->loadVideo (path), refusal);
        EXPECT_EQ (window->getErrorText(), refusal);
        EXPECT_FALSE (window->isFilmLoaded());
        // The refusal has to come before the engine is asked to load anything.
        EXPECT_EQ (fake->loads, 0);
        double offset = 2.0;
        // The frame rate probe and the peak decoder are called directly here, so each must turn
        // the path down without the window's check. getChildFile keeps an absolute path as it is;
        // just the relative case is resolved against the working directory.
        EXPECT_EQ (probeMp4FrameRate (juce::File::getCurrentWorkingDirectory().getChildFile (path), &offset), 0.0);
        // The flag stays false, so an empty result means a refused file and not a cancelled
        // decode.
        std::atomic<bool> cancel { false };
        double d = 0;
        EXPECT_TRUE (decodeSoundtrackPeaks (juce::File::getCurrentWorkingDirectory().getChildFile (path), 1200, d, cancel).empty());
    }
    // mkfifo fails on a name that exists, so a pipe left behind would break a later run in the
    // same folder.
    fifo.deleteFile();
}

// Bytes of no film at all (zeros, a MIDI file named as a film) that the engine fails on are
// said to be no video, not a codec that is missing; a film the engine cannot decode still is.
TEST_F (VideoWindowView, AFileOfAnotherKindIsNoVideo)
{
    open();
    // The file is 300 MiB by size, but being sparse it takes up next to no disk space.
    const auto zeros = test::makeSparseFile (clipFolder(), "zeros.mp4", juce::int64 (300) << 20);
    const auto midi = test::makeMidiFileWithoutNotes (clipFolder(), "song.mp4");
    const auto picture = test::makeRenamedPicture (clipFolder(), "picture.mov");
    const std::pair<juce::File, juce::String> cases[] = {
        { zeros, "Could not read zeros.mp4: not a video file" },
        { midi, "Could not read song.mp4: not a video file" },
        { picture, "Could not read picture.mov: not a video file" },
        { someFilm(), "This format cannot be played." },
    };
    for (const auto& [file, refusal] : cases)
    {
        ASSERT_NE (file, juce::File()) << refusal;
        SCOPED_TRACE (file.getFileName());
        // The load is accepted, because these are regular files with content. What they hold comes
        // into play when the engine reports a failure.
        ASSERT_EQ (window->loadVideo (file.getFullPathName()), "");
        fake->error = true;
        // All four cases fail with the same code, so the difference between the messages has to
        // come from the file itself.
        fake->code = 4;
        window->syncTo (0.0, false);
        EXPECT_TRUE (window->getErrorText().startsWith (refusal)) << window->getErrorText();
        EXPECT_EQ (content().statusWord, "FAILED");
        // The same window and fake serve the next case, whose load must not start with this error
        // still set.
        fake->error = false;
    }
}

// The top bar's label for a remembered path: an existing film is remembered, and a path that
// does not open says why (a pipe, a device or a folder is there, not nothing).
TEST_F (VideoWindowView, TheFileLabelSaysWhyARememberedPathDoesNotOpen)
{
    const auto fifo = clipFolder().getChildFile ("label-pipe.mp4");
    // A pipe left by an interrupted run would make mkfifo fail.
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto gone = clipFolder().getChildFile ("gone.mp4");
    gone.deleteFile();
    struct Case
    {
        juce::String path, label;
        int colour;
    };
    const Case cases[] = {
        { someFilm().getFullPathName(), "remembered by this sketch", 5 },
        { "", "no video", 5 },
        { gone.getFullPathName(), "missing: " + gone.getFullPathName(), 8 },
        { fifo.getFullPathName(), "not a film file: " + fifo.getFullPathName(), 8 },
        { "/dev/zero", "not a film file: /dev/zero", 8 },
        { clipFolder().getFullPathName(), "not a film file: " + clipFolder().getFullPathName(), 8 },
        { "relative/film.mp4", "not a full path: relative/film.mp4", 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        VideoSessionState s;
        s.videoPath = c.path;
        // The path is handed over in the session state and loadVideo is not called, so the label
        // describes a path that is just remembered. Each open replaces the window of the case
        // before.
        open (s);
        // -1 is none of the expected colours, so a fileLabel that left the colour unset would be
        // noticed.
        int colour = -1;
        EXPECT_EQ (content().fileLabel (colour), c.label);
        EXPECT_EQ (colour, c.colour);
    }
    fifo.deleteFile();
}

// The strip painted into an image: ruler grid lines where the seconds fall.
TEST_F (VideoWindowView, RulerFollowsTheDuration)
{
    open();
    struct Case
    {
        double duration, step;
    };
    for (const auto& c : { Case { 90.0, 10.0 }, Case { 12.0, 1.0 }, Case { 300.0, 30.0 } })
    {
        SCOPED_TRACE (c.duration);
        loadReady (25.0, c.duration);
        content().setSize (1000, 500);
        const auto strip = content().stripArea;
        juce::Image img (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        {
            juce::Graphics g (img);
            // The strip is drawn in the content's coordinates; shifting the origin puts its top
            // left corner at pixel 0, 0 of the image.
            g.setOrigin (-strip.getPosition());
            content().drawTimelineStrip (g, strip);
        }
        // The time scale leaves 6 px free at either end. In a strip 1000 px wide, 10 s of 90 s
        // falls at 6 + 109.8, which xOf floors to pixel 115.
        const float L = strip.getWidth() - 12.0f;
        const int yGrid = 33;  // in the band, below the anchor's triangle and above its label
        // x = 3 lies in the left margin, before second 0, so no grid line can fall there and the
        // pixel gives the plain band colour.
        const auto band = img.getPixelAt (3, yGrid);
        auto xOf = [&] (double s) { return juce::roundToInt (std::floor (6.0 + s / c.duration * L)); };
        for (double s = c.step; s < c.duration; s += c.step)
            EXPECT_NE (img.getPixelAt (xOf (s), yGrid), band) << s;
        // Four and a half steps is midway between two grid lines, so this column has to show the
        // bare band.
        const int between = xOf (c.step * 4.5);
        EXPECT_EQ (img.getPixelAt (between, yGrid), band);
        // No peaks: a flat centre line.
        const int yc = 15 + (strip.getHeight() - 15) / 2;
        EXPECT_NE (img.getPixelAt (between, yc), band);
        EXPECT_EQ (img.getPixelAt (between, yc - 6), band);
    }
}

TEST_F (VideoWindowView, AnchorDragAndMarkerHits)
{
    open();
    loadReady (25.0, 100.0);
    content().setSize (1012, 500);  // strip width 1000: 10 px per second
    const auto strip = content().stripArea;
    // The anchor is still at second 0, drawn at x = 6. Its handle can be grabbed from 9 px away
    // but not from 10.
    EXPECT_TRUE (content().onAnchorHandle ({ 6.0f + 9.0f, strip.getY() + 30.0f }));
    EXPECT_FALSE (content().onAnchorHandle ({ 6.0f + 10.0f, strip.getY() + 30.0f }));
    // Set by hand, as no mouse press comes before the drag in this test.
    content().draggingAnchor = true;
    // 250 px at 10 px per second is 25 s. The next drag, to x = 5000, would be beyond 499 s and is
    // held at the film's end, 100 s.
    content().dragAnchor (6.0f + 250.0f);
    EXPECT_NEAR (window->getSettings().videoAnchorSec, 25.0, 1e-9);
    content().dragAnchor (5000.0f);
    EXPECT_NEAR (window->getSettings().videoAnchorSec, 100.0, 1e-9);
    window->addMarker (50.0, "hit");
    const float mx = content().markerX (50.0);
    // A marker is hit from 7 px away but not from 8. The result is the marker's index, or -1 for
    // none.
    EXPECT_EQ (content().markerNear (mx + 7.0f), 0);
    EXPECT_EQ (content().markerNear (mx + 8.0f), -1);
    rollSeeks.clear();
    content().scrubAt (6.0f + 100.0f);
    ASSERT_EQ (rollSeeks.size(), 1u);
    // The anchor was dragged to 100 s above, so the expected beat is asked of the window instead
    // of being written out.
    EXPECT_NEAR (rollSeeks[0], window->videoTimeToBeat (10.0), 1e-9);
}

TEST_F (VideoWindowView, TraceExportWritesOneFilePerExportAndSaysSoAfterwards)
{
    open();
    loadReady();
    window->exportSyncTrace();
    EXPECT_EQ (messages.strings.getLast(), "Video sync trace is empty - turn it on first (Ctrl+Shift+T)");
    window->setTraceEnabled (true);
    // 20 ticks and the hold after them make the 21 records that both files must report.
    for (int i = 0; i < 20; ++i)
        window->syncTo (i * 0.05, true);
    window->holdVideo();
    window->setTraceEnabled (false);  // the records stay for the export
    messages.clear();
    window->exportSyncTrace();
    const auto first = window->lastTraceFile;
    window->exportSyncTrace();
    const auto second = window->lastTraceFile;
    // The two exports follow each other at once, so the file names must differ even within the
    // same moment.
    EXPECT_NE (first, second);
    // The messages arrive once the files are written, so reading has to wait for both. Their order
    // is left open, hence the contains checks.
    ASSERT_TRUE (pumpUntil ([&] { return messages.size() == 2; }));
    EXPECT_TRUE (messages.contains ("Video sync trace -> " + first.getFullPathName()));
    EXPECT_TRUE (messages.contains ("Video sync trace -> " + second.getFullPathName()));
    EXPECT_TRUE (first.getFileName().startsWith ("video_sync_trace_"));
    EXPECT_TRUE (first.isAChildOf (platform::getApplicationDataFolder()));
    juce::StringArray lines;
    first.readLines (lines);
    EXPECT_EQ (lines[0], "# Tonquill video sync trace - diagnostic only (F-107); times are monotonic seconds");
    EXPECT_EQ (lines[1], "# records 21 of 8192");
    EXPECT_EQ (lines[6], "# policy driftTolFrames 2.50 driftTolMin 0.060 driftCooldown 1.00 scrubMinGap 0.060 discontinuitySlack 0.200");
    EXPECT_EQ (lines[7], "# app Tonquill test");
    EXPECT_TRUE (lines[12].startsWith ("tick_entry,beat_read,sync_call,state"));
    // Twelve heading lines and the column names come before the first record, at index 13. A
    // trailing line break can leave one empty line at the end, which is not counted.
    EXPECT_EQ (lines.size() - 13 - (lines[lines.size() - 1].isEmpty() ? 1 : 0), 21);
    EXPECT_TRUE (lines[13 + 20].contains (",4,0,"));  // the hold record
    second.readLines (lines);
    // The second file has the same 21 records, so the first export took nothing away.
    EXPECT_EQ (lines[1], "# records 21 of 8192");
}

} // namespace
} // namespace tq::videotest
