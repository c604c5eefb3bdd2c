/*
 * Tests the XY, chord and groove figures on two levels. The first tests call the free functions
 * with literal samples, pitches, beats and times, and compare the numbers that come back. The
 * later ones drive a whole view: data goes in through capture rings or callbacks, a tick moves the
 * state on, a paint draws it, and mouse events then aim at the rectangles left in v.hits. So the
 * order is feed, tick, paint, then click. Time comes from arguments or a stepped clock, which
 * keeps fades and spins independent of how fast the tests run.
 */
#include "pianoroll/visualizer/Oscilloscope.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/header/HeaderTestSupport.h"
#include "processor/block/ProcessorBlockState.h"
#include "SineRing.h"
#include "VisualizerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace tq
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

// Every vertex of a path.
std::vector<juce::Point<float>> vertices (const juce::Path& path)
{
    // Only move and line elements are collected, and for both of them x1, y1 is the point reached.
    // Curve segments would be dropped without notice, so this suits paths built from straight
    // lines.
    std::vector<juce::Point<float>> out;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            out.push_back ({ it.x1, it.y1 });
    return out;
}

// ---- XY -------------------------------------------------------------------------------------------

TEST (XYView, SilenceGivesTheFloorGainAndLevel)
{
    ScopeCaptureRing left, right;
    std::vector<float> quiet (4096, 0.0f);
    left.push (quiet.data(), 4096);
    right.push (quiet.data(), 4096);
    ScopeSnapshot s;
    s.take (left, &right);
    juce::Path path;
    // The peak of silence is 0, so the gain stops at its ceiling instead of dividing by zero: 1 /
    // 0.0001 = 10000.
    const float gain = buildXYFigure (s, 48000.0, 0.0f, path);
    EXPECT_FLOAT_EQ (gain, 10000.0f);
    // The text shows the level that the gain makes up for, so its sign is reversed: 20 log10 (1 /
    // 10000) = -80, and a gain of 2 reads -6.0. A gain of 0 has no logarithm and gets the floor
    // text.
    EXPECT_EQ (xyLevelText (gain), "-80.0 dB");
    EXPECT_EQ (vertices (path).size(), 1u) << "a still point: every later sample is closer than 0.01";
    EXPECT_EQ (xyLevelText (0.0f), "-80.0 dB");
    EXPECT_EQ (xyLevelText (2.0f), "-6.0 dB");
}

TEST (XYView, TheOffsetReadsChannelOneEarlier)
{
    // The delay is 48000 * 0.010 = 480 samples. The length is 30 ms at either rate: 48000 * 0.03 =
    // 1440 and 44100 * 0.03 = 1323.
    EXPECT_EQ (xySpan (48000.0, 10.0f).delay, 480);
    EXPECT_EQ (xySpan (48000.0, 10.0f).length, 1440);
    EXPECT_EQ (xySpan (44100.0, 0.0f).length, 1323);

    // An impulse on channel 1 480 samples before one on channel 2: only a 10 ms offset makes
    // them meet at the figure's corner (x = +1, y = -1 once normalised).
    for (const auto& [offset, meets] : { std::pair { 10.0f, true }, std::pair { 0.0f, false } })
    {
        ScopeCaptureRing left, right;
        std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
        // The impulses lie 700 and 1180 samples before the end, both inside the 1440 sample
        // window. The peak is therefore 1 with either offset, and only the pairing of the two
        // channels changes.
        r[4096 - 700] = 1.0f;
        l[4096 - 700 - 480] = 1.0f;
        left.push (l.data(), 4096);
        right.push (r.data(), 4096);
        ScopeSnapshot s;
        s.take (left, &right);
        juce::Path path;
        EXPECT_FLOAT_EQ (buildXYFigure (s, 48000.0, offset, path), 1.0f);
        // Without the offset the impulses give two separate points, (1, 0) and (0, -1), and
        // neither is the corner. Channel 2 is drawn upwards, hence the negative y.
        bool corner = false;
        for (const auto& p : vertices (path))
            corner = corner || (std::abs (p.x - 1.0f) < 1.0e-6f && std::abs (p.y + 1.0f) < 1.0e-6f);
        EXPECT_EQ (corner, meets) << offset;
    }
}

TEST (XYView, TrailFramesAndSliders)
{
    // Without persistence just the current frame counts. The number climbs steeply near the top of
    // the range, because each frame then keeps nearly the whole of the last one.
    EXPECT_EQ (xyTrailFrames (0.0f), 1);
    EXPECT_EQ (xyTrailFrames (0.98f), 551);
    EXPECT_EQ (xyTrailFrames (0.5f), 18);

    XYSettings x;
    struct Case { int index; float u; const char* text; float fraction; };
    // Positions map linearly onto each slider's range: 0.25 of 10 ms is 2.5 ms, 0.5 of 98 % is 49
    // %. Positions outside 0 to 1 are clamped, so 1.5 gives the full glow of 4 and -1 gives offset
    // 0.
    for (const auto& c : { Case { 0, 0.25f, "Offset 2.5ms", 0.25f }, Case { 1, 0.5f, "Persist 49.0%", 0.5f }, Case { 2, 1.5f, "Glow 4.0", 1.0f },
                           Case { 0, -1.0f, "Offset 0.0ms", 0.0f } })
    {
        x.set (c.index, c.u);
        EXPECT_EQ (x.text (c.index), c.text);
        EXPECT_NEAR (x.fraction (c.index), c.fraction, 1.0e-5f);
    }
}

// ---- Chord ----------------------------------------------------------------------------------------

TEST (ChordView, IntervalTexts)
{
    struct Case { std::vector<double> pitches; const char* text; };
    // The cents are the distance from the pure ratio. Four semitones are 400 cents and 5:4 is
    // 386.3, hence +13.7; a fifth is 700 against 702.0, hence -2.0. An exact octave shows no
    // cents, and half a semitone matches no ratio, so it is given in semitones.
    const Case cases[] = {
        { { 60.0, 64.0 }, "5:4  +13.7c" },
        { { 60.0, 67.0 }, "3:2  -2.0c" },
        { { 60.0, 60.5 }, "0.50st" },
        { { 60.0, 72.0 }, "2:1" },
        { { 60.0, 64.0, 67.0, 72.0, 76.0 }, "5:4  +13.7c   3:2  -2.0c   2:1" },  // the 2nd to 4th only
        { { 60.0 }, "Drag to orbit" },
        { {}, "Drag to orbit" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chordIntervalText (c.pitches), c.text);
}

TEST (ChordView, TidyPitchesAreSortedDistinctAndShort)
{
    // 60.00001 counts as a repeat of 60, which leaves ten distinct pitches, and the list is cut to
    // eight. The exact comparison with 60.0 below shows that the pitch itself survives, not a mean
    // of the two.
    const auto t = tidyChordPitches ({ 67.0, 60.0, 64.0, 60.00001, 72, 74, 76, 77, 79, 81, 83 });
    ASSERT_EQ (t.size(), 8u);
    EXPECT_EQ (t.front(), 60.0);
    EXPECT_EQ (t[1], 64.0);
    EXPECT_TRUE (std::is_sorted (t.begin(), t.end()));
}

TEST (ChordView, FigureAxesFollowTheChord)
{
    ChordFigure f;
    buildChordFigure ({}, 0.0f, 0.0f, 0.0, f);
    EXPECT_TRUE (f.points.empty());

    // Turns a point index into root periods. The figure spans 8 periods in 1400 steps, so it has
    // 1401 points with both ends included, and index 100 lies at 0.571 periods.
    const auto u = [] (int v) { return 8.0 * v / 1400.0; };
    // One pitch: all axes at the root's rate, Z a quarter period ahead; a closed loop.
    buildChordFigure ({ 60.0 }, 0.0f, 0.0f, 0.0, f);
    ASSERT_EQ (f.points.size(), 1401u);
    EXPECT_NEAR (f.points.front().x, f.points.back().x, 1.0e-4);
    EXPECT_NEAR (f.points.front().y, f.points.back().y, 1.0e-4);
    EXPECT_NEAR (f.points.front().z, f.points.back().z, 1.0e-4);
    EXPECT_NEAR (f.points[100].z, std::cos (2.0 * kPi * u (100)), 1.0e-5);

    // Two pitches: the interval on Y only.
    const double fifth = std::pow (2.0, 7.0 / 12.0);
    buildChordFigure ({ 60.0, 67.0 }, 0.0f, 0.0f, 0.0, f);
    EXPECT_NEAR (f.points[100].x, std::sin (2.0 * kPi * u (100)), 1.0e-5);
    // Y carries a fixed phase lead of 0.4 rad as soon as it has a pitch of its own.
    EXPECT_NEAR (f.points[100].y, std::sin (2.0 * kPi * fifth * u (100) + 0.4), 1.0e-5);
    EXPECT_NEAR (f.points[100].z, std::cos (2.0 * kPi * u (100)), 1.0e-5);

    // Four pitches: Y from the middle one (index N / 2), Z from the top, no quarter shift.
    buildChordFigure ({ 60.0, 64.0, 67.0, 72.0 }, 0.0f, 0.0f, 0.0, f);
    // With N = 4 the middle index is 2, which is pitch 67, the same fifth as above. The top pitch
    // 72 is an octave up, so Z runs at twice the root rate, as a sine.
    EXPECT_NEAR (f.points[100].y, std::sin (2.0 * kPi * fifth * u (100) + 0.4), 1.0e-5);
    EXPECT_NEAR (f.points[100].z, std::sin (2.0 * kPi * 2.0 * u (100)), 1.0e-5);
    // Each axis alone stays within 1, but the radius combines them and can go beyond it.
    EXPECT_GT (f.maxRadius, 1.0f);

    // A quarter turn of yaw puts Z on the horizontal axis.
    buildChordFigure ({ 60.0 }, static_cast<float> (kPi / 2), 0.0f, 0.0, f);
    EXPECT_NEAR (f.points[100].x, std::cos (2.0 * kPi * u (100)), 1.0e-5);
    // The clock drifts the figure by 6 root periods a second.
    ChordFigure later;
    // 1000 / 6 ms at 6 periods a second is one whole period, which brings the single pitch figure
    // back onto itself.
    buildChordFigure ({ 60.0 }, 0.0f, 0.0f, 1000.0 / 6.0, later);
    buildChordFigure ({ 60.0 }, 0.0f, 0.0f, 0.0, f);
    EXPECT_NEAR (later.points[10].x, f.points[10].x, 1.0e-4);
}

TEST (ChordView, SpinSliderAndOrbitPitch)
{
    int division = 2;
    float speed = 0.004f;
    EXPECT_EQ (spinValueText (false, division, speed), "1.0x");
    // A position this close to the left end gives a speed of exactly 0, so that Off can be reached
    // without hitting the very edge.
    applySpinPosition (0.02f, false, division, speed);
    EXPECT_EQ (speed, 0.0f);
    EXPECT_EQ (spinValueText (false, division, speed), "Off");
    // The free slider is not linear: half the travel gives 0.01, a quarter of the top speed 0.04.
    // The text is relative to 0.004, so 0.01 reads 2.5x.
    applySpinPosition (0.5f, false, division, speed);
    EXPECT_FLOAT_EQ (speed, 0.01f);
    EXPECT_EQ (spinValueText (false, division, speed), "2.5x");
    EXPECT_FLOAT_EQ (spinSliderFraction (false, division, 0.04f), 1.0f);

    // synced: the slider fills in fifths, one per division
    for (const auto& [u, d, name] : { std::tuple { 0.1f, 0, "4 bars" }, std::tuple { 0.5f, 2, "1 bar" }, std::tuple { 1.0f, 4, "1 beat" } })
    {
        applySpinPosition (u, true, division, speed);
        EXPECT_EQ (division, d);
        EXPECT_EQ (spinValueText (true, division, speed), name);
        EXPECT_FLOAT_EQ (spinSliderFraction (true, division, speed), (d + 1) / 5.0f);
    }

    const float half = static_cast<float> (kPi / 2);
    // The drag is written as the pixels needed to reach a given angle at 0.008 rad a pixel. 1.55
    // is near enough to the pole to snap to pi / 2, 1.4 is not, and a huge drag stops at the
    // opposite pole.
    EXPECT_EQ (orbitPitchAfterDrag (0.35f, (1.55f - 0.35f) / 0.008f), half);
    EXPECT_EQ (orbitPitchAfterDrag (0.0f, -1000.0f), -half);
    EXPECT_NEAR (orbitPitchAfterDrag (0.35f, (1.4f - 0.35f) / 0.008f), 1.4f, 1.0e-5f);
}

TEST (ChordView, SyncedPhaseFollowsTheTransport)
{
    SyncedSpin spin;
    SpinTransport t;
    t.playing = true;
    t.position = 2.0;
    EXPECT_NEAR (spin.phase (t, 2, 1000.0), kPi, 1.0e-9) << "1 bar in 4/4: half a turn at beat 2";
    t.position = 2.25;
    // Only the part within the division counts: 2.25 beats are 0.25 into the current beat, a
    // quarter turn.
    EXPECT_NEAR (spin.phase (t, 4, 1016.0), 0.5 * kPi, 1.0e-9) << "1 beat: a quarter turn";
    t.numerator = 6;
    t.denominator = 8;
    t.position = 1.5;
    // The position is in quarter notes, so the bar length has to be converted: 6 * 4 / 8 = 3, and
    // 1.5 of 3 is half a turn.
    EXPECT_NEAR (spin.phase (t, 2, 1032.0), kPi, 1.0e-9) << "a 6/8 bar is 3 quarter notes";
    t.numerator = t.denominator = 4;

    // a preview plays: its beat
    t.playing = false;
    t.previewPlaying = true;
    t.previewBeat = 1.0;
    // Beat 1 of 4 is a quarter turn. This call also leaves 1.0 as the beat from which the stopped
    // transport goes on below.
    EXPECT_NEAR (spin.phase (t, 2, 1048.0), 0.5 * kPi, 1.0e-9);

    // stopped: keeps turning at the tempo, steps of at most 250 ms
    t.previewPlaying = false;
    t.bpm = 120.0;
    // 100 ms at 120 bpm are 0.2 beats, so the beat goes from 1.0 to 1.2.
    EXPECT_NEAR (spin.phase (t, 2, 1148.0), (1.2 / 4.0) * 2.0 * kPi, 1.0e-9);
    // Ten seconds have passed, but only 250 ms of them count: 0.5 beats, from 1.2 to 1.7. The
    // figure does not leap after a long pause between ticks.
    EXPECT_NEAR (spin.phase (t, 2, 11148.0), (1.7 / 4.0) * 2.0 * kPi, 1.0e-9);
    EXPECT_NEAR (spin.syncBeat, 1.7, 1.0e-9);
    // a fresh clock (no time stamp yet) does not jump
    spin.syncLastMs = 0.0;
    EXPECT_NEAR (spin.phase (t, 2, 20000.0), (1.7 / 4.0) * 2.0 * kPi, 1.0e-9);
}

// ---- Groove ---------------------------------------------------------------------------------------

struct GrooveFeed
{
    // Plays the part of the piano roll for the groove code: a test sets the playhead and the notes
    // by hand, and the two callbacks answer from them.
    double beat = 0.0;
    std::vector<GrooveHit> notes;
    // Both callbacks capture this, so copies of them still read this object's beat and notes. A
    // copied feed would answer for the one it was copied from.
    std::function<double()> playhead = [this] { return beat; };
    // The start is left out and the end included, so two polls that meet at a beat report a note
    // there once, not twice.
    GrooveHitsBetween between = [this] (double from, double to)
    {
        std::vector<GrooveHit> out;
        for (const auto& n : notes)
            if (n.startBeat > from && n.startBeat <= to)
                out.push_back (n);
        return out;
    };
    static GrooveHit note (double start, double length, float velocity = 1.0f)
    {
        // The first value is the place within the beat, which sets the dot's angle: a start of
        // 4.25 gives 0.25.
        return { static_cast<float> (start - std::floor (start)), velocity, start, start + length };
    }
};

TEST (GrooveView, DotsSitOnTheBeatClock)
{
    GrooveFeed feed;
    // Hits come back in the order of this list and not by start, so dots[1] is the one at 4.5 and
    // dots[2] the one at 4.25.
    feed.notes = { GrooveFeed::note (4.0, 0.1), GrooveFeed::note (4.5, 0.1, 0.0f), GrooveFeed::note (4.25, 0.1) };
    GrooveState st;
    feed.beat = 4.0;
    EXPECT_TRUE (tickGroove (st, feed.playhead, feed.between, false, 1.2f, 1000.0)) << "the first poll looks 0.02 beats back";
    // The second poll covers (4.0, 4.6]. It adds the two later notes, and the one at 4.0 is not
    // counted again.
    feed.beat = 4.6;
    tickGroove (st, feed.playhead, feed.between, false, 1.2f, 1016.0);
    ASSERT_EQ (st.dots.size(), 3u);
    // the downbeat at the bottom (screen y grows down), the "and" at the top, a sixteenth to the right
    EXPECT_NEAR (st.dots[0].x, 0.0f, 1.0e-6f);
    // With p as the part of the beat, the position is (sin 2 pi p, cos 2 pi p): 0 gives (0, 1),
    // 0.5 gives (0, -1) and 0.25 gives (1, 0).
    EXPECT_NEAR (st.dots[0].y, 1.0f, 1.0e-6f);
    EXPECT_NEAR (st.dots[1].y, -1.0f, 1.0e-6f);
    EXPECT_NEAR (st.dots[2].x, 1.0f, 1.0e-6f);
    EXPECT_FALSE (st.dots[0].held);
    // loud notes on the outer ring, silent ones at 0.22 R
    EXPECT_FLOAT_EQ (grooveDotRadius (st.dots[0], 100.0f), 100.0f);
    EXPECT_FLOAT_EQ (grooveDotRadius (st.dots[1], 100.0f), 22.0f);

    // a loop back to 4.0 re-arms the poll just before it, so the note at 4.0 comes again
    feed.beat = 4.0;
    tickGroove (st, feed.playhead, feed.between, false, 1.2f, 1032.0);
    EXPECT_EQ (st.dots.size(), 4u);
    EXPECT_EQ (st.dots.back().startBeat, 4.0);

    // without the roll's links no dot appears, and the old ones still fade
    feed.beat = 5.0;
    tickGroove (st, {}, feed.between, false, 1.2f, 1048.0);
    EXPECT_EQ (st.dots.size(), 4u);
    // The newest dot dates from 1032 ms and lasts 1200 ms, so at 3000 ms nothing is left to draw
    // and the tick returns false.
    EXPECT_FALSE (tickGroove (st, {}, {}, false, 1.2f, 3000.0));
}

TEST (GrooveView, SustainedDotsTravelAndAreReleased)
{
    GrooveFeed feed;
    feed.notes = { GrooveFeed::note (4.0, 2.0) };
    GrooveState st;
    double now = 1000.0;
    const auto step = [&] (double beat)
    {
        feed.beat = beat;
        now += 16.0;
        // Each step is one 16 ms tick, whatever the beat does. Repeating a beat is how the test
        // lets the playhead stand still while time runs on.
        tickGroove (st, feed.playhead, feed.between, true, 1.2f, now);
    };
    step (4.0);
    ASSERT_EQ (st.dots.size(), 1u);
    EXPECT_TRUE (st.dots[0].held);
    step (4.25);
    EXPECT_NEAR (st.dots[0].x, 1.0f, 1.0e-6f) << "one turn per beat";
    EXPECT_NEAR (grooveArcSpan (st.dots[0]), kPi / 2, 1.0e-5);
    step (5.05);
    // The note has sounded for 1.05 beats. Only the 0.05 past the full turn remains in the arc:
    // 0.05 * 2 pi = 0.1 pi.
    EXPECT_NEAR (grooveArcSpan (st.dots[0]), 0.1 * kPi, 1.0e-4) << "the arc starts again after a full beat";
    // A held dot does not age, so its life stays at 1 even five seconds on.
    EXPECT_EQ (grooveDotLife (st.dots[0], now + 5000.0, 1.2f), 1.0f);

    // the playhead stops at 5.5: released on the first tick more than 250 ms after it last moved
    step (5.5);
    const double stoppedAt = now;
    // The time limit ends the loop if the dot is never let go. The release is due on the sixteenth
    // tick, 256 ms after the stop, since fifteen ticks make only 240.
    while (st.dots[0].held && now < stoppedAt + 1000.0)
        step (5.5);
    EXPECT_FALSE (st.dots[0].held);
    EXPECT_GT (now - stoppedAt, 250.0);
    EXPECT_LE (now - stoppedAt, 250.0 + 16.0);
    EXPECT_EQ (st.dots[0].timeMs, now) << "the fade starts at the release";

    // the note's end releases it too, and SUSTAIN off at once
    st = {};
    feed.notes = { GrooveFeed::note (8.0, 0.5), GrooveFeed::note (8.1, 4.0) };
    step (8.0);
    step (8.2);
    ASSERT_EQ (st.dots.size(), 2u);
    step (8.6);
    EXPECT_FALSE (st.dots[0].held);
    EXPECT_TRUE (st.dots[1].held);
    releaseHeldDots (st, 5.0);
    EXPECT_FALSE (st.dots[1].held);
    EXPECT_EQ (st.dots[1].timeMs, 5.0);
}

TEST (GrooveView, FadeAndTheCap)
{
    GrooveFeed feed;
    feed.notes = { GrooveFeed::note (1.0, 0.1) };
    GrooveState st;
    feed.beat = 1.0;
    tickGroove (st, feed.playhead, feed.between, false, 0.15f, 0.0);
    ASSERT_EQ (st.dots.size(), 1u);
    // The dot was born at 0 ms, so 75 of its 150 ms are half its life.
    EXPECT_NEAR (grooveDotLife (st.dots[0], 75.0, 0.15f), 0.5f, 1.0e-6f);
    int ticks = 0;
    // The beat stays at 1.0, so no new dots come in while the old one fades. Tick 9 is at 144 ms,
    // still within the 150, and tick 10 at 160 ms is past it.
    while (! st.dots.empty() && ticks < 100)
        tickGroove (st, feed.playhead, feed.between, false, 0.15f, 16.0 * ++ticks);
    EXPECT_EQ (ticks, 10) << "gone on the first tick more than 150 ms later";

    feed.notes.clear();
    for (int i = 0; i < 200; ++i)
        feed.notes.push_back (GrooveFeed::note (10.0 + i * 0.01, 0.005));
    st = {};
    // The poll at 9.0 only sets the starting point. The next one covers (9, 12] and brings 200
    // hits in a single tick, more than the cap allows. The oldest 40 go, so the first one left is
    // 10 + 40 * 0.01 = 10.4.
    feed.beat = 9.0;
    tickGroove (st, feed.playhead, feed.between, false, 4.0f, 0.0);
    feed.beat = 12.0;
    tickGroove (st, feed.playhead, feed.between, false, 4.0f, 16.0);
    ASSERT_EQ (st.dots.size(), 160u);
    EXPECT_NEAR (st.dots.front().startBeat, 10.4, 1.0e-9) << "the newest 160 stay, oldest first";
    EXPECT_NEAR (st.dots.back().startBeat, 11.99, 1.0e-9);

    // The slider starts at x = 10 and is 86 wide. x = 0 is clamped to the shortest fade, and x =
    // 53 is halfway: 0.15 + 0.5 * 3.85 = 2.075 seconds.
    EXPECT_FLOAT_EQ (fadeSecondsAt (0.0f, 10.0f, 86.0f), 0.15f);
    EXPECT_FLOAT_EQ (fadeSecondsAt (96.0f, 10.0f, 86.0f), 4.0f);
    EXPECT_NEAR (fadeSecondsAt (53.0f, 10.0f, 86.0f), 2.075f, 1.0e-5f);
}

// ---- the views in the window ----------------------------------------------------------------------

class VisualizerViews : public test::VisualizerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the settings below have the last word. The
        // view is pointed at this fixture's feeds and clock, which lets a test change what it sees
        // without further calls.
        VisualizerFixture::SetUp();
        v.feeds = feeds.get();
        v.clock = &clock;
        clock.pointerOver = false;
        v.sampleRate = 48000.0;
    }

    // The pointer counts as over the view only while it paints, and later ticks see it as away.
    // Tests that use the hover controls call this with true before they read those rectangles from
    // v.hits.
    juce::Image paint (bool hovered = false)
    {
        clock.pointerOver = hovered;
        auto image = VisualizerFixture::paint();
        clock.pointerOver = false;
        return image;
    }

    void tick()
    {
        // The clock moves before the view ticks, so the tick sees 16 ms gone by. Tests that need a
        // tick without elapsed time call v.tick() directly.
        clock.advance (16.0);
        v.tick();
    }

    std::unique_ptr<MeterFeeds> feeds = std::make_unique<MeterFeeds>();
    SteppedRollClock clock;
};

TEST_F (VisualizerViews, EveryViewIsOfferedAndASwitchKeepsItsSettings)
{
    for (const auto& item : v.getViewMenuItems())
        EXPECT_TRUE (item.enabled) << item.text;
    // Both values are set before the tour through the views and compared after it, so a switch
    // that resets a view's settings is noticed.
    v.xySettings.persist = 0.5f;
    v.spinSpeed = 0.01f;
    for (const auto& [id, mode, name] : { std::tuple { 2, Oscilloscope::xy, "XY" }, std::tuple { 4, Oscilloscope::groove, "Groove" },
                                          std::tuple { 5, Oscilloscope::chord, "Chord" }, std::tuple { 1, Oscilloscope::wave, "Wave" } })
    {
        v.handleViewMenuResult (id);
        EXPECT_EQ (v.viewMode, mode);
        EXPECT_TRUE (findRollMenuItem (v.getViewMenuItems(), id)->ticked);
        EXPECT_EQ (Oscilloscope::getViewModeName (mode), name);
        paint (true);
    }
    EXPECT_EQ (v.xySettings.persist, 0.5f);
    EXPECT_EQ (v.spinSpeed, 0.01f);
}

TEST_F (VisualizerViews, XYDrawsTheLissajousAndRepaintsWhileTheTrailFades)
{
    v.handleViewMenuResult (2);
    // channel 2 a cosine, channel 1 a sine of the same pitch: a circle of normalised radius 1
    long long a = 0, b = 0;
    // A 200 Hz sine has 240 samples a period at 48000, so the 1440 sample window holds six whole
    // turns and the circle closes. The peak of 0.25 needs a gain of 4, which reads as -12.0 dB.
    test::pushSines (feeds->scopeRingLeft, a, 4096, { 200.0 }, 48000.0, 0.25f);
    std::vector<float> cosine (4096);
    for (int i = 0; i < 4096; ++i)
        cosine[static_cast<size_t> (i)] = 0.25f * static_cast<float> (std::cos (2.0 * kPi * 200.0 * i / 48000.0));
    feeds->scopeRingRight.push (cosine.data(), 4096);
    juce::ignoreUnused (b);
    tick();
    EXPECT_NEAR (v.xyGain, 4.0f, 0.01f);
    EXPECT_EQ (v.getLevelText(), "-12.0 dB");
    EXPECT_EQ (v.getStatusText(), "XY Lissajous");

    const auto image = paint();
    const auto area = v.hits.viewArea;
    // The pixel radius of a normalised 1: the figure takes 0.42 of the view's shorter side.
    const float k = 0.42f * std::min (area.getWidth(), area.getHeight());
    const juce::Colour background (0xFF060E18);
    // the brightest pixel within a pixel of a point
    const auto at = [&] (float dx, float dy)
    {
        int best = 0;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                best = std::max (best, test::colourDistance (image.getPixelAt (juce::roundToInt (area.getCentreX() + dx) + ox,
                                                                               juce::roundToInt (area.getCentreY() + dy) + oy),
                                                             background));
        return best;
    };
    EXPECT_GT (at (k, 0.0f), 120) << "on the circle";
    EXPECT_GT (at (0.0f, -k), 120);
    // This point is 0.71 k from the centre, well inside the circle, so a filled or smeared figure
    // would fail here.
    EXPECT_LT (at (k * 0.5f, k * 0.5f), 40) << "inside it, only the faint guides";

    // silence after the trail: repainting goes on for the trail's frames, then once more, then stops
    v.xySettings.persist = 0.5f;
    // Enough silence to push the sines out of the figure's window, so that from here on only the
    // fading trail can ask for repaints.
    std::vector<float> quiet (16384, 0.0f);
    feeds->scopeRingLeft.push (quiet.data(), 16384);
    feeds->scopeRingRight.push (quiet.data(), 16384);
    int lastChangedTick = 0;
    for (int t = 1; t <= 40; ++t)
    {
        const int before = v.getRepaintRequests();
        feeds->scopeRingLeft.push (quiet.data(), 800);
        feeds->scopeRingRight.push (quiet.data(), 800);
        tick();
        if (v.getRepaintRequests() > before)
            lastChangedTick = t;
    }
    // The trail lasts 18 frames at 0.5, so the last request comes on tick 19. The loop runs to 40
    // so that a request after that would show up.
    EXPECT_EQ (lastChangedTick, xyTrailFrames (0.5f) + 1);
}

TEST_F (VisualizerViews, WaveDrawsItsTraceWhole)
{
    // Silence: the trace lies on the centre line at full strength, whatever the chrome drew
    // last, with and without the hover strip and at one and two device pixels a pixel.
    v.handleViewMenuResult (1);
    std::vector<float> quiet (8192, 0.0f);
    feeds->scopeRingLeft.push (quiet.data(), 8192);
    feeds->scopeRingRight.push (quiet.data(), 8192);
    tick();
    const juce::Colour background (0xFF060E18);
    for (const float pixelScale : { 1.0f, 2.0f })
        for (const bool hovered : { false, true })
        {
            clock.pointerOver = hovered;
            juce::Image image (juce::Image::ARGB, juce::roundToInt (v.getWidth() * pixelScale),
                               juce::roundToInt (v.getHeight() * pixelScale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (pixelScale));
                v.paint (g);
            }
            clock.pointerOver = false;
            const auto area = v.hits.viewArea;
            // The sample column is 30 device pixels in from the left edge. The rows around the
            // centre are searched because the line may land a few pixels off after scaling.
            const int x = juce::roundToInt (area.getX() * pixelScale + 30.0f);
            const int cy = juce::roundToInt (area.getCentreY() * pixelScale);
            int best = 0;
            for (int y = cy - 3; y <= cy + 3; ++y)
                best = std::max (best, test::colourDistance (image.getPixelAt (x, y), background));
            EXPECT_GT (best, 120) << "scale " << pixelScale << (hovered ? ", hovered" : "");
            // the view's corners are the view's background, not the window's
            EXPECT_LT (test::colourDistance (image.getPixelAt (juce::roundToInt (area.getX() * pixelScale) + 1,
                                                               juce::roundToInt (area.getY() * pixelScale) + 1),
                                             background),
                       12);
        }
}

TEST_F (VisualizerViews, XYSlidersFollowTheDrag)
{
    v.handleViewMenuResult (2);
    paint (true);
    const auto glow = v.hits.xySliders[2];
    ASSERT_FALSE (glow.isEmpty());
    // A quarter of the width is a quarter of the full glow of 4, so 1.0.
    v.mouseDown (test::mouseAt (v, { glow.getX() + glow.getWidth() * 0.25f, glow.getCentreY() }));
    EXPECT_NEAR (v.xySettings.glow, 1.0f, 0.02f);
    // the drag stays with the slider even outside it
    v.mouseDrag (test::mouseAt (v, { glow.getRight() + 50.0f, glow.getY() - 40.0f }));
    EXPECT_FLOAT_EQ (v.xySettings.glow, 4.0f);
    EXPECT_EQ (v.xySettings.offsetMs, 0.0f);
    EXPECT_EQ (v.getPosition(), juce::Point<int> (100, 100));
    v.mouseUp (test::mouseAt (v, glow.getCentre()));
    EXPECT_EQ (v.activeXYSlider, -1);
}

TEST_F (VisualizerViews, ChordTickSpinsDrawsAndReportsTheIntervals)
{
    v.handleViewMenuResult (5);
    tick();
    EXPECT_TRUE (v.chordFigure.points.empty());
    paint();
    // The pitches are given out of order on purpose: currentChord must start with 60 all the same.
    std::vector<double> chord = { 64.0, 60.0 };
    v.chordPitches = [&] { return chord; };
    const float yaw = v.orbitYaw;
    tick();
    EXPECT_EQ (v.chordFigure.points.size(), 1401u);
    EXPECT_NEAR (v.orbitYaw, yaw + 0.004f, 1.0e-6f);
    EXPECT_EQ (v.currentChord.front(), 60.0);
    EXPECT_EQ (v.getStatusText(), juce::String::fromUTF8 ("5:4  +13.7c  \xc2\xb7  from MIDI"));

    // the figure is drawn around the centre of the view
    const auto image = paint();
    const auto area = v.hits.viewArea.toNearestInt();
    // Every second pixel in both directions is looked at, so 100 lit samples stand for about 400
    // lit pixels.
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            lit += test::colourDistance (image.getPixelAt (x, y), juce::Colour (0xFF060E18)) > 80 ? 1 : 0;
    EXPECT_GT (lit, 100);
}

TEST_F (VisualizerViews, SyncTakesOverTheYawWithoutAJump)
{
    v.handleViewMenuResult (5);
    std::vector<double> chord = { 60.0 };
    v.chordPitches = [&] { return chord; };
    SpinTransport transport;
    transport.bpm = 120.0;
    v.spinTransport = [&] { return transport; };
    v.orbitYaw = 1.0f;
    paint (true);
    ASSERT_FALSE (v.hits.syncButton.isEmpty());
    v.mouseDown (test::mouseAt (v, v.hits.syncButton.getCentre()));
    ASSERT_TRUE (v.spinSync);
    v.mouseUp (test::mouseAt (v, v.hits.syncButton.getCentre()));
    // Turning sync on must take the present yaw as its starting point. If the yaw were set to the
    // transport's phase outright, the figure would jump away from 1.0 here.
    v.tick();  // no time passed
    EXPECT_NEAR (v.orbitYaw, 1.0f, 1.0e-5f);
    clock.advance (100.0);  // 0.2 beats at 120 bpm: 1/20 of a 1-bar turn
    v.tick();
    EXPECT_NEAR (v.orbitYaw, 1.0f + 0.05f * 2.0f * static_cast<float> (kPi), 1.0e-4f);

    // the SPIN slider picks the division while synced
    paint (true);
    const auto spin = v.hits.spinSlider;
    // Near the right end lies the fifth division, index 4. A drag beyond the left end is clamped
    // to index 0.
    v.mouseDown (test::mouseAt (v, { spin.getRight() - 1.0f, spin.getCentreY() }));
    EXPECT_EQ (v.spinDivision, 4);
    v.mouseDrag (test::mouseAt (v, { spin.getX() - 30.0f, spin.getCentreY() }));
    EXPECT_EQ (v.spinDivision, 0);
    v.mouseUp (test::mouseAt (v, spin.getCentre()));
}

TEST_F (VisualizerViews, OrbitDragHoldsTheYawAndADoubleClickResets)
{
    v.handleViewMenuResult (5);
    std::vector<double> chord = { 60.0, 67.0 };
    v.chordPitches = [&] { return chord; };
    paint();
    const auto from = v.hits.viewArea.getCentre();
    v.mouseDown (test::mouseAt (v, from));
    // At 0.008 rad a pixel, 50 pixels give a yaw of 0.4, and 150 pixels take the pitch from 0.35
    // to 1.55, where it snaps.
    v.mouseDrag (test::mouseAt (v, from + juce::Point<float> (50.0f, 150.0f)));
    EXPECT_NEAR (v.orbitYaw, 0.4f, 1.0e-5f);
    EXPECT_EQ (v.orbitPitch, static_cast<float> (kPi / 2)) << "1.55 rad snaps to the pole";
    tick();
    EXPECT_NEAR (v.orbitYaw, 0.4f, 1.0e-5f) << "no spin while dragging";
    EXPECT_EQ (v.getPosition(), juce::Point<int> (100, 100));
    v.mouseUp (test::mouseAt (v, from));
    // With the button up the spin goes on from the dragged yaw, by 0.004 on this tick.
    tick();
    EXPECT_NEAR (v.orbitYaw, 0.404f, 1.0e-5f);
    v.mouseDoubleClick (test::mouseAt (v, from, test::kLeft, 2));
    EXPECT_EQ (v.orbitPitch, 0.35f);
    EXPECT_EQ (v.orbitYaw, 0.0f);
}

TEST_F (VisualizerViews, GrooveControlsAndTheHiddenWindowForgetsThePoll)
{
    v.handleViewMenuResult (4);
    GrooveFeed feed;
    feed.notes = { GrooveFeed::note (2.0, 4.0) };
    v.playheadBeat = feed.playhead;
    v.grooveHitsBetween = feed.between;
    paint (true);
    ASSERT_FALSE (v.hits.sustainToggle.isEmpty());
    v.mouseDown (test::mouseAt (v, v.hits.sustainToggle.getCentre()));
    EXPECT_TRUE (v.sustain);
    // The first poll looks just behind the playhead, so the note at 2.0 is found. It lasts until
    // 6.0, so it is held when SUSTAIN is switched off below.
    feed.beat = 2.0;
    tick();
    ASSERT_EQ (v.grooveState.dots.size(), 1u);
    EXPECT_TRUE (v.grooveState.dots[0].held);
    EXPECT_EQ (v.getStatusText(), "down / up / sync");
    paint (true);
    v.mouseDown (test::mouseAt (v, v.hits.sustainToggle.getCentre()));
    EXPECT_FALSE (v.sustain);
    EXPECT_FALSE (v.grooveState.dots[0].held) << "SUSTAIN off lets go at once";

    const auto fade = v.hits.fadeSlider;
    // Both ends are tried from outside the slider. The press 4 pixels left of it still takes hold,
    // and the drag stays with it 30 pixels below.
    v.mouseDown (test::mouseAt (v, { fade.getX() - 4.0f, fade.getCentreY() }));
    EXPECT_FLOAT_EQ (v.fadeSeconds, 0.15f);
    v.mouseDrag (test::mouseAt (v, { fade.getRight() + 20.0f, fade.getCentreY() + 30.0f }));
    EXPECT_FLOAT_EQ (v.fadeSeconds, 4.0f);
    v.mouseUp (test::mouseAt (v, fade.getCentre()));

    // A tick while hidden sets the last polled beat back to -1. Otherwise the first poll after
    // showing the window again would gather the notes of the whole hidden time at once.
    clock.showing = false;
    tick();
    EXPECT_EQ (v.grooveState.lastPolledBeat, -1.0);
}

} // namespace
} // namespace tq
