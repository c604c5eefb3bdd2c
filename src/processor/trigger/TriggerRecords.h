#pragma once

// The records of the MIDI trigger feature as the processor stores them: cues that start a
// region of the sketch when their note arrives, and modulation routes that shape the output.
// Their behaviour in the block belongs to the trigger engine.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tq
{

struct TriggerCurvePoint
{
    double t = 0.0, p = 0.0;
    double hix = 0.0, hiy = 0.0, hox = 0.0, hoy = 0.0;
    bool hb = false;
};

struct TriggerModRoute
{
    bool enabled = true;
    std::int32_t source = 0;
    std::int32_t sourceCc = 1;
    std::int32_t target = 0;
    std::int32_t targetCc = 1;
    bool override = false;
    double anchor = 0.5;
    std::int32_t binding = 0;
    std::int32_t boundCue = -1;
    std::vector<TriggerCurvePoint> curve;
    double outMin = -12.0;
    double outMax = 12.0;
    juce::String name;

    // The target kind's own output range: pitch -12..12 semitones; pressure, slide, controller
    // and velocity 0..127; anything else 0..1.
    void resetOutputRange() noexcept
    {
        outMin = target == 1 ? -12.0 : 0.0;
        outMax = target == 1 ? 12.0 : (target >= 2 && target <= 5 ? 127.0 : 1.0);
    }
};

struct TriggerCue
{
    std::int32_t note = 60;
    double beat = 0.0;
    double endBeat = -1.0;
    bool allOctaves = false;
    bool anyKey = false;
    bool enabled = true;
    std::int32_t colorIndex = 0;
    double loopDur = -1.0;
    double loopBack = -1.0;
    std::int32_t sync = 0;
    juce::String name;
    std::uint8_t learning = 0;  // the cue waits for its note to be taught
};

using TriggerCueList = std::vector<TriggerCue>;
using TriggerModRouteList = std::vector<TriggerModRoute>;

}  // namespace tq
