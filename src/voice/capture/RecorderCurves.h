#pragma once

// What the voice engine hands the recorder and takes from it: the input dynamics curve as the
// panel's evenly spaced samples, and the sound of a trigger take.

#include "voice/capture/InputRecorder.h"
#include "voice/engine/RouteCurve.h"

namespace tq
{

constexpr int kTriggerAudioSamples = 24000;

// Resamples count evenly spaced values (inputs 0..1) onto the recorder's 65-point dynamics curve,
// clamped to 0..1; a count below 2 does nothing.
inline void writeCurveTable65(InputRecorder& recorder, const float* points, int count) noexcept
{
    if (points == nullptr || count < 2)
        return;
    float table[InputRecorder::kCurvePoints];
    resampleCurvePoints(points, count, table, InputRecorder::kCurvePoints);
    recorder.writeDynamicsCurve(table);
}

// Copies the kTriggerAudioSamples samples that end at the monitor ring's write position, oldest
// first; dst holds at least that many.
inline void copyRecentTriggerAudio(const InputRecorder& recorder, float* dst) noexcept
{
    recorder.copyRecentMonitorSamples(dst, kTriggerAudioSamples);
}

}  // namespace tq
