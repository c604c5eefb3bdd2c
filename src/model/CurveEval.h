#pragma once

// Turning point lists into values. Every function here is pure and allocates nothing, so it
// may run on the audio thread.

#include "model/NoteData.h"

#include <vector>

namespace tq
{

// (1-u)^3 y0 + 3(1-u)^2 u y1 + 3(1-u) u^2 y2 + u^3 y3
double cubicBezier(double u, double y0, double y1, double y2, double y3) noexcept;

// Semitone offset of a pitch curve at note fraction x (implicit origin, trailing org points skipped).
double evaluatePitchCurve(const PitchPointList& points, double x) noexcept;

// The same for a rendered pitch-LFO curve, whose values are semitones (nothing is skipped).
double evaluatePitchCurve(const CCPointList& points, double x) noexcept;

// Value 0..1 of an expression curve at x; 0.5 for an empty list.
double evaluateExpressionCurve(const CCPointList& points, double x) noexcept;

// Straight lines between points, handles ignored, not clamped; 0 for an empty list.
double evaluatePointCurveAt(const CCPointList& points, double x) noexcept;

// With handles, not clamped; 0 for an empty list.
double evaluatePointCurveClamped(const CCPointList& points, double x) noexcept;

// Whether the pitch curve between note fractions a and b is a straight line within tol.
bool isPitchCurveFlatBetween(const PitchPointList& points, const std::vector<NoteLfo>& regions,
                             double a, double b, double tol) noexcept;

// Speed curve of the LFO generator.
int speedCurveSampleCount(const CCPointList& curve) noexcept;

struct SpeedIntegration
{
    double baseCycles = 0.0;
    double phasePad = 0.0;
    double effectiveCycles = 0.0;
    double averageSpeed = 0.0;
};

SpeedIntegration integrateSpeedCurve(double cycles, int speedAnchor, const CCPointList& curve) noexcept;

}  // namespace tq
