#pragma once

// Scan layers whose audio has a BPM follow the project tempo: once a changed tempo has held
// for 400 ms, each such layer that is not loading is loaded again at it.

#include "processor/recording/ScanLayers.h"

#include <juce_core/juce_core.h>

namespace tq
{

struct ScanTempoFollow
{
    static constexpr juce::uint32 kSettleMs = 400;

    // Call on every timer tick with the project tempo and the time. Returns the number of
    // layers reloaded.
    int step (ScanLayerList& layers, double tempo, juce::uint32 nowMs);

    double lastTempo = -1.0;
    juce::uint32 changedAt = 0;
    bool pending = false;
};

} // namespace tq
