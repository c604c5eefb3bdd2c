// The expression routes: sources, transfer curves, smoothing and sending.

#include "voice/engine/VoiceTracker.h"

#include "voice/engine/VoiceTrackerDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using namespace voicetracker;

namespace
{
// Bounds a value to the 0..1 range that the route inputs, curves and sends work in.
float clamp01(float v) noexcept
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Converts a linear level to dB with a floor of -80. Zero, negative and NaN levels fail the
// comparison and also give -80, so log10 never sees them.
float dbOf(float level) noexcept
{
    return level > 0.0f ? std::max(20.0f * std::log10(level), -80.0f) : -80.0f;
}

// Rounds down to one of the 127 controller steps and scales back to 0..1, never below step low.
// With low = 10 a silent input still gives 10/127.
float quantised(float v, int low) noexcept
{
    return static_cast<float>(std::clamp(static_cast<int>(v * 127.0f), low, 127)) / 127.0f;
}
}  // namespace

// Ties a route index to the members that hold its switch, target and smoothing, so that loops can
// treat the routes alike. The pointers refer to this object's own fields. An index without a case
// of its own gets the punch fields.
VoiceTracker::RouteFields VoiceTracker::routeFields(int route) noexcept
{
    switch (route)
    {
        case kRouteLoud: return { "loud", &pressureEnabled, &loudTarget, &loudSmooth };
        case kRouteMouth: return { "mouth", &slideFromBrightness, &mouthTarget, &mouthSmooth };
        case kRouteJaw: return { "jaw", &jawRouteOn, &jawTarget, &jawSmooth };
        case kRouteTongue: return { "tongue", &tongueRouteOn, &tongueTarget, &tongueSmooth };
        case kRouteNoise: return { "noise", &noiseRouteOn, &noiseCC, &noiseSmooth };
        case kRoutePitch: return { "pitch", &pitchRouteOn, &pitchTarget, &pitchSmooth };
        case kRouteGrowl: return { "growl", &growlRouteOn, &growlTarget, &growlSmooth };
        case kRouteReso: return { "reso", &resoRouteOn, &resoTarget, &resoSmooth };
        case kRouteBend: return { "bend", &bendRouteOn, &bendTarget, &bendSmooth };
        case kRouteClip: return { "clip", &clipRouteOn, &clipTarget, &clipSmooth };
        default: return { "punch", &punchRouteOn, &punchTarget, &punchSmooth };
    }
}

// Places a level between the loudness floor and ceiling on a dB scale. With a floor of -50 and a
// ceiling of -10, an rms of 0.1 is -20 dB and gives 30 / 40 = 0.75.
float VoiceTracker::levelToLoudness(float rms) const noexcept
{
    // The negated comparison also sends NaN to 0.
    if (!(rms >= 0.00001f))
        return 0.0f;
    const float floorDb = ld(loudnessFloorDb);
    // The span is held to at least 1 dB, so equal or crossed floor and ceiling settings can't
    // divide by zero or turn the scale round.
    return clamp01((dbOf(rms) - floorDb) / std::max(ld(loudnessCeilingDb) - floorDb, 1.0f));
}

// Blends rms and peak linearly before the dB conversion; a mix of 0 uses rms alone and 1 uses peak
// alone.
float VoiceTracker::loudSource(const Frame& frame) const noexcept
{
    const float b = ld(loudPeakMix);
    return levelToLoudness((1.0f - b) * frame.rms + b * frame.peak);
}

// A fade-in just above the loudness floor: it reaches 1 at 18 dB over the floor in noise mode 1,
// and at 4 dB in the other modes. The ceiling plays no part here.
float VoiceTracker::loudnessAboveFloor(float rms) const noexcept
{
    return clamp01((dbOf(rms) - ld(loudnessFloorDb)) / (ld(noiseMode) == 1 ? 18.0f : 4.0f));
}

// Turns the noise measure down as the pitch gets clearer. Up to a clarity of 0.55 it counts fully,
// from 0.9 only a quarter remains, and 0.725 lies halfway with a factor of 0.625.
float VoiceTracker::noiseWeight(float noise, float clarity) noexcept
{
    return (1.0f - 0.75f * clamp01((clarity - 0.55f) / 0.35f)) * clamp01(noise);
}

// Pulls the jaw and tongue pair towards the nearest of five vowel centres, changing both arguments
// in place. Jaw is compared with the F1 centres and tongue with the F2 centres.
void VoiceTracker::snapToVowel(float& jaw, float& tongue) const noexcept
{
    const float amount = ld(vowelTune);
    if (amount <= 0.001f)
        return;
    int best = 0;
    float bestD = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float dt = tongue - ld(vowelCentreF2[static_cast<size_t>(i)]);
        const float dj = jaw - ld(vowelCentreF1[static_cast<size_t>(i)]);
        const float d = std::min(dt * dt, 1e9f) + dj * dj;
        // The first centre is taken unconditionally, because bestD holds no real distance until
        // then.
        if (i == 0 || d < bestD)
        {
            best = i;
            bestD = d;
        }
    }
    // The pull fades with squared distance: with an amount of 1 it is about 0.61 at a distance of
    // 0.22. The cap of 0.85 leaves some of the singer's own movement even right beside a centre.
    const float w = std::min(std::exp(-bestD / 0.0968f) * amount, 0.85f);
    jaw += (ld(vowelCentreF1[static_cast<size_t>(best)]) - jaw) * w;
    tongue += (ld(vowelCentreF2[static_cast<size_t>(best)]) - tongue) * w;
}

// One step of a smoother with two speeds. The slow time constant runs from 30 to 400 ms with the
// smoothing setting, the fast one is 12 ms, and large steady moves shift the blend towards the
// fast one. The caller keeps the previous value and the counter for each route.
float VoiceTracker::smoothRoute(float previous, float target, float smoothing, double periodMs, std::int32_t& counter) noexcept
{
    const float delta = target - previous;
    // The sign of the counter is the direction and its size the number of frames in a row. A
    // change of direction restarts it at 1 or -1, and a standstill clears it.
    if (delta > 0.0001f)
        counter = counter <= 0 ? 1 : counter + 1;
    else if (delta < -0.0001f)
        counter = counter >= 0 ? -1 : counter - 1;
    else
        counter = 0;
    const double g = std::exp(-periodMs / (30.0 + 370.0 * smoothing));
    const double f = std::exp(-periodMs / 12.0);
    const double h = 0.04 + 0.1 * smoothing;
    const double x = (std::abs(delta) - h) / h;
    // The fast share stays 0 until the third frame in one direction, so a brief spike is still
    // smoothed slowly. With smoothing 0.5, h is 0.09: a gap of 0.09 adds nothing and one of 0.18
    // or more gives the full fast speed.
    const double w = (x < 0.0 || std::abs(counter) < 3) ? 0.0 : std::min(x, 1.0);
    const double k = (1.0 - g) + ((1.0 - f) - (1.0 - g)) * w;
    return static_cast<float>(previous + k * delta);
}

// Sends one route value as channel pressure, a 14-bit controller pair or a 7-bit controller, and
// skips it when the resulting integer equals lastSent. Muted expression returns before lastSent
// changes, so the memory still describes what went out.
void VoiceTracker::sendRoute(int destination, float value, std::int32_t& lastSent, int route) noexcept
{
    if (!midiOut || ld(muteLiveExpression))
        return;
    // A value that isn't finite counts as 0. Inversion comes afterwards, so on an inverted route
    // it goes out as full scale.
    float v = clamp01(std::isfinite(value) ? value : 0.0f);
    if (ld(routeInvert[static_cast<size_t>(route)]))
        v = 1.0f - v;
    const int mode = ld(routeCcScope[static_cast<size_t>(route)]);
    // A negative destination means channel pressure on channel 16, which is held at 10 or above.
    if (destination < 0)
    {
        const int x = std::clamp(static_cast<int>(std::lround(v * 127.0f)), 10, 127);
        if (x == lastSent)
            return;
        lastSent = x;
        midiOut(juce::MidiMessage(0xDF, x));
        return;
    }
    const int d = destination & 0x7F;
    // Controllers 1 to 31 have their fine half 32 numbers higher. A value of 0.5 becomes 8192,
    // sent as 64 on d and 0 on d + 32.
    if (ld(cc14bit) && d >= 1 && d <= 31)
    {
        const int x = static_cast<int>(std::lround(v * 16383.0f));
        if (x == lastSent)
            return;
        lastSent = x;
        const int msb = x >> 7, lsb = x & 0x7F;
        // Scope 3 leaves out channel 1, scope 2 stops after it, and other scopes send on both
        // channel 1 and channel 16.
        if (mode != 3)
        {
            send(0xB0, d, msb);
            send(0xB0, d + 32, lsb);
            if (mode == 2)
                return;
        }
        send(0xBF, d, msb);
        send(0xBF, d + 32, lsb);
        return;
    }
    const int x = static_cast<int>(std::lround(v * 127.0f));
    if (x == lastSent)
        return;
    lastSent = x;
    // Controller 74 goes to channel 16 alone, whatever the scope says.
    if (d == 74)
    {
        send(0xBF, 74, x);
        return;
    }
    if (mode != 3)
    {
        send(0xB0, d, x);
        if (mode == 2)
            return;
    }
    send(0xBF, d, x);
}

// Finds the first enabled route aimed at this controller and returns its published output. The
// result -1 lies outside the output range and means that no route matches. The cast is there
// because routeFields hands out mutable pointers; they are only read here.
float VoiceTracker::routeOutputForCc(int controller) const noexcept
{
    auto* self = const_cast<VoiceTracker*>(this);
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto fields = self->routeFields(i);
        if (ld(*fields.on) && ld(*fields.target) == controller)
            return ld(routeOutput[static_cast<size_t>(i)]);
    }
    return -1.0f;
}

// Seeds three smoothers with the values of the attack, so that they don't glide in from the
// previous note. The other smoothers carry on from where they were.
void VoiceTracker::startRoutesAtNote(float loud, float mouth, float noise) noexcept
{
    routeSmoothed[kRouteLoud] = loud;
    routeSmoothed[kRouteMouth] = mouth;
    routeSmoothed[kRouteNoise] = noise;
    // No send produces -1, so the next value of these routes goes out even if it equals the last
    // one.
    for (const int i : { kRouteLoud, kRouteMouth, kRouteJaw, kRouteTongue, kRouteNoise, kRoutePitch, kRouteGrowl, kRouteReso })
        routeLastSent[i] = -1;
}

// Counts each pending release down by one per call and sends 0 once when it arrives: a count of 3
// sends on the third call. Idle counters stay at 0. The 0 passes through sendRoute, so an inverted
// route ends at full scale.
void VoiceTracker::countRouteReleases() noexcept
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
        if (routeReleaseCountdown[i] > 0 && --routeReleaseCountdown[i] == 0)
        {
            routeOutput[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
            sendRoute(ld(*routeFields(i).target), 0.0f, routeLastSent[i], i);
        }
}

// Feeds one frame through all the routes of a sounding note. It needs activeNote and targetPitch
// to be current, since the pitch and bend routes are computed from them.
void VoiceTracker::runRoutes(const Frame& f) noexcept
{
    const double per = period();
    const int T = transpose();
    const int n = activeNote.load(std::memory_order_relaxed);

    // One smoothed route: curve, smoother, published output, send.
    auto route = [&](int i, float source, float smoothing, bool flipCurve = false) {
        const float input = clamp01(source);
        routeInput[static_cast<size_t>(i)].store(input, std::memory_order_relaxed);
        float v = lookupCurveTable33(routeCurves[static_cast<size_t>(i)], input);
        if (flipCurve)
            v = 1.0f - v;
        // The smoother and the published output keep running while a route is off, so switching it
        // on picks up from the current value.
        routeSmoothed[i] = smoothRoute(routeSmoothed[i], v, smoothing, per, routeDirection[i]);
        routeOutput[static_cast<size_t>(i)].store(quantised(routeSmoothed[i], i == kRouteLoud ? 10 : 0), std::memory_order_relaxed);
        const auto fields = routeFields(i);
        if (ld(*fields.on))
            sendRoute(ld(*fields.target), routeSmoothed[i], routeLastSent[i], i);
    };

    route(kRouteLoud, loudSource(f), ld(loudSmooth));
    route(kRouteMouth, f.brightness, ld(mouthSmooth));

    // A negative reading means that this frame has no measurement; the last one is held instead of
    // dropping the route to 0.
    if (f.jaw >= 0.0f)
        heldJaw = f.jaw;
    if (f.tongue >= 0.0f)
        heldTongue = f.tongue;
    // The formants are published before the vowel pull, which works on copies and leaves the held
    // readings as measured.
    vowelF1.store(heldJaw, std::memory_order_relaxed);
    vowelF2.store(heldTongue, std::memory_order_relaxed);
    float jaw = heldJaw, tongue = heldTongue;
    snapToVowel(jaw, tongue);
    route(kRouteJaw, jaw, ld(jawSmooth));
    route(kRouteTongue, tongue, ld(tongueSmooth));

    route(kRouteNoise, loudnessAboveFloor(f.rms) * noiseWeight(f.noise, f.clarity), ld(noiseSmooth), ld(noiseInvert));
    const float low = ld(pitchRangeLow);
    // Position of the transposed pitch in the chosen range: with 36 to 84, a pitch of 60 gives
    // 0.5.
    route(kRoutePitch, static_cast<float>((T + targetPitch - low) / std::max(ld(pitchRangeHigh) - low, 1.0f)), ld(pitchSmooth));

    // Punch: a decaying peak, sent through its curve without smoothing.
    punchPeak = std::max(static_cast<float>(punchPeak * std::exp(-per / (380.0 * ld(punchSmooth) + 20.0))), f.punch);
    routeInput[kRoutePunch].store(punchPeak, std::memory_order_relaxed);
    const float punchValue = lookupCurveTable33(routeCurves[kRoutePunch], clamp01(punchPeak));
    routeOutput[kRoutePunch].store(quantised(punchValue, 0), std::memory_order_relaxed);
    if (ld(punchRouteOn))
        sendRoute(ld(punchTarget), punchValue, routeLastSent[kRoutePunch], kRoutePunch);

    route(kRouteClip, f.clip, ld(clipSmooth));
    // The middle, 0.5, means exactly on the note. With a span of 2, one semitone above it gives 1
    // / 4 + 0.5 = 0.75.
    route(kRouteBend, static_cast<float>((T + targetPitch - n) / (2.0 * std::max(ld(bendSpan), 0.25f)) + 0.5), ld(bendSmooth));
    route(kRouteGrowl, f.growl, ld(growlSmooth));
    if (f.reso >= 0.0f)
        resoHeld = f.reso;
    route(kRouteReso, resoHeld, ld(resoSmooth));
}

// Updates route inputs only: no curve, smoother, output or send runs. Held readings are refreshed
// as in runRoutes.
void VoiceTracker::refreshIdleInputs(const Frame& f) noexcept
{
    auto in = [this](int i, float v) { routeInput[static_cast<size_t>(i)].store(clamp01(v), std::memory_order_relaxed); };
    in(kRouteLoud, loudSource(f));
    in(kRouteMouth, f.brightness);
    if (f.jaw >= 0.0f)
        heldJaw = f.jaw;
    if (f.tongue >= 0.0f)
        heldTongue = f.tongue;
    float jaw = heldJaw, tongue = heldTongue;
    snapToVowel(jaw, tongue);
    in(kRouteJaw, jaw);
    in(kRouteTongue, tongue);
    in(kRouteGrowl, f.growl);
    if (f.reso >= 0.0f)
        resoHeld = f.reso;
    in(kRouteReso, resoHeld);
    // Uses a fixed range of 36 to 84 and anchorPitch, not the configured range and targetPitch.
    in(kRoutePitch, static_cast<float>((anchorPitch + transpose() - 36.0) / 48.0));
    in(kRouteNoise, levelToLoudness(f.rms) * noiseWeight(f.noise, f.clarity));
}

}  // namespace tq
