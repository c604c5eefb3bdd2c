// Route order and spacing texts, print densities by tempo, the route mappers and printing into
// controller lanes.

#include "voice/engine/VoiceRoutePrint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

TEST (VoiceRouteOrder, ParsesSkippingBadAndRepeatedEntries)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };
    // In the first case the second 3 is a repeat, and 12 and -1 lie outside the routes 0 to 10,
    // which leaves 3 and 0. The order of first appearance is kept, not sorted.
    const Case cases[] = {
        { "3,3,12,-1,0", { 3, 0 } },
        { "", {} },
        { "10,9,8", { 10, 9, 8 } },
        { "x, 2 ,,5", { 0, 2, 5 } },  // a non-number converts to 0
        { "0,1,2,3,4,5,6,7,8,9,10,0", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseVoiceRouteOrder (c.text), c.expected) << c.text;

    EXPECT_EQ (joinVoiceRouteOrder ({ 3, 0, 7 }), "3,0,7");
    EXPECT_EQ (joinVoiceRouteOrder ({}), "");
}

TEST (VoiceRouteOrder, SpacingTextRoundTripsAndKeepsMissingEntries)
{
    VoiceRouteSpacing s {};
    s[1] = 30;
    EXPECT_EQ (joinVoiceRouteSpacing (s), "0,30,0,0,0,0,0,0,0,0,0");

    VoiceRouteSpacing read {};
    // Filled with 7 so that an entry the text does not mention can be told from one it sets.
    read.fill (7);
    readVoiceRouteSpacing ("15,999,-3", read);  // no clamping
    EXPECT_EQ (read[0], 15);
    EXPECT_EQ (read[1], 999);
    EXPECT_EQ (read[2], -3);
    EXPECT_EQ (read[3], 7);

    // Empty text changes nothing, not even entry 0.
    readVoiceRouteSpacing ("", read);
    EXPECT_EQ (read[0], 15);

    readVoiceRouteSpacing ("1,2,3,4,5,6,7,8,9,10,11,12,13", read);  // only eleven entries
    EXPECT_EQ (read[10], 11);
}

TEST (VoiceRouteNames, LaneNamesFollowTheRouteIndex)
{
    const char* expected[] = { "Voice LOUD", "Voice OPEN", "Voice JAW", "Voice TONGUE", "Voice NOISE", "Voice PITCH",
                               "Voice GROWL", "Voice RESO", "Voice BEND", "Voice CLIP", "Voice PUNCH" };
    for (int r = 0; r < kNumVoiceRoutes; ++r)
        EXPECT_EQ (voiceRouteLaneName (r), expected[r]);
    // An index past the end is clamped to the last route, here and in getVoiceRouteCc() below,
    // where 30 reads as route 10.
    EXPECT_EQ (voiceRouteLaneName (14), "Voice PUNCH");

    VoiceTracker tracker;
    tracker.punchTarget = 21;
    EXPECT_EQ (getVoiceRouteCc (tracker, 10), 21);
    EXPECT_EQ (getVoiceRouteCc (tracker, 30), 21);
}

// ---- densities -----------------------------------------------------------------------------------

TEST (VoiceTiming, DefaultDensityByTempoAndSpacing)
{
    struct Case
    {
        double bpm;
        int spacing;
        int expected;
    };
    // The density is the beat length in milliseconds divided by the spacing, cut to a whole number
    // and limited to 4 to 512. The tempo is first limited to 20 to 400 BPM, and zero or less
    // counts as 120: for -5 BPM at 15 ms, 500 / 15 = 33.3 gives 33.
    const Case cases[] = {
        { 120.0, 30, 16 },   // 500 / 30 = 16.7
        { 120.0, 4, 125 },
        { 10.0, 30, 100 },   // as 20 BPM: 3000 / 30
        { 0.0, 30, 16 },     // as 120
        { -5.0, 15, 33 },
        { 1000.0, 30, 5 },   // as 400: 150 / 30
        { 400.0, 60, 4 },    // 2.5 clamps to 4
        { 20.0, 2, 512 },    // 1500 clamps to 512
        { 120.0, 0, 500 },   // spacing read as at least 1
    };
    VoiceTracker tracker;
    for (const auto& c : cases)
    {
        VoiceRouteSpacings lists;
        lists.exprSpacingMs = c.spacing;
        EXPECT_EQ (computeVoiceTimingWindows (c.bpm, lists, tracker).defaultPerBeat, c.expected)
            << c.bpm << " BPM, " << c.spacing << " ms";
    }
}

TEST (VoiceTiming, RouteDestinationsPickThePressureSlideAndPanDensities)
{
    VoiceTracker tracker;  // loud -> pressure (-1), mouth -> 74
    VoiceRouteSpacings lists;
    lists.exprSpacingMs = 30;
    lists.routeSpacingMs[kRouteLoud] = 15;
    lists.routeSpacingMs[kRouteMouth] = 8;

    // A beat is 500 ms: 500 / 15 gives 33 for pressure and 500 / 8 = 62.5 gives 62 for slide. No
    // route goes to controller 10, so pan gets 0.
    auto w = computeVoiceTimingWindows (120.0, lists, tracker);
    EXPECT_EQ (w.pressurePerBeat, 33);
    EXPECT_EQ (w.slidePerBeat, 62);
    EXPECT_EQ (w.panPerBeat, 0);
    // 30 ms of spacing gives 60 ms of smoothing. The last checks of this test show its limits, 5
    // ms at the bottom and 100 ms at the top.
    EXPECT_DOUBLE_EQ (w.smoothingSeconds, 0.06);

    // A switched-off later route to 74 still decides the slide density; one to 10 the pan's.
    tracker.growlRouteOn = false;
    tracker.growlTarget = 74;
    lists.routeSpacingMs[kRouteGrowl] = 4;
    tracker.clipTarget = 10;
    lists.routeSpacingMs[kRouteClip] = 30;
    w = computeVoiceTimingWindows (120.0, lists, tracker);
    // Growl comes after mouth in route order and also targets 74, so its 4 ms replaces mouth's 8:
    // 500 / 4 = 125.
    EXPECT_EQ (w.slidePerBeat, 125);
    EXPECT_EQ (w.panPerBeat, 16);

    // A later pressure route with no spacing of its own leaves the density to the default.
    tracker.punchTarget = -1;
    w = computeVoiceTimingWindows (120.0, lists, tracker);
    // A density of 0 stands for "use the default". Punch is the later route to -1 and has no
    // spacing, so it overrides the 33 that loud set.
    EXPECT_EQ (w.pressurePerBeat, 0);

    VoicePrintSettings print;
    applyVoiceTimingWindows (w, print);
    EXPECT_EQ (print.voicePrintPointsPerBeat, 16);
    // The lane order is pressure, slide, pan; the default density is stored apart from them.
    EXPECT_EQ (print.voiceLanePointsPerBeat[0], 0);
    EXPECT_EQ (print.voiceLanePointsPerBeat[1], 125);
    EXPECT_EQ (print.voiceLanePointsPerBeat[2], 16);

    lists.exprSpacingMs = 1;
    EXPECT_DOUBLE_EQ (computeVoiceTimingWindows (120.0, lists, tracker).smoothingSeconds, 0.005);
    lists.exprSpacingMs = 60;
    EXPECT_DOUBLE_EQ (computeVoiceTimingWindows (120.0, lists, tracker).smoothingSeconds, 0.1);
}

// ---- mappers -------------------------------------------------------------------------------------

TrackPoint pitched (double beat, float pitch)
{
    // A voiced point unless the pitch is too low to count. Features not set here keep their
    // defaults, and tests overwrite the one they study.
    TrackPoint p;
    p.beat = beat;
    p.pitch = pitch;
    p.clarity = 0.9f;
    p.rms = 0.1f;
    p.peak = 0.2f;
    return p;
}

TEST (VoiceRouteMapper, PitchMapsIntoTheRangeAndHoldsWhileUnvoiced)
{
    VoiceTracker tracker;
    tracker.pitchRangeLow = 48.0f;
    tracker.pitchRangeHigh = 72.0f;
    // A mapper carries state from one point to the next, so points must be fed in time order. It
    // also reads the tracker at each call, which is why changing octaveShift below affects a
    // mapper that already exists.
    auto m = makeRouteMapper (tracker, kRoutePitch, 120.0);
    EXPECT_FLOAT_EQ (m (pitched (0.0, 0.0f)), 0.5f);  // before the first pitched frame
    // (60 - 48) / 24 = 0.5, and 84 on the next line lies above the range and is clamped to 1.
    EXPECT_FLOAT_EQ (m (pitched (0.1, 60.0f)), 0.5f);
    EXPECT_FLOAT_EQ (m (pitched (0.2, 84.0f)), 1.0f);
    // A pitch of 15 counts as unvoiced; mapped as a note it would have given 0.
    EXPECT_FLOAT_EQ (m (pitched (0.3, 15.0f)), 1.0f);  // held
    tracker.octaveShift = -1;  // transposition counts: 66 - 12 = 54
    EXPECT_FLOAT_EQ (m (pitched (0.4, 66.0f)), 0.25f);
}

TEST (VoiceRouteMapper, BendMeasuresFromTheNearestNote)
{
    VoiceTracker tracker;
    tracker.bendSpan = 2.0f;
    auto m = makeRouteMapper (tracker, kRouteBend, 120.0);
    // The centre is 0.5 and the span reaches each way: 0.25 / (2 * 2) = 0.0625 above it.
    EXPECT_FLOAT_EQ (m (pitched (0.0, 60.25f)), 0.5625f);
    EXPECT_FLOAT_EQ (m (pitched (0.1, 60.0f)), 0.5f);
    // Measured from 61, the pitch is half a semitone flat: 0.5 - 0.5 / 4.
    EXPECT_FLOAT_EQ (m (pitched (0.2, 60.5f)), 0.375f);  // halfway rounds up to 61
    EXPECT_FLOAT_EQ (m (pitched (0.3, 0.0f)), 0.375f);   // held while unvoiced
    tracker.bendSpan = 0.0f;  // at least a quarter semitone
    // With the span raised to 0.25, 0.125 / (2 * 0.25) adds 0.25 to the centre.
    EXPECT_FLOAT_EQ (m (pitched (0.4, 60.125f)), 0.75f);
}

TEST (VoiceRouteMapper, PunchDecaysWithItsTimeConstantAndCapsGaps)
{
    VoiceTracker tracker;
    // 120 BPM: a beat is 500 ms.
    const auto decayAfter = [&] (float decay, double ms)
    {
        // The setting runs from a 20 ms time constant at 0 to 400 ms at 1, so 100 ms at the top
        // setting leaves exp(-100 / 400).
        tracker.punchSmooth = decay;
        // A fresh mapper for each measurement, so no hit carries over from the one before.
        auto m = makeRouteMapper (tracker, kRoutePunch, 120.0);
        TrackPoint hit = pitched (1.0, 60.0f);
        hit.punch = 1.0f;
        m (hit);
        return m (pitched (1.0 + ms / 500.0, 60.0f));
    };
    EXPECT_NEAR (decayAfter (0.0f, 20.0), std::exp (-1.0f), 1e-5);
    EXPECT_NEAR (decayAfter (1.0f, 100.0), std::exp (-0.25f), 1e-5);
    // 200 / 400 gives the 0.5 in the exponent; uncapped, 1000 ms would leave exp(-2.5).
    EXPECT_NEAR (decayAfter (1.0f, 1000.0), std::exp (-0.5f), 1e-5);  // gap counts as 200 ms

    // The first frame has no previous time and does not decay.
    auto m = makeRouteMapper (tracker, kRoutePunch, 120.0);
    // Unvoiced on purpose: the punch value passes without a pitch.
    TrackPoint first = pitched (5.0, 0.0f);
    first.punch = 0.7f;
    EXPECT_FLOAT_EQ (m (first), 0.7f);
}

TEST (VoiceRouteMapper, EachRouteReadsItsOwnFeature)
{
    VoiceTracker tracker;
    TrackPoint f = pitched (0.0, 60.0f);
    f.brightness = 0.3f;
    // Above 1 so that the expected 1.0 shows the clamp.
    f.growl = 1.7f;
    f.clip = 0.4f;
    f.reso = 0.65f;
    f.noise = 0.5f;
    f.clarity = 0.2f;
    f.rms = 1.0f;  // 0 dB: full loudness above any floor
    f.peak = 1.0f;
    struct Case
    {
        int route;
        float expected;
    };
    const Case cases[] = {
        { kRouteLoud, 1.0f }, { kRouteMouth, 0.3f }, { kRouteGrowl, 1.0f }, { kRouteClip, 0.4f },
        { kRouteReso, 0.65f }, { kRouteNoise, 0.5f },  // clarity below 0.55: full noise weight
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (makeRouteMapper (tracker, c.route, 120.0) (f), c.expected) << c.route;

    // Reso holds its last measured value; a negative reading keeps 0.5 at first.
    TrackPoint unmeasured = f;
    unmeasured.reso = -1.0f;
    // A new mapper has no earlier reading to hold, so it answers with its starting value.
    EXPECT_FLOAT_EQ (makeRouteMapper (tracker, kRouteReso, 120.0) (unmeasured), 0.5f);

    // Noise inverted; a shaped curve shapes the output.
    tracker.noiseInvert = true;
    EXPECT_FLOAT_EQ (makeRouteMapper (tracker, kRouteNoise, 120.0) (f), 0.5f);
    // 0.5 inverts onto itself, so this second value is what shows the inversion.
    f.noise = 0.2f;
    EXPECT_FLOAT_EQ (makeRouteMapper (tracker, kRouteNoise, 120.0) (f), 0.8f);
    // A straight curve from 0 to 0.5 halves its input, turning the clip value 0.4 into 0.2.
    const float half[2] = { 0.0f, 0.5f };
    writeCurveTable33 (tracker.routeCurves[kRouteClip], half, 2);
    EXPECT_FLOAT_EQ (makeRouteMapper (tracker, kRouteClip, 120.0) (f), 0.2f);
}

TEST (VoiceRouteMapper, JawAndTongueHoldTheirCoordinatesAndSnapToVowels)
{
    VoiceTracker tracker;
    // Snapping off, so the raw coordinates come through unchanged.
    tracker.vowelTune = 0.0f;
    auto jaw = makeRouteMapper (tracker, kRouteJaw, 120.0);
    auto tongue = makeRouteMapper (tracker, kRouteTongue, 120.0);
    TrackPoint f = pitched (0.0, 60.0f);
    f.jaw = 0.3f;
    f.tongue = 0.8f;
    EXPECT_FLOAT_EQ (jaw (f), 0.3f);
    EXPECT_FLOAT_EQ (tongue (f), 0.8f);
    f.jaw = -1.0f;  // not measured: the held value stays
    f.tongue = -1.0f;
    EXPECT_FLOAT_EQ (jaw (f), 0.3f);
    EXPECT_FLOAT_EQ (tongue (f), 0.8f);

    // With the snap on, a point near a vowel centre moves towards it.
    tracker.vowelTune = 1.0f;
    // Off the vowel centre in jaw only, so the snap has one direction to pull: down.
    f.jaw = tracker.vowelCentreF1[2].load() + 0.05f;
    f.tongue = tracker.vowelCentreF2[2].load();
    float j = f.jaw, t = f.tongue;
    // snapToVowel() changes both coordinates in place and gives the reference value. The check
    // that j fell comes first, since otherwise a snap that did nothing would also match the
    // mapper.
    tracker.snapToVowel (j, t);
    EXPECT_LT (j, f.jaw);
    EXPECT_FLOAT_EQ (makeRouteMapper (tracker, kRouteJaw, 120.0) (f), j);
}

TEST (VoiceRouteMapper, DestinationLookupTakesTheFirstSwitchedOnRoute)
{
    VoiceTracker tracker;
    // Three routes point at -1: loud is off, while bend and clip are on. A lookup that ignored the
    // switches would answer with loudness, and one that preferred clip would give 0.9.
    tracker.pressureEnabled = false;  // loud -> -1, off
    tracker.clipRouteOn = true;
    tracker.clipTarget = -1;
    tracker.bendRouteOn = true;
    tracker.bendTarget = -1;
    TrackPoint f = pitched (0.0, 60.25f);
    f.clip = 0.9f;
    auto m = makeVoiceRouteMapper (tracker, -1, 120.0);
    ASSERT_TRUE (m);
    EXPECT_FLOAT_EQ (m (f), 0.5625f);  // bend (8) comes before clip (9)
    // No route targets controller 10, so the returned function is empty; it has to be tested
    // before it is called.
    EXPECT_FALSE (makeVoiceRouteMapper (tracker, 10, 120.0));
}

// ---- decimation and printing --------------------------------------------------------------------

std::vector<TrackPoint> ramp (int n, double first, double last, float from, float to)
{
    std::vector<TrackPoint> frames;
    for (int i = 0; i < n; ++i)
    {
        // A single frame gets 0, which avoids dividing by n - 1 = 0.
        const double u = n > 1 ? static_cast<double> (i) / (n - 1) : 0.0;
        TrackPoint p = pitched (first + (last - first) * u, 60.0f);
        p.clip = from + (to - from) * static_cast<float> (u);
        frames.push_back (p);
    }
    return frames;
}

TrackPointMapper clipOf()
{
    // Reads the raw clip value, so these tests exercise the thinning alone, without route curves
    // or held state.
    return [] (const TrackPoint& p) { return p.clip; };
}

TEST (VoiceRoutePrinting, AFlatSignalKeepsItsFirstLastHeldAndFinalPoints)
{
    auto frames = ramp (100, 0.0, 1.0, 0.5f, 0.5f);
    for (size_t i = 80; i < frames.size(); ++i)
        frames[i].clip = 0.9f;  // one change late in the take
    // 1000 points per beat exceeds the 100 frames, so the step is 1 and only the change test
    // removes points.
    const auto points = decimateVoiceRoute (frames, clipOf(), 1000);
    ASSERT_EQ (points.size(), 5u);
    EXPECT_DOUBLE_EQ (points[0].t, frames[0].beat);
    // Without this point a lane drawn from frame 0 to frame 80 would show a slow ramp instead of a
    // jump.
    EXPECT_DOUBLE_EQ (points[1].t, frames[79].beat);  // the last held point before the change
    EXPECT_DOUBLE_EQ (points[2].t, frames[80].beat);
    EXPECT_DOUBLE_EQ (points[3].t, frames[99].beat);  // pending at the end
    // The final point is added regardless, so the last time appears twice.
    EXPECT_DOUBLE_EQ (points[4].t, frames[99].beat);  // the final point
    EXPECT_DOUBLE_EQ (points[4].v, 0.9f);

    // A single frame spans no time and gives no points.
    EXPECT_TRUE (decimateVoiceRoute ({ frames[0] }, clipOf(), 16).empty());
}

TEST (VoiceRoutePrinting, StepAndCapLimitThePoints)
{
    // 1000 frames over 2 beats at 16 points per beat: step 31.
    const auto frames = ramp (1000, 0.0, 2.0, 0.0f, 1.0f);
    // 2 beats at 16 make 32 points wanted, and 1000 / 32 is cut to 31.
    const auto points = decimateVoiceRoute (frames, clipOf(), 16);
    ASSERT_EQ (points.size(), 34u);  // frames 0, 31, ... 992 and the final point
    EXPECT_DOUBLE_EQ (points[1].t, frames[31].beat);

    // A steep signal over many frames: 4000 kept, then the final point.
    std::vector<TrackPoint> saw;
    for (int i = 0; i < 9000; ++i)
    {
        TrackPoint p = pitched (i * 0.001, 60.0f);
        // Neighbouring frames differ by the full range, so the change test drops nothing. At 512
        // per beat the step is also 1, which leaves the cap as the only limit.
        p.clip = (i % 2) ? 1.0f : 0.0f;
        saw.push_back (p);
    }
    const auto capped = decimateVoiceRoute (saw, clipOf(), 512);
    ASSERT_EQ (capped.size(), 4001u);
    EXPECT_DOUBLE_EQ (capped[0].t, saw[0].beat);
    // Index 3999 is already the last frame: the cap spreads its points over the whole take instead
    // of cutting off the end.
    EXPECT_DOUBLE_EQ (capped[3999].t, saw[8999].beat);
}

// A sequence and tracker for printing, with the two routes that are on by default switched off so
// that each test enables just what it needs.
struct PrintRig
{
    NoteSequence sequence;
    VoiceTracker tracker;
    VoiceRouteSpacings lists;

    PrintRig()
    {
        tracker.pressureEnabled = false;
        tracker.slideFromBrightness = false;
    }
    const CCAutomationLane* lane (int cc) const
    {
        // Static so that the returned pointer outlives the call. The next call to lane() refills
        // the copy, so a pointer from an earlier call must not be used after it. Null means no
        // lane has that controller.
        static CCLaneList copy;
        copy = sequence.getCCLanes();
        for (const auto& l : copy)
            if (l.cc == cc)
                return &l;
        return nullptr;
    }
};

TEST (VoiceRoutePrinting, PrintsANamedGlobalLaneAndKeepsPointsOutsideTheSpan)
{
    PrintRig rig;
    rig.tracker.clipRouteOn = true;
    rig.tracker.clipTarget = 11;
    const int laneId = rig.sequence.addCCLane (11, "Expression");
    CCPointList old;
    // The take covers beats 2 to 4, so 0.5 and 6.0 must survive and 2.5 and 3.0 must be replaced.
    for (const double t : { 0.5, 2.5, 3.0, 6.0 })
    {
        CCPoint p;
        p.t = t;
        // The new values run from 0.2 to 0.8, so 0.1 identifies an old point.
        p.v = 0.1;
        old.push_back (p);
    }
    rig.sequence.setCCLanePoints (laneId, old);

    const auto frames = ramp (200, 2.0, 4.0, 0.2f, 0.8f);
    // The result counts printed routes, not points.
    EXPECT_EQ (printVoiceToLanes (rig.sequence, frames, rig.tracker, rig.lists, 16, 120.0), 1);
    const auto* lane = rig.lane (11);
    ASSERT_NE (lane, nullptr);
    EXPECT_EQ (lane->name, "Expression");  // an existing lane keeps its name
    EXPECT_EQ (lane->ch, 0);
    ASSERT_GE (lane->points.size(), 4u);
    EXPECT_DOUBLE_EQ (lane->points.front().t, 0.5);
    EXPECT_DOUBLE_EQ (lane->points.back().t, 6.0);
    for (const auto& p : lane->points)
    {
        if (p.t >= 2.0 && p.t <= 4.0)
        {
            EXPECT_NE (p.v, 0.1) << p.t;  // the old 2.5 and 3.0 are gone
        }
    }
    // New points go between the kept ones, so the merged list must still be in time order.
    EXPECT_TRUE (std::is_sorted (lane->points.begin(), lane->points.end(),
                                 [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; }));

    // A new lane is named after the route.
    rig.tracker.growlRouteOn = true;
    rig.tracker.growlTarget = 16;
    printVoiceToLanes (rig.sequence, frames, rig.tracker, rig.lists, 16, 120.0);
    ASSERT_NE (rig.lane (16), nullptr);
    // The name is the route's lane name followed by the controller number.
    EXPECT_EQ (rig.lane (16)->name, "Voice GROWL (global CC16)");
}

TEST (VoiceRoutePrinting, SkipsPressureSlidePanAndOffRoutes)
{
    PrintRig rig;
    // Pressure, slide and pan are on here but are not printed as controller lanes, and growl has
    // an ordinary target but is off. The count is 0 and no empty lane is created.
    rig.tracker.pressureEnabled = true;  // -1
    rig.tracker.slideFromBrightness = true;  // 74
    rig.tracker.clipRouteOn = true;
    rig.tracker.clipTarget = 10;
    rig.tracker.growlTarget = 20;  // off
    const auto frames = ramp (50, 0.0, 1.0, 0.0f, 1.0f);
    EXPECT_EQ (printVoiceToLanes (rig.sequence, frames, rig.tracker, rig.lists, 16, 120.0), 0);
    EXPECT_TRUE (rig.sequence.getCCLanes().empty());
    rig.tracker.growlRouteOn = true;
    // Growl is on now, but one frame yields no points, so nothing is printed.
    EXPECT_EQ (printVoiceToLanes (rig.sequence, { frames[0] }, rig.tracker, rig.lists, 16, 120.0), 0);
}

TEST (VoiceRoutePrinting, TwoRoutesToOneControllerShareTheLaneAndTheSecondWins)
{
    PrintRig rig;
    rig.tracker.clipRouteOn = true;
    rig.tracker.clipTarget = 12;
    rig.tracker.growlRouteOn = true;  // growl (6) prints first, clip (9) replaces it
    rig.tracker.growlTarget = 12;
    auto frames = ramp (100, 1.0, 2.0, 0.25f, 0.25f);
    for (auto& f : frames)
        f.growl = 0.75f;
    // Both routes are counted although they end up in one lane.
    EXPECT_EQ (printVoiceToLanes (rig.sequence, frames, rig.tracker, rig.lists, 16, 120.0), 2);
    ASSERT_EQ (rig.sequence.getCCLanes().size(), 1u);
    const auto* lane = rig.lane (12);
    // Growl created the lane, and clip found it existing and left the name alone.
    EXPECT_EQ (lane->name, "Voice GROWL (global CC12)");
    // Both prints cover the same span, so none of growl's 0.75 points remain.
    for (const auto& p : lane->points)
        EXPECT_DOUBLE_EQ (p.v, 0.25);
}

TEST (VoiceRoutePrinting, ARouteSpacingSetsItsOwnDensity)
{
    PrintRig rig;
    rig.tracker.clipRouteOn = true;
    rig.tracker.clipTarget = 12;
    // Takes the place of the 16 per beat passed below, which would have given 34 points for this
    // ramp.
    rig.lists.routeSpacingMs[kRouteClip] = 125;  // 500 / 125 = 4 per beat
    const auto frames = ramp (1000, 0.0, 2.0, 0.0f, 1.0f);
    printVoiceToLanes (rig.sequence, frames, rig.tracker, rig.lists, 16, 120.0);
    // step = 1000 / 8 = 125: frames 0, 125, ... 875 and the final point.
    EXPECT_EQ (rig.lane (12)->points.size(), 9u);
}

} // namespace
} // namespace tq
