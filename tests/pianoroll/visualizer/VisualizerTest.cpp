/*
 * Checks the Visualizer in two halves. The WaveWindow tests push sines or silence into a capture
 * ring, snapshot it and let choose() pick the stretch to draw, so the expected positions are
 * sample counts that can be worked out by hand; the helpers for decay, colour and fading are
 * called directly. The VisualizerShell tests drive an Oscilloscope without a processor through
 * mouse events and menu results. A test that clicks on a hit area calls paint() first, and again
 * when the layout has changed, because the areas are read from the last painting.
 */
#include "pianoroll/visualizer/Oscilloscope.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/header/HeaderTestSupport.h"
#include "SineRing.h"
#include "VisualizerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// Relies on the defaults of pushSines, 44100 Hz and amplitude 0.5, from which the periods and
// levels expected below are worked out. Passing the same counter to successive calls keeps the
// sine continuous.
void pushSine (ScopeCaptureRing& ring, long long& written, int n, double f)
{
    test::pushSines (ring, written, n, { f });
}

TEST (WaveWindow, FreeAndUnlockedWindows)
{
    ScopeCaptureRing ring;
    long long written = 0;
    pushSine (ring, written, 10000, 220.0);
    ScopeSnapshot s;
    s.take (ring, nullptr);
    WaveWindow w;

    WaveInputs in;
    in.lock = WaveLock::free;
    w.choose (s, in);
    // The free window is simply the newest 4096 samples, so after 10000 pushed samples it starts
    // at 5904.
    EXPECT_EQ (w.windowLength, 4096.0f);
    EXPECT_EQ (w.windowStart, static_cast<float> (10000 - 4096));

    in.lock = WaveLock::follow;
    in.frequency = 18.0;  // no lock below 20 Hz: the newest 8192 samples
    w.choose (s, in);
    EXPECT_EQ (w.windowLength, 8192.0f);
    EXPECT_EQ (w.windowStart, static_cast<float> (10000 - 8192));
    EXPECT_EQ (w.lastTriggerPos, -1);

    // 44100 / 5000 is 8.82, cut to 8; three periods would be only 24 samples, so the length is
    // raised to 64.
    in.frequency = 5000.0;  // P = 8: the window's lower clamp
    w.choose (s, in);
    EXPECT_EQ (w.windowLength, 64.0f);
}

TEST (WaveWindow, TheTriggerHoldsThePhase)
{
    ScopeCaptureRing ring;
    long long written = 0;
    ScopeSnapshot s;
    WaveWindow w;
    WaveInputs in;
    in.frequency = 220.0;
    const double period = 44100.0 / 220.0;
    std::vector<double> phases;
    for (int t = 0; t < 12; ++t)
    {
        // 705 samples are about 3.52 periods, so each push ends at a different phase. A window
        // that just showed the newest samples would jump from frame to frame.
        pushSine (ring, written, 705, 220.0);
        s.take (ring, nullptr);
        w.choose (s, in);
        EXPECT_EQ (w.windowLength, static_cast<float> (3 * 200));
        // The start's distance behind the write index, taken from the absolute position, gives its
        // place in the whole stream. That place modulo the period is the phase, comparable between
        // frames wherever the ring's index stands. The first three frames are left out.
        if (t >= 3)
            phases.push_back (std::fmod (s.absolutePosition - (s.copiedWriteIndex - static_cast<double> (w.windowStart)), period));
    }
    ASSERT_FALSE (phases.empty());
    // Adding one and a half periods and taking half a period off again folds the difference into
    // plus or minus half a period, so phases on either side of the wrap count as close: 0.1
    // against 200.3 gives about 0.25, not -200.2.
    for (double p : phases)
        EXPECT_NEAR (std::fmod (p - phases.front() + period * 1.5, period) - period * 0.5, 0.0, 0.6);
    // the start sits on the rising crossing of the filtered signal (a fixed lag behind the raw one)
    const float v = s.at (static_cast<std::int64_t> (w.windowStart));
    // A one-pole low-pass at 1.5 times the frequency lags by atan (1 / 1.5), about 33.7 degrees.
    // When the filtered signal crosses zero, the raw sine has already risen to 0.5 * 0.555, about
    // 0.277. The tolerance of 0.03 is worth a little over two samples at that slope.
    EXPECT_NEAR (v, 0.5 * std::sin (std::atan (1.0 / 1.5)), 0.03);
}

TEST (WaveWindow, SnapFollowsTheBarLineWhilePlaying)
{
    ScopeCaptureRing ring;
    long long written = 0;
    pushSine (ring, written, 16384, 110.0);
    ScopeSnapshot s;
    s.take (ring, nullptr);
    WaveWindow w;
    WaveInputs in;
    in.lock = WaveLock::snap;
    in.snapDivision = 4;  // one bar = 4 beats = 88200 samples at 120 bpm
    in.bpm = 120.0;
    in.transportPlaying = true;

    // the last block started 100 samples after a bar line, 300 samples ago
    in.blockStartIndex = ScopeCaptureRing::wrap (s.copiedWriteIndex - 300);
    // A beat is 22050 samples at 120 bpm, so the block began 100 samples past beat 4, which is a
    // bar line. With the 300 samples since then, the line lies 400 samples back.
    in.blockStartBeat = 4.0 + 100.0 / 22050.0;
    w.choose (s, in);
    EXPECT_EQ (w.windowLength, 8192.0f);
    EXPECT_EQ (w.snapMarker, 400);

    // 9000 samples past the line: the marker has gone
    in.blockStartIndex = ScopeCaptureRing::wrap (s.copiedWriteIndex - 300);
    in.blockStartBeat = 4.0 + 8700.0 / 22050.0;
    w.choose (s, in);
    EXPECT_EQ (w.snapMarker, -1);

    in.transportPlaying = false;
    w.choose (s, in);
    EXPECT_EQ (w.snapMarker, -1);
    EXPECT_EQ (w.windowStart, static_cast<float> (ScopeCaptureRing::wrap (s.copiedWriteIndex - 8192)));
}

TEST (WaveWindow, FollowDecayAndTraceColours)
{
    // Without a new frequency the old one shrinks by 4 percent a step: 100 becomes 96. 15.5 would
    // become 14.88, which is cut to 0 so that the decay ends. A new frequency is taken over at
    // once, with no glide.
    EXPECT_FLOAT_EQ (nextFollowFrequency (100.0f, 0.0f), 96.0f);
    EXPECT_FLOAT_EQ (nextFollowFrequency (15.5f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (nextFollowFrequency (50.0f, 220.0f), 220.0f);
    const juce::Colour accent (0xFF4ADE80), custom (0xFF123456);
    // The red for a high level replaces the accent only when the third argument allows it, and a
    // custom colour wins over both.
    EXPECT_EQ (waveTraceColour (false, custom, true, 0.6f, accent), juce::Colour (0xFFEF4444));
    EXPECT_EQ (waveTraceColour (false, custom, true, 0.0f, accent), accent);
    EXPECT_EQ (waveTraceColour (true, custom, true, 0.6f, accent), custom);
    EXPECT_EQ (waveTraceColour (false, custom, false, 0.6f, accent), accent);
}

TEST (WaveWindow, ThePersistenceFadeMatchesAFillWithTheColour)
{
    // Every byte value under a few backgrounds and alphas, faded by hand and by the renderer.
    juce::Image byHand (juce::Image::RGB, 256, 3, false), byFill (juce::Image::RGB, 256, 3, false);
    // The alphas include 0x01 and 0xfe, next to the two ends of the range, where a different
    // rounding from the renderer's would show up.
    for (const auto colour : { juce::Colour (0x730b0f1a), juce::Colour (0x01ffffff), juce::Colour (0xfe204080),
                               juce::Colour (0x80ff0000) })
    {
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 3; ++y)
            {
                const auto v = static_cast<juce::uint8> (x);
                // Red rises and green falls through all 256 values. Blue does too in scrambled
                // order, since 7 is odd, and each row shifts it by one.
                const auto c = juce::Colour (v, static_cast<juce::uint8> (255 - x), static_cast<juce::uint8> ((x * 7 + y) & 255));
                byHand.setPixelAt (x, y, c);
                byFill.setPixelAt (x, y, c);
            }
        fadeOpaqueImage (byHand, colour);
        {
            // The inner scope ends the Graphics before the pixels are read, so that its drawing is
            // finished. The comparison is exact, with no tolerance.
            juce::Graphics g (byFill);
            g.setColour (colour);
            g.fillAll();
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ (byHand.getPixelAt (x, y).getARGB(), byFill.getPixelAt (x, y).getARGB())
                    << colour.toString() << " at " << x << ", " << y;
    }
}

TEST (WaveWindow, SilentFramesCountFromTheNewestSamples)
{
    ScopeCaptureRing ring;
    ScopeSnapshot s;
    std::vector<float> quiet (4096, 0.0f);
    for (int t = 0; t < 3; ++t)
    {
        ring.push (quiet.data(), 4096);
        s.take (ring, nullptr);
    }
    EXPECT_EQ (s.silentFrames, 3);
    long long written = 0;
    // 100 samples are about one period of 440 Hz. They are enough to reset the count although the
    // samples before them are still silent.
    pushSine (ring, written, 100, 440.0);
    s.take (ring, nullptr);
    EXPECT_EQ (s.silentFrames, 0);
}

// ---- the window shell ---------------------------------------------------------------------------

using VisualizerShell = test::VisualizerFixture;

TEST_F (VisualizerShell, StaysReachableInsideItsParent)
{
    using R = juce::Rectangle<int>;
    // With the background shown, 80 pixels of width stay inside at the left and right, the top
    // edge never rises above the parent, and 32 pixels remain at the bottom. Hidden, the margin is
    // 40 on all four sides.
    EXPECT_EQ (v.constrainToParent ({ -1000, -500, 420, 220 }), R (80 - 420, 0, 420, 220));
    EXPECT_EQ (v.constrainToParent ({ 5000, 5000, 420, 220 }), R (1000 - 80, 600 - 32, 420, 220));
    v.handleContextMenuResult (2);  // hide the background
    ASSERT_TRUE (v.controlsHidden);
    EXPECT_EQ (v.constrainToParent ({ -1000, -500, 420, 220 }), R (40 - 420, 40 - 220, 420, 220)) << "hidden: may go up past the top";
    EXPECT_EQ (v.constrainToParent ({ 5000, 5000, 420, 220 }), R (1000 - 40, 600 - 40, 420, 220));
}

TEST_F (VisualizerShell, ResizesFromTheGripAndNeverBelowItsMinimum)
{
    paint();
    const auto grip = v.hits.grip.getCentre();
    const auto down = test::mouseAt (v, grip);
    v.mouseDown (down);
    const auto screenDown = down.getScreenPosition();
    // Offsets count from the press on the grip, not from the previous drag, so the second drag
    // below starts again from 420 x 220.
    const auto at = [&] (juce::Point<float> screenOffset)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), grip + screenOffset, test::kLeft, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &v, &v, juce::Time::getCurrentTime(), grip, juce::Time::getCurrentTime(), 1, true);
    };
    juce::ignoreUnused (screenDown);
    v.mouseDrag (at ({ 60.0f, 40.0f }));
    EXPECT_EQ (v.getWidth(), 480);
    EXPECT_EQ (v.getHeight(), 260);
    v.mouseDrag (at ({ -900.0f, -900.0f }));
    EXPECT_EQ (v.getWidth(), 200);
    EXPECT_EQ (v.getHeight(), 120);
    // Shrinking far past the minimum must not push the top left corner along.
    EXPECT_EQ (v.getPosition(), juce::Point<int> (100, 100));
}

TEST_F (VisualizerShell, MenusAndTheLockedWindow)
{
    int closes = 0;
    v.onClose = [&] { ++closes; };
    const auto items = v.getContextMenuItems();
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, "Lock");
    EXPECT_EQ (items[1].text, "Hide Controls");
    EXPECT_TRUE (items[2].isSeparator());
    EXPECT_EQ (items[3].text, "Close");

    const auto view = v.getViewMenuItems();
    EXPECT_TRUE (findRollMenuItem (view, 1)->ticked);
    v.handleViewMenuResult (2);
    EXPECT_EQ (v.viewMode, Oscilloscope::xy);
    v.handleViewMenuResult (0);
    // 0 is the result of a menu closed without a choice, so it must never stand for an item.
    EXPECT_EQ (v.viewMode, Oscilloscope::xy) << "a dismissed menu changes nothing";
    v.handleViewMenuResult (1);

    v.handleContextMenuResult (1);
    EXPECT_TRUE (v.locked);
    EXPECT_EQ (v.getContextMenuItems()[0].text, "Unlock");
    const auto centre = v.getLocalBounds().toFloat().getCentre();
    v.mouseDown (test::mouseAt (v, centre));
    v.mouseDrag (test::mouseAt (v, centre + juce::Point<float> (5.0f, 0.0f), test::kLeft, 1, centre));
    v.mouseUp (test::mouseAt (v, centre));
    EXPECT_EQ (parent.presses, 1);
    EXPECT_EQ (parent.drags, 1);
    EXPECT_EQ (parent.releases, 1);
    EXPECT_EQ (v.getPosition(), juce::Point<int> (100, 100)) << "a locked window does not move";

    // the right click still opens the window's own menu
    RollMenuItems shown;
    std::function<void (int)> answer;
    v.menuPresenter = [&] (const RollMenuItems& i, std::function<void (int)> a) { shown = i; answer = std::move (a); };
    v.mouseDown (test::mouseAt (v, centre, test::kRight));
    EXPECT_EQ (parent.presses, 1);
    ASSERT_EQ (shown.size(), 4u);
    // The separator takes no id, so Close is 3 although it is the fourth entry.
    answer (3);
    EXPECT_EQ (closes, 1);
}

TEST_F (VisualizerShell, HeaderButtonsPillsAndMoves)
{
    paint();
    int closes = 0;
    v.onClose = [&] { ++closes; };
    v.mouseDown (test::mouseAt (v, v.hits.closeButton.getCentre()));
    EXPECT_EQ (closes, 1);

    v.mouseDown (test::mouseAt (v, v.hits.swatch.getCentre()));
    EXPECT_TRUE (v.pickerOpen);
    paint();
    ASSERT_FALSE (v.hits.pickerSquare.isEmpty());
    const auto sq = v.hits.pickerSquare;
    // Half a pixel inside the top right corner, where saturation and brightness both reach their
    // maximum; the tolerance allows for that half pixel.
    v.mouseDown (test::mouseAt (v, { sq.getRight() - 0.5f, sq.getY() + 0.5f }));
    EXPECT_TRUE (v.hasCustomColour);
    EXPECT_NEAR (v.pickerSaturation, 1.0f, 0.02f);
    EXPECT_NEAR (v.pickerBrightness, 1.0f, 0.02f);
    v.mouseUp (test::mouseAt (v, sq.getCentre()));
    // Reset drops the custom colour and also closes the picker, so the next painting lays out the
    // window without it.
    v.mouseDown (test::mouseAt (v, v.hits.pickerReset.getCentre()));
    EXPECT_FALSE (v.hasCustomColour);
    EXPECT_FALSE (v.pickerOpen);

    // the lock pills live in the hover strip: drawn only while the pointer is over the window
    paint();
    EXPECT_TRUE (v.hits.lockPills[0].isEmpty());

    v.mouseDown (test::mouseAt (v, v.hits.backgroundToggle.getCentre()));
    EXPECT_TRUE (v.controlsHidden);
    EXPECT_FALSE (v.isOpaque());

    // With the controls hidden, a drag that starts in the middle of the window moves it by the
    // pointer's offset: 100 + 30 and 100 + 20.
    const auto from = juce::Point<float> (200.0f, 150.0f);
    v.mouseDown (test::mouseAt (v, from));
    v.mouseDrag (test::mouseAt (v, from + juce::Point<float> (30.0f, 20.0f), test::kLeft, 1, from));
    EXPECT_EQ (v.getPosition(), juce::Point<int> (130, 120));
}

TEST_F (VisualizerShell, StatusTexts)
{
    v.lockMode = WaveLock::follow;
    EXPECT_EQ (v.getStatusText(), "---");
    v.followFrequency = 110.0f;
    EXPECT_EQ (v.getStatusText(), "110.0 Hz (root)");
    v.followHighest = true;
    EXPECT_EQ (v.getStatusText(), "110.0 Hz (top)");
    v.lockMode = WaveLock::midi;
    EXPECT_EQ (v.getStatusText(), "No note");
    v.learning = true;
    EXPECT_EQ (v.getStatusText(), "Click a note...");
    // A tracked frequency replaces the prompt even though the test leaves learning as it set it.
    v.setTrackedFrequency (220.0f);
    EXPECT_EQ (v.getStatusText(), "220.0 Hz (MIDI)");
    v.setTrackedNoteId (4);
    // Once a note id is tracked, the live frequency is shown instead of the 220 Hz set before.
    v.liveFrequency = 221.5f;
    EXPECT_EQ (v.getStatusText(), "221.5 Hz (locked)");
    v.lockMode = WaveLock::snap;
    v.snapDivision = 4;
    EXPECT_EQ (v.getStatusText(), "Snap: 1 bar");
    v.lockMode = WaveLock::free;
    EXPECT_EQ (v.getStatusText(), "Free");
    EXPECT_EQ (v.getLevelText(), "-80.0 dB");
}

TEST_F (VisualizerShell, AnIdleWindowPaintsOnceMore)
{
    v.requestRepaint (true);
    // Counted after a first active request, so the three idle ones that follow may add only one.
    // The last active request must count again, which shows that idling does not block later
    // painting.
    const int start = v.getRepaintRequests();
    v.requestRepaint (false);
    v.requestRepaint (false);
    v.requestRepaint (false);
    EXPECT_EQ (v.getRepaintRequests(), start + 1);
    v.requestRepaint (true);
    EXPECT_EQ (v.getRepaintRequests(), start + 2);
}

} // namespace
} // namespace tq
