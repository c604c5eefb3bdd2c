#pragma once

// The sound of a trigger take: the newest half second of the recorder's monitor ring.

#include "voice/capture/InputRecorder.h"

namespace tq
{

constexpr int kTriggerAudioSamples = 24000;

// Copies the kTriggerAudioSamples samples that end at the monitor ring's write position, oldest
// first; dst holds at least that many.
inline void copyRecentTriggerAudio(const InputRecorder& recorder, float* dst) noexcept
{
    recorder.copyRecentMonitorSamples(dst, kTriggerAudioSamples);
}

}  // namespace tq
