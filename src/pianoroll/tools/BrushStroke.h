#pragma once

// The pure steps that turn a painted stroke into notes: the cut at reversals in time, the
// Douglas-Peucker keep marks, the least-squares handles of one span and the curve points of
// one leg.

#include "model/NoteData.h"

#include <vector>

namespace tq
{

// One freehand sample: a time position (beats for the brush, analysis frames for a trace)
// and a fractional MIDI pitch.
struct StrokePoint
{
    double beat = 0.0, pitch = 0.0;
};

using StrokePoints = std::vector<StrokePoint>;

// A point of a leg in curve space: time fraction t, semitones v from the note's pitch.
struct CurveSample
{
    double t = 0.0, v = 0.0;
};

struct SpanHandles
{
    double outX = 0.0, outY = 0.0;  // at the span's first point
    double inX = 0.0, inY = 0.0;    // at its last point
};

struct SpanFit
{
    SpanHandles handles;
    double error = 0.0;
    int worst = -1;
};

// Cuts the stroke wherever it turns back in time by more than threshold beats; neighbouring
// legs share their turning point. Short end hooks (< 2.5 threshold) and short inner legs
// (< threshold) are dropped; never empty for a stroke of at least one point.
std::vector<StrokePoints> splitStrokeAtReversals (const StrokePoints& points, double threshold);

// Marks the points between i and j that lie farther than epsilon from the chord (iterative
// on the right, recursive on the left).
void markRdpKeepers (const std::vector<CurveSample>& P, int i, int j, double epsilon, std::vector<bool>& keep);

// The largest deviation of the points strictly between a and b from the two-point curve with
// the given handles, and the index of its first occurrence (-1 without interior points).
std::pair<double, int> spanMaxError (const std::vector<CurveSample>& P, int a, int b, const SpanHandles& handles);

// Least-squares handles of the span a..b, kept only when they beat the straight line.
SpanFit fitSpanHandles (const std::vector<CurveSample>& P, int a, int b, double threshold);

// The pitch points of one leg already in curve space (sorted by t): kept by Douglas-Peucker at
// epsilon, refined where a fitted span still misses by more than 0.4 epsilon (at most 8 passes),
// with fitted handles; first time 0, last time 1.
PitchPointList buildStrokeCurve (const std::vector<CurveSample>& P, double epsilon);

// One note of a leg: its pitch, start and length and its curve.
struct StrokeNote
{
    int pitch = 60;
    double start = 0.0, length = 0.25;
    PitchPointList points;
};

// The note of one leg: start at its earliest beat (or `snappedStart` when given), pitch the
// rounded mean (0..127), length at least minLength.
StrokeNote strokeLegToNote (const StrokePoints& leg, double minLength, double epsilon, const double* snappedStart);

} // namespace tq
