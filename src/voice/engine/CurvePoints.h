#pragma once

// Edits of Bezier point lists that keep the curve's shape.

#include "model/NoteData.h"

namespace tq::CurvePoints
{

// Inserts a point at time x without changing the evaluated curve (a Bezier segment is split
// in two). Returns the index of the point at x: an existing point within 1e-6 of x, or the
// new one; -1 when x lies outside the curve (or the list has fewer than 2 points).
int splitAt(PitchPointList& points, double x);
int splitAt(CCPointList& points, double x);

}  // namespace tq::CurvePoints
