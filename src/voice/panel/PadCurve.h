#pragma once

// The transfer curve of a curve pad as plain functions over its points: segment shapes, the
// value at an input, the input where the curve reaches a value, the samples the engine gets,
// and the repair of a point list read from outside. No window code.

#include "voice/panel/PadPoint.h"

namespace tq
{

constexpr int kPadCurveSamples = 33;
constexpr int kPadMinPoints = 2;
constexpr int kPadMaxPoints = 12;

// The shape of one segment at t (0..1): t when |bend| < 0.001, else t^e for a positive bend and
// 1 - (1 - t)^e for a negative one, with e = 3 |bend| + 1.
float padBendShape (float t, float bend) noexcept;

// The curve at x (clamped to 0..1); x itself with fewer than two points. Not clamped.
float evaluatePadCurve (const PadPointList& points, float x) noexcept;

// The smallest input (0..1, in steps of 1/128 with linear interpolation) where the curve reaches
// v: 0 when v is at or below the curve's start, 1 when the curve never reaches it.
float inversePadCurve (const PadPointList& points, float v) noexcept;

// The curve at k / 32 for k = 0..32 (k / 32 itself with fewer than two points).
void samplePadCurve (const PadPointList& points, float (&samples)[kPadCurveSamples]) noexcept;

// (0, 0), (0.25, 0.25), (0.5, 0.5), (0.75, 0.75), (1, 1), all straight.
PadPointList diagonalPadPoints();

// Makes a list read from a preset or another panel safe to edit: values that are not finite
// become 0, x and y are clamped to 0..1 and bends to -1..1, the points are sorted by x (equal x
// keep their order), a single point becomes a flat line across the square through its y, and
// of more than twelve points the first eleven and the last are kept. An empty list stays empty.
void restorePadPointInvariants (PadPointList& points);

} // namespace tq
