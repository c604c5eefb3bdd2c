#pragma once

// The curve form every library file shares: an array with one object
// {"t", "v", "hix", "hiy", "hox", "hoy", "hb"} per point, in list order.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

namespace tq
{

// One object per point with the seven members in that order; an empty list gives the void
// var, which the JSON writer emits as null.
juce::var curvePointsToVar (const CCPointList& points);

// One point per array element, in file order, neither sorted nor clamped. A missing member
// (or null, or a number that is not finite) counts as 0 / false; numbers are converted the
// way var converts them (a numeric string as its number, true as 1). An element that is not
// an object gives a point with every field at its default; a value that is not an array
// gives no points. Keys are matched case-sensitively.
CCPointList varToCurvePoints (const juce::var& value);

} // namespace tq
