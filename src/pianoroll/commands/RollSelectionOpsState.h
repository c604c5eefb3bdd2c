#pragma once

// The drag of a selected-notes box handle, and the curve helpers of the curve clipboard.

#include "model/NoteData.h"

#include <map>
#include <vector>

namespace tq
{

struct BoxDragSnapshot
{
    double start = 0.0, length = 0.0;
    int noteNumber = 60;
    PitchPointList points;
    double fineOffset = 0.0;
};

struct BoxDragState
{
    bool active = false;
    int handle = -1;  // 0 top-left, clockwise to 7 left-middle
    double startBeat = 0.0, endBeat = 0.0, lowPitch = 0.0, highPitch = 0.0;  // bounds at the start
    std::map<int, BoxDragSnapshot> snapshot;
    double timeGrabOffset = 0.0;   // beats
    double pitchGrabOffset = 0.0;  // semitones
};

// The point of the curve at t moved to newT: a copy of a point lying within 1e-6 of t (its
// handles' x scaled), else a new point with the curve's value at t and no handles.
PitchPoint curvePointAtBoundary (const PitchPointList& points, double t, double newT, double handleScale);

// 0.5 for no points; the first or last value outside them; linear between (the earlier
// point's value where two points share a time).
double interpolateLaneValue (const CCPointList& points, double t);

// A transposed pitch: the note number and the fine offset left over.
struct RollPitchResult { int noteNumber = 60; double fineOffset = 0.0; };

} // namespace tq
