#pragma once

// The LFO generator's built-in shapes and envelopes and the pure rules behind its readouts:
// the rate text with the engine cap, the cycles hint, what a typed cycle count or depth reads
// as, the shape grid's rows for a depth, and the grid steps.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

// Shapes of the eight shape buttons (0 sine, 1 triangle, 2 saw, 3 square, 4 spike, 5 bump,
// 6 pulse, 7 dip); an index outside 0..7 gives the sine.
CCPointList lfoButtonShape (int index);
inline constexpr int kLfoShapeCount = 8;

// The five envelope buttons, left to right: flat (flatLfoEnvelope), rise, fall, triangle, hump
// (values 0..1).
CCPointList lfoButtonEnvelope (int index);
inline constexpr int kLfoEnvelopeCount = 5;

// The inputs of the rate readout.
struct LfoRateInputs
{
    double t0 = 0.0, t1 = 1.0;
    double noteBeats = 4.0;
    double tempoBpm = 120.0;
    double cycles = 4.0;
    int speedAnchor = 0;
    CCPointList speedEnvelope;
    double engineCapHz = 0.0;  // 0: no cap
};

// "2.00 Hz  (1.00 cy/beat)", with "  |  over ~229 Hz engine cap" above the cap; "0 Hz" when
// the speed is 0.001 or less.
juce::String formatLfoRateReadout (const LfoRateInputs& in, double speed);

// The cycles value label's tooltip for the cycle count and the count the speed curve makes of it.
juce::String lfoCyclesHint (double cycles, double effectiveCycles);

// A typed cycle count ("2.5") or rate ("5hz", in hertz over the span's seconds); empty when it
// lies outside 0.1..1000.
std::optional<double> readTypedCycles (const juce::String& text, double t0, double t1, double noteBeats, double tempoBpm);
// A typed depth: the leading number (0 when there is none); empty outside 0..48.
std::optional<double> readTypedDepth (const juce::String& text);

// The semitone count n a depth shows (at least 1) and the shape grid's rows for it.
int lfoDepthSemitones (double depth);
int lfoShapeRowsForDepth (double depth);

// One step up (+1) or down (-1) the grid counts 2, 3, 4, 6, 8, 12, 16, 24, 32 from the entry
// nearest to n (the smaller on a tie).
int stepGridCount (int n, int direction);

} // namespace tq
