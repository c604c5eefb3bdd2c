#pragma once

// The last clean-up pass over a recorded note: snapped levels, easy glides, light time
// quantise; the same straight-or-eased re-fit for an expression lane; and the removal of a
// pitch curve that carries nothing.

#include "voice/engine/TakePolishParams.h"
#include "model/NoteData.h"

namespace tq
{

// Polishes the note's pitch curve in place; LFO regions are left alone. gridBeats <= 1e-9
// switches the time quantise off. Returns whether the note changed.
bool TakePolish(NoteData& note, double gridBeats, const TakePolishParams& params);

// Tolerances of polishLanePoints (lane values 0..1).
struct LanePolishOptions
{
    double holdTolerance = 0.05;   // value range of a hold; flat limit of the keep test
    double lineFirstDelta = 0.1;   // changes below this are first tried as straight lines
    double lineRms = 0.05;
    double maxError = 0.1;
    double errorPerChange = 0.1;   // eased RMS limit per unit of change
    double spikeHeight = 0.18;
    double minHoldBeats = 0.12;
    double edgeSnap = 0.05;        // hold levels this close to 0 or 1 snap there
    double noteLengthBeats = 1.0;
    double maxHoldBeats = 0.0;     // 0: holds of any length
};

// Replaces holds by two points at their mean and re-fits the rest; returns whether the list
// changed.
bool polishLanePoints(CCPointList& points, const LanePolishOptions& options);

// Empties a pitch curve that lies within 0.02 semitone of 0 with no handles, on a note
// without pitch-LFO regions; returns whether it did.
bool clearFlatPitchCurve(NoteData& note);

}  // namespace tq
