#pragma once

// The beat display: the audio thread stamps each metronome beat with the time it is heard
// (the click ring); once per tick the editor shows every beat whose time has come, in the
// tempo display (beat number and beats per bar) and as a flash of the metronome button.

#include "processor/block/ProcessorBlockState.h"

#include <cstdint>

namespace tq
{

struct BeatIndicatorState
{
    std::uint32_t beatReadCounter = 0;  // the next ring entry to show
    int latencyTick = 0;
    int shownBeat = -1;                 // -1: none
    int shownBeatsPerBar = 4;
};

struct BeatIndicatorResult
{
    bool repaintTempo = false;
    bool flashed = false;        // a beat came due: flash time and accent are set
    double flashTimeMs = 0.0;
    bool accent = false;
    bool latencyDue = false;     // the 60th call: measure and store the output latency
};

// One call: skips beats older than the last eight, shows each due beat while playing (a
// beat in the future waits), clears the shown beat once the transport stopped.
BeatIndicatorResult readBeatRing (BeatIndicatorState& s, const MetronomeState& metronome, double nowMs, bool playing);

} // namespace tq
