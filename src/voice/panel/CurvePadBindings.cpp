/*
 * Connects a curve pad to the recorder or tracker behind it. Curve samples go out through
 * onCurveChanged, while level, hold and handle values are fetched by getters each time the pad
 * asks. The callbacks keep references to the recorder and tracker, so both must outlive the pad's
 * use of them.
 */
#include "voice/panel/CurvePadBindings.h"

#include "voice/capture/RecorderCurves.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/CurvePad.h"

#include <algorithm>
#include <cmath>

namespace tq
{

int routeOfCurvePad (int pad) noexcept
{
    static constexpr int routes[kNumCurvePads] = { -1, kRouteLoud, kRouteMouth, kRouteNoise, kRouteTongue, kRouteJaw,
                                                   kRoutePitch, kRouteGrowl, kRouteReso, kRouteBend, kRouteClip, kRoutePunch };
    return pad >= 0 && pad < kNumCurvePads ? routes[pad] : -1;
}

float levelToPadScale (float level) noexcept
{
    return (std::max (20.0f * std::log10 (std::max (level, 0.001f)), -60.0f) + 60.0f) / 60.0f;
}

float gateToPadScale (float level) noexcept
{
    // The negated test also sends NaN to 0 and keeps zero away from log10. A level of 0.1 goes on
    // to give -20 dB, so 40 / 60 = 0.667.
    if (! (level > 0.0f))
        return 0.0f;
    return (std::max (20.0f * std::log10 (level), -60.0f) + 60.0f) / 60.0f;
}

double padScaleToDb (float v) noexcept
{
    return static_cast<double> (v) * 60.0 - 60.0;
}

void bindCurvePadCallbacks (CurvePad& pad, int padIndex, const CurvePadTargets& targets)
{
    auto& tracker = targets.tracker;
    if (padIndex == kInputCurvePad)
    {
        auto& recorder = targets.recorder;
        pad.onCurveChanged = [&recorder] (const float* samples, int count) { writeCurveTable65 (recorder, samples, count); };
        pad.getInputLevel = [&recorder] { return levelToPadScale (recorder.inputLevel.load()); };
        pad.getHandleValue = [&tracker] (int handle) {
            return gateToPadScale (handle == 0 ? tracker.gateOn.load() : tracker.gateOff.load());
        };
        // The knob pointers are copied because the targets object may be gone when a handle is
        // dragged; the knobs themselves must still exist then.
        const auto knobs = targets.gateKnobs;
        pad.setHandleValue = [knobs] (int handle, float v) {
            if (handle < 0 || handle > 1)
                return;
            // Only the knob is moved here; the gate is not written, and the knob's listeners hear
            // of the change later, from the message loop.
            if (auto* knob = knobs[static_cast<size_t> (handle)])
                knob->setValue (padScaleToDb (v), juce::sendNotificationAsync);
        };
        return;
    }

    const int route = routeOfCurvePad (padIndex);
    if (route < 0)
        return;
    const auto r = static_cast<size_t> (route);
    auto& curve = tracker.routeCurves[r];
    pad.onCurveChanged = [&curve] (const float* samples, int count) { writeCurveTable33 (curve, samples, count); };
    pad.getInputLevel = [&tracker, r] { return tracker.routeInput[r].load(); };
    // Without the two hold functions these three routes show just the live input readout.
    if (route != kRouteBend && route != kRouteClip && route != kRoutePunch)
    {
        pad.isHoldActive = [&tracker] { return tracker.activeNote.load() < 0; };
        pad.getHoldValue = [&tracker, r] { return tracker.routeOutput[r].load(); };
    }
}

} // namespace tq
