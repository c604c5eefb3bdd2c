// Expression routes: curve tables, the sending rules, smoothing, the vowel snap, route resets
// after a note, and the "VoiceRoutes" element.

#include "voice/engine/TrackerRig.h"
#include "voice/engine/VoiceRoutes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tq
{
namespace
{

using namespace testtracker;

TEST(RouteCurves, StartAsIdentityAndResampleWhatThePadPasses)
{
    // A reset table must return its input, including at points such as 0.37 that fall between
    // stored entries, so lookup has to interpolate rather than jump to the nearest one.
    RouteCurve c;
    resetRouteCurve(c);
    for (const float x : { 0.0f, 0.1f, 0.37f, 0.5f, 0.99f, 1.0f })
        EXPECT_NEAR(lookupCurveTable33(c, x), x, 1e-6f);
    // Input outside 0..1 is held at the end values, so a source that overshoots cannot read past
    // the table.
    EXPECT_FLOAT_EQ(lookupCurveTable33(c, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(lookupCurveTable33(c, 2.0f), 1.0f);

    const float one[] = { 0.9f };
    // The active curve number shows whether a write took effect: it stays put for a refused write
    // and changes for an accepted one, even when the new curve has the same shape as the old.
    const int before = c.activeCurve.load();
    writeCurveTable33(c, one, 1);  // a single point changes nothing
    EXPECT_EQ(c.activeCurve.load(), before);
    EXPECT_NEAR(lookupCurveTable33(c, 0.3f), 0.3f, 1e-6f);

    const float two[] = { 0.0f, 1.0f };
    writeCurveTable33(c, two, 2);
    EXPECT_NE(c.activeCurve.load(), before);
    EXPECT_NEAR(lookupCurveTable33(c, 0.3f), 0.3f, 1e-6f);

    // Three points spread evenly over the input, at 0, 0.5 and 1. An input of 0.25 is halfway
    // between the first two, giving (1.0 + 0.5) / 2 = 0.75, and the last point reads 1.0 because
    // 2.0 is clamped when it is written.
    const float inverted[] = { 1.0f, 0.5f, 2.0f };  // values are clamped to 0..1
    writeCurveTable33(c, inverted, 3);
    EXPECT_NEAR(lookupCurveTable33(c, 0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(lookupCurveTable33(c, 0.25f), 0.75f, 1e-6f);
    EXPECT_NEAR(lookupCurveTable33(c, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(lookupCurveTable33(c, 1.0f), 1.0f, 1e-6f);

    float dyn[65];
    // With 65 points the spacing is 1/64, so index 16 stands for input 16/64 = 0.25, and the
    // identity line has that same value there.
    resampleCurvePoints(two, 2, dyn, 65);
    EXPECT_FLOAT_EQ(dyn[16], 0.25f);
}

// One sending rule as data. A destination of -1 means channel pressure, other values name a
// controller. Mode 0 sends on the global and the note channel, 2 on the global one alone and 3 on
// the note channel alone.
struct SendCase
{
    const char* name;
    int destination, mode;
    bool highRes, invert;
    float value;
    Messages expected;
};

class RouteSending : public ::testing::TestWithParam<SendCase>
{
};

TEST_P(RouteSending, BytesAndRepeatsSuppressed)
{
    const auto& c = GetParam();
    TrackerRig rig;
    rig.t.cc14bit = c.highRes;
    rig.t.routeCcScope[kRouteJaw] = c.mode;
    rig.t.routeInvert[kRouteJaw] = c.invert;
    // The caller owns the last sent value and passes it by reference. It starts at -1, which no
    // real value equals, so the first call sends; the second call finds its own value there and
    // stays silent.
    std::int32_t last = -1;
    rig.t.sendRoute(c.destination, c.value, last, kRouteJaw);
    EXPECT_EQ(rig.take(), c.expected);
    rig.t.sendRoute(c.destination, c.value, last, kRouteJaw);
    EXPECT_TRUE(rig.take().empty());
}

// 0xB0 is a controller on channel 1, 0xBF the same on channel 16 and 0xDF pressure on channel 16.
// Plain values scale by 127: 0.5 gives 63.5, sent as 64, and 0.25 flipped gives 0.75 x 127 =
// 95.25, sent as 95. High resolution scales to 14 bits, where 0.5 becomes 8192, that is 64 x 128 +
// 0, with the low part on controller 7 + 32 = 39. Controller 40 has no such partner and stays at 7
// bits. Controller 74 goes to the note channel even in mode 2, and 128 + 11 is masked to 11.
INSTANTIATE_TEST_SUITE_P(
    Rules, RouteSending,
    ::testing::Values(
        SendCase{ "PressureFloorsAt10", -1, 0, false, false, 0.0f, { { 0xDF, 10 } } },
        SendCase{ "PressureFull", -1, 0, false, false, 1.0f, { { 0xDF, 127 } } },
        SendCase{ "BothChannels", 11, 0, false, false, 0.5f, { { 0xB0, 11, 64 }, { 0xBF, 11, 64 } } },
        SendCase{ "GlobalOnly", 11, 2, false, false, 0.5f, { { 0xB0, 11, 64 } } },
        SendCase{ "NoteOnly", 11, 3, false, false, 0.5f, { { 0xBF, 11, 64 } } },
        SendCase{ "SlideIsNoteChannelOnly", 74, 2, false, false, 0.5f, { { 0xBF, 74, 64 } } },
        SendCase{ "Flipped", 11, 0, false, true, 0.25f, { { 0xB0, 11, 95 }, { 0xBF, 11, 95 } } },
        SendCase{ "HighResPair", 7, 0, true, false, 0.5f,
                  { { 0xB0, 7, 64 }, { 0xB0, 39, 0 }, { 0xBF, 7, 64 }, { 0xBF, 39, 0 } } },
        SendCase{ "HighResGlobalOnly", 7, 2, true, false, 1.0f, { { 0xB0, 7, 127 }, { 0xB0, 39, 127 } } },
        SendCase{ "HighResOnlyBelow32", 40, 0, true, false, 0.5f, { { 0xB0, 40, 64 }, { 0xBF, 40, 64 } } },
        SendCase{ "ControllerMasked", 128 + 11, 3, false, false, 1.0f, { { 0xBF, 11, 127 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteSending, MutedExpressionSendsNothing)
{
    TrackerRig rig;
    rig.t.muteLiveExpression = true;
    std::int32_t last = -1;
    rig.t.sendRoute(11, 0.5f, last, kRouteJaw);
    EXPECT_TRUE(rig.out.empty());
    // The last value must stay untouched while muted. If it were updated, the same value after
    // unmuting would count as a repeat and never reach the receiver.
    EXPECT_EQ(last, -1);
}

TEST(RouteSmoothing, SmallMovesLagAndSustainedMovesFollowFast)
{
    std::int32_t counter = 0;
    // One small step: the slow coefficient 1 - exp(-2.67 / (30 + 370 x 0.5)).
    const float slow = VoiceTracker::smoothRoute(0.0f, 0.05f, 0.5f, 8.0 / 3.0, counter);
    EXPECT_NEAR(slow, 0.05 * (1.0 - std::exp(-(8.0 / 3.0) / 215.0)), 1e-6);
    EXPECT_EQ(counter, 1);

    // A large move kept for three frames blends to the 12 ms lag.
    float v = 0.0f;
    counter = 0;
    for (int i = 0; i < 2; ++i)
        v = VoiceTracker::smoothRoute(v, 1.0f, 0.5f, 8.0 / 3.0, counter);
    // Only the third step is measured, as a share of the distance left after two. With the 12 ms
    // lag that share is 1 - exp(-0.222), about 0.2, against 0.012 for the slow lag.
    const float beforeFast = v;
    v = VoiceTracker::smoothRoute(v, 1.0f, 0.5f, 8.0 / 3.0, counter);
    EXPECT_EQ(counter, 3);
    EXPECT_NEAR(v - beforeFast, (1.0f - beforeFast) * (1.0 - std::exp(-(8.0 / 3.0) / 12.0)), 1e-5);
    // A target equal to the current value clears the counter, so the next move has to last again
    // before it is followed fast.
    VoiceTracker::smoothRoute(v, v, 0.5f, 8.0 / 3.0, counter);
    EXPECT_EQ(counter, 0);
}

TEST(RouteSources, LoudnessMappings)
{
    VoiceTracker t;
    EXPECT_FLOAT_EQ(t.levelToLoudness(0.0f), 0.0f);
    // Loudness is judged in decibels: an amplitude of -21 dB is the halfway point. An amplitude of
    // zero has no finite decibel value and must still come out as 0.
    EXPECT_NEAR(t.levelToLoudness(std::pow(10.0f, -21.0f / 20.0f)), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(t.levelToLoudness(1.0f), 1.0f);
    EXPECT_NEAR(t.loudnessAboveFloor(std::pow(10.0f, -32.0f / 20.0f)), 0.5f, 1e-5f);
    // Noise mode 1 moves the halfway point up from -32 dB to -25 dB, so the same input reads as
    // less loud.
    t.noiseMode = 1;
    EXPECT_NEAR(t.loudnessAboveFloor(std::pow(10.0f, -25.0f / 20.0f)), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(t.loudnessAboveFloor(0.0f), 0.0f);
    // The second argument holds the first one back once it is high: at 0.2 the 0.8 passes
    // unchanged, at 0.95 only 0.2 is left.
    EXPECT_FLOAT_EQ(VoiceTracker::noiseWeight(0.8f, 0.2f), 0.8f);
    EXPECT_FLOAT_EQ(VoiceTracker::noiseWeight(0.8f, 0.95f), 0.2f);
    PitchTracker::Frame f;
    f.rms = 0.0f;
    f.peak = 1.0f;
    // With the mix at 1 the peak alone counts, so a frame with an rms of 0 still gives the full
    // 1.0.
    t.loudPeakMix = 1.0f;
    EXPECT_FLOAT_EQ(t.loudSource(f), 1.0f);
}

TEST(RouteSources, VowelSnapPullsTowardTheNearestCentre)
{
    VoiceTracker t;
    // The snap changes both values in place. Sitting on a centre there is no distance to pull
    // across, so full strength leaves them as they were too.
    float jaw = 0.84f, tongue = 0.35f;  // on the AH centre
    t.snapToVowel(jaw, tongue);
    EXPECT_FLOAT_EQ(jaw, 0.84f);  // off: unchanged
    t.vowelTune = 1.0f;
    t.snapToVowel(jaw, tongue);
    EXPECT_FLOAT_EQ(jaw, 0.84f);
    EXPECT_FLOAT_EQ(tongue, 0.35f);

    // Here d is about 0.311, so jaw starts near 1.151. The pull takes 1/e, about 0.368, of the
    // distance away and leaves jaw near 1.037. The result may lie above 1, as the snap itself does
    // not clamp. Tongue is already on the centre line and does not move.
    const float d = std::sqrt(0.0968f);
    jaw = 0.84f + d;  // distance squared 0.0968 from AH, farther from the others: 1/e of the way
    tongue = 0.35f;
    t.snapToVowel(jaw, tongue);
    EXPECT_NEAR(jaw, 0.84f + d * (1.0f - std::exp(-1.0f)), 1e-5f);
    EXPECT_FLOAT_EQ(tongue, 0.35f);
}

TEST(RouteFrames, LoudPressureStaysWithin10And127AndRepeatsAreNotSent)
{
    struct Case
    {
        float rms;
        int settled;
    };
    for (const auto c : { Case{ std::pow(10.0f, -40.0f / 20.0f), 10 }, Case{ std::pow(10.0f, -8.0f / 20.0f), 127 },
                          Case{ 0.9f, 127 } })
    {
        TrackerRig rig(48.0, true);
        rig.t.slideFromBrightness = false;
        // Both gate levels are zero so that the -40 dB case is heard at all; the slide route is
        // off so that the last message can be compared as pressure.
        rig.t.gateOn = 0.0f;
        rig.t.gateOff = 0.0f;
        // 400 frames are a little over a second, long enough for the smoothed value to reach its
        // final step. The loop below then checks that pressure never dipped under 10 on the way
        // there.
        rig.run(voiced(60.0f, 0.9f, c.rms, 0.3f), 400);
        const auto sent = rig.take();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), (Bytes{ 0xDF, c.settled })) << c.rms;
        for (const auto& m : sent)
            if (m[0] == 0xDF)
            {
                EXPECT_GE(m[1], 10);
            }
        // The same input goes on, so a message here would mean that the settled value still wavers
        // or that repeats get through.
        rig.run(voiced(60.0f, 0.9f, c.rms, 0.3f), 20);
        EXPECT_TRUE(rig.take().empty());
    }
}

TEST(RouteFrames, RouteResetAfterTheNoteEndsEvenWhenSwitchedOff)
{
    TrackerRig rig;
    rig.t.routeReleaseMs[kRouteGrowl] = 100;  // 37 frames of 2.67 ms
    // The growl route is never switched on in this test, yet it has a target and a release time,
    // and these alone must be enough for the reset.
    rig.t.growlTarget = 20;
    rig.startNote60();
    rig.run(silent(), 12);
    // The note off and the pitch bend back to centre (0x40 x 128 = 8192) come first, with no route
    // reset among them.
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 }, { 0xEF, 0, 0x40 } }));
    // 100 ms over 8/3 ms is 37.5, cut to 37 frames: 36 pass in silence and the next one sends
    // zero. An off-by-one in the countdown fails one of the two checks.
    rig.run(silent(), 36);
    EXPECT_TRUE(rig.take().empty());
    rig.run(silent());
    EXPECT_EQ(rig.take(), (Messages{ { 0xB0, 20, 0 }, { 0xBF, 20, 0 } }));
    EXPECT_FLOAT_EQ(rig.t.routeOutput[kRouteGrowl].load(), 0.0f);
}

TEST(RouteFrames, EveryRouteSendsToItsTargetAndPublishes)
{
    TrackerRig rig(48.0, true);
    rig.t.mouthTarget = 74;
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        // The fields are pointers into the tracker, so storing through them changes its live
        // settings.
        auto fields = rig.t.routeFields(i);
        fields.on->store(true);
        // Loud keeps pressure and mouth keeps 74. The others get controllers of their own, so that
        // each message can be traced to one route, and scope 3 keeps them off the global channel.
        if (i != kRouteLoud && i != kRouteMouth)
            fields.target->store(20 + i);
        rig.t.routeCcScope[static_cast<size_t>(i)] = 3;
    }
    rig.run(expressive(), 300);
    bool seen[128] = {};
    bool pressure = false;
    for (const auto& m : rig.take())
    {
        if (m[0] == 0xBF)
            seen[m[1]] = true;
        pressure = pressure || m[0] == 0xDF;
        EXPECT_NE(m[0], 0xB0);  // note channel only
    }
    EXPECT_TRUE(pressure);
    EXPECT_TRUE(seen[74]);
    for (int i = kRouteJaw; i < kNumVoiceRoutes; ++i)
        EXPECT_TRUE(seen[20 + i]) << rig.t.routeFields(i).key;
    // Inputs are published as they arrive, before smoothing, hence the tight tolerance. Outputs
    // are smoothed and stepped, so tongue is compared with 88/127, about 0.693, within 0.01.
    EXPECT_NEAR(rig.t.routeInput[kRouteJaw].load(), 0.3f, 1e-6f);
    EXPECT_NEAR(rig.t.routeOutput[kRouteTongue].load(), std::floor(0.7f * 127.0f) / 127.0f, 0.01f);
    // Pitch runs over 48 semitones from note 36, so note 60 is at 24/48 = 0.5.
    EXPECT_NEAR(rig.t.routeInput[kRoutePitch].load(), (60.0f - 36.0f) / 48.0f, 1e-5f);
    EXPECT_NEAR(rig.t.routeInput[kRouteBend].load(), 0.5f, 1e-5f);
    EXPECT_NEAR(rig.t.routeInput[kRoutePunch].load(), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.t.vowelF1.load(), 0.3f);
    // The lookup goes from a controller number back to the route that sends to it, and answers -1
    // when none does, a value no output can have.
    EXPECT_NEAR(rig.t.routeOutputForCc(74), rig.t.routeOutput[kRouteMouth].load(), 1e-6f);
    EXPECT_FLOAT_EQ(rig.t.routeOutputForCc(99), -1.0f);
}

// ---- the "VoiceRoutes" element --------------------------------------------------------------

TEST(VoiceRoutesXml, FreshTrackerWritesElevenRoutes)
{
    VoiceTracker t;
    VoiceRoutes routes;
    const auto e = routes.write(t);
    ASSERT_EQ(e->getNumChildElements(), kNumVoiceRoutes);
    // The order of the children is part of the check: key i must belong to route i, because the
    // other tests index by the same numbers.
    const char* keys[] = { "loud", "mouth", "jaw", "tongue", "noise", "pitch", "growl", "reso", "bend", "clip", "punch" };
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto* r = e->getChildElement(i);
        EXPECT_EQ(r->getTagName(), "R");
        EXPECT_EQ(r->getStringAttribute("n"), keys[i]);
        EXPECT_EQ(r->getStringAttribute("on"), i < 2 ? "1" : "0") << keys[i];
    }
    EXPECT_EQ(e->getChildElement(0)->getStringAttribute("t"), "-1");
    EXPECT_EQ(e->getChildElement(1)->getStringAttribute("t"), "74");
    // 0.35 is not exact as a float. Nine significant digits are enough to read back the very same
    // bits, which the round trip below depends on.
    EXPECT_EQ(e->getChildElement(0)->getStringAttribute("s"), "0.349999994");
    // A missing attribute also reads as an empty string, so these two lines hold whether or not it
    // is written.
    EXPECT_EQ(e->getStringAttribute("slots"), "");
    EXPECT_EQ(e->getStringAttribute("spacing"), "");
}

TEST(VoiceRoutesXml, RoundTripIsBitEqual)
{
    VoiceTracker a;
    VoiceRoutes ra;
    // One amount for each route, so a new route needs a new entry. Thirds, sevenths and 1e-7 have
    // no short decimal form and show up lost digits.
    const float amounts[] = { 0.1f, 1.0f / 3.0f, 0.123456789f, 1e-7f, 0.999999f, 0.5f, 0.0f, 0.7f, 2.0f / 7.0f, 0.25f, 0.9f };
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto f = a.routeFields(i);
        f.on->store(i % 2 == 0);
        // Route 3 gets -1 so that a negative target makes the trip as well.
        f.target->store(i == 3 ? -1 : 100 + i);
        f.amount->store(amounts[i]);
    }
    ra.routeSlots = "3,1,0";
    ra.routeSpacing = "0,5,15,0,0,0,0,0,0,0,60";
    const auto text = ra.write(a)->toString();

    VoiceTracker b;
    VoiceRoutes rb;
    rb.read(b, *juce::parseXML(text));
    EXPECT_TRUE(rb.routesChanged.load());
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto fa = a.routeFields(i), fb = b.routeFields(i);
        EXPECT_EQ(fb.on->load(), fa.on->load());
        EXPECT_EQ(fb.target->load(), fa.target->load());
        const float read = fb.amount->load();
        // The bytes are compared because a float comparison in gtest lets values a few steps apart
        // pass as equal.
        EXPECT_EQ(std::memcmp(&amounts[i], &read, sizeof(float)), 0) << i;
    }
    EXPECT_EQ(rb.routeSlots, ra.routeSlots);
    EXPECT_EQ(rb.routeSpacing, ra.routeSpacing);
}

TEST(VoiceRoutesXml, PartialAndBadElementsKeepWhatTheyDoNotSay)
{
    VoiceTracker t;
    // These differ from a fresh tracker's settings, so a reader that resets what the element
    // leaves out would be caught.
    t.jawRouteOn = true;
    t.jawTarget = 33;
    t.jawSmooth = 0.6f;
    VoiceRoutes r;
    r.routeSlots = "1,2";
    const auto e = juce::parseXML(R"(<VoiceRoutes spacing="7">
        <R n="mouth" on="2"/>
        <R n="loud" on="0" t="12" s="0.5"/>
        <R n="loud" on="1" t="99"/>
        <R n="tongue" t="x" s="nan"/>
        <R n="growl" s="1e50"/>
        <R n="nosuch" on="1"/>
      </VoiceRoutes>)");
    r.read(t, *e);
    EXPECT_TRUE(t.slideFromBrightness.load());  // "2" is on
    EXPECT_FALSE(t.pressureEnabled.load());     // the first matching child counts
    EXPECT_EQ(t.loudTarget.load(), 12);
    EXPECT_FLOAT_EQ(t.loudSmooth.load(), 0.5f);
    EXPECT_TRUE(t.jawRouteOn.load());  // no child: all kept
    EXPECT_EQ(t.jawTarget.load(), 33);
    EXPECT_FLOAT_EQ(t.jawSmooth.load(), 0.6f);
    EXPECT_EQ(t.tongueTarget.load(), 75);  // unparsable numbers keep the field
    EXPECT_FLOAT_EQ(t.tongueSmooth.load(), 0.1f);
    // 1e50 does not fit in a float; it is refused like text that is no number, rather than stored
    // as infinity.
    EXPECT_FLOAT_EQ(t.growlSmooth.load(), 0.15f);
    EXPECT_EQ(r.routeSlots, "1,2");  // missing: kept
    EXPECT_EQ(r.routeSpacing, "7");
}

// The pitch output travels in the element: a sketch without it leaves the tracker's, and a
// number that does not read keeps its field.
TEST(VoiceRoutesXml, PitchOutputRoundTripsAndOlderSketchesKeepTheTrackers)
{
    VoiceTracker a;
    // These values differ from the ones each reading tracker is given below, except the policy,
    // which the "back to MPE" case covers.
    a.bendPolicy = 1;
    a.renoteCents = 35.0f;
    a.renoteStepBeats = 1.0 / 3.0;
    a.renoteLegato = false;
    VoiceRoutes ra;
    const auto text = ra.write(a)->toString();

    struct Case
    {
        const char* name;
        juce::String xml;
        int policy;
        float cents;
        double beats;
        bool legato, read;
    };
    // A single attribute is enough to count as read, but each bad number keeps its own field. A
    // negative grid is a valid number and is raised to 0 instead of being refused.
    const Case cases[] = {
        { "written", text, 1, 35.0f, 1.0 / 3.0, false, true },
        { "older sketch", "<VoiceRoutes slots=\"1\"/>", 1, 50.0f, 0.25, true, false },
        { "back to MPE", "<VoiceRoutes bendPolicy=\"0\"/>", 0, 50.0f, 0.25, true, true },
        { "bad numbers", "<VoiceRoutes bendPolicy=\"1\" renoteCents=\"nan\" renoteStepBeats=\"x\" renoteLegato=\"no\"/>", 1,
          50.0f, 0.25, true, true },
        { "negative grid", "<VoiceRoutes bendPolicy=\"1\" renoteStepBeats=\"-2\"/>", 1, 50.0f, 0.0, true, true },
    };
    for (const auto& c : cases)
    {
        // A new tracker for each case, so nothing carries over. Legato is left at its starting
        // value, which is the true expected wherever the element gives no usable one.
        VoiceTracker b;
        b.bendPolicy = 1;
        b.renoteCents = 50.0f;
        b.renoteStepBeats = 0.25;
        VoiceRoutes rb;
        rb.read(b, *juce::parseXML(c.xml));
        EXPECT_EQ(b.bendPolicy.load(), c.policy) << c.name;
        EXPECT_FLOAT_EQ(b.renoteCents.load(), c.cents) << c.name;
        EXPECT_DOUBLE_EQ(b.renoteStepBeats.load(), c.beats) << c.name;
        EXPECT_EQ(b.renoteLegato.load(), c.legato) << c.name;
        EXPECT_EQ(rb.pitchOutputRead, c.read) << c.name;
    }
}

}  // namespace
}  // namespace tq
