#pragma once

// Turns a pitch-LFO region's parameters into the Bezier points it sounds as.

#include "model/NoteData.h"

#include <functional>

namespace tq
{

// The curve an oscillation rides on: note fraction -> semitones.
using LfoBaseCurve = std::function<double(double)>;

// One copy of the shape per cycle, placed by the speed envelope, scaled by the depth and the
// depth envelope, laid over the base curve (or the straight centre line from p0 to p1 when
// there is none). Empty when the region produces nothing.
CCPointList expandLfoSegmentToPoints(const NoteLfo& region, const LfoBaseCurve& base = {});

// One period of a sine as five Bezier points (0, 0), (0.25, 1), (0.5, 0), (0.75, -1), (1, 0):
// the shape a new LFO starts with and the one a phase flip starts from when a shape is empty.
CCPointList makeDefaultSineShape();

}  // namespace tq
