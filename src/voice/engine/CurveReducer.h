#pragma once

// Reducers for densely sampled curves (recorded pitch curves, expression lanes, sampled
// equations): the Douglas-Peucker keep mask in its two distance modes, the shape-aware
// reducer behind the Musical simplify mode, and its one-segment Bezier fit.
// Pure functions on their arguments; no shared state.

#include "model/NoteData.h"
#include "voice/engine/CurvePointAccess.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tq
{

// How Douglas-Peucker measures a point's distance from the chord of its span.
enum class ChordDistance
{
    perpendicular,  // |(x - x0) dy - (y - y0) dx| / chord length
    vertical,       // |y - chord(x)|
};

struct DouglasPeuckerMode
{
    ChordDistance distance = ChordDistance::perpendicular;
    // Perpendicular: a chord shorter than this measures the straight distance to its first point.
    // Vertical: a chord this wide or narrower measures |y - y0|.
    double degenerateChord = 1e-12;
};

// Douglas-Peucker over points first..last of (xs, ys): sets keep[first], keep[last] and keep[k]
// for every inner point it retains (a point is retained when strictly farther than tolerance).
// Runs on an explicit stack; never clears a mark.
void markDouglasPeuckerSpan(const double* xs, const double* ys, int first, int last, std::uint8_t* keep,
                            double tolerance, DouglasPeuckerMode mode);

using CurveXY = std::pair<double, double>;

// The keep mask of the whole list with the perpendicular distance: one byte per point,
// first and last kept; empty for an empty list.
void markDouglasPeuckerPoints(const std::vector<CurveXY>& points, std::vector<std::uint8_t>& keep, double tolerance);

// The same with the vertical distance; a chord at most degenerateChord wide measures from its
// first point.
void markDouglasPeuckerPointsVertical(const std::vector<CurveXY>& points, std::vector<std::uint8_t>& keep,
                                      double tolerance, double degenerateChord);

// Tolerances of simplifyCurvePoints.
struct CurveSimplifyOptions
{
    double plateauTolerance = 0.05;  // largest value range of a hold
    double minPlateauBeats = 0.1;    // shortest hold
    double extremumTolerance = 0.1;  // least prominence of a kept peak or dip
    double lineTolerance = 0.02;     // vertical Douglas-Peucker tolerance
    double gridBeats = 0.25;         // landmark grid; <= 1e-6 switches landmarks off
    double minSegmentBeats = 0.03;   // least time between kept points; <= 1e-9 switches the clean-up off
    double gridSnapBeats = 0.045;    // landmark distance from a grid line
    double noteStartBeats = 0.0;
    double noteLengthBeats = 1.0;
    double lineFirstDelta = 0.3;     // changes below this are first tried as straight lines
};

// Per-point working arrays of simplifyCurvePoints, filled once per call.
struct CurveSimplifyWork
{
    std::vector<double> t, v;
    std::vector<std::uint8_t> keep, prot, boundary, inside;
    std::vector<std::uint8_t> hasLevel;
    std::vector<double> level;
    std::vector<int> holdNo;

    void reset(std::size_t n);
    double endValue(int i) const noexcept { return hasLevel[static_cast<std::size_t>(i)] ? level[static_cast<std::size_t>(i)] : v[static_cast<std::size_t>(i)]; }
};

// Inner control points of one cubic through the fixed ends (x0, y0) and (x1, y1), fitted by
// least squares to the samples (xs[k], ys[k]) with the curve parameter taken from x (x1 > x0).
// False when the system is singular.
struct CubicControlPoints
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};
bool fitCubicControlPoints(const double* xs, const double* ys, int count, double x0, double y0, double x1, double y1,
                           CubicControlPoints& out);

// One Bezier segment: the out handle of its first point and the in handle of its last.
struct BezierSpanFit
{
    double outX = 0.0, outY = 0.0;
    double inX = 0.0, inY = 0.0;
    bool outSet = false, inSet = false;
};

// Fits one cubic (or a straight line) over points first..last of the working arrays; returns
// its RMS error, 1e9 when the span is rejected.
double fitBezierSpan(const CurveSimplifyWork& work, const CurveSimplifyOptions& options, double fitTol, int first,
                     int last, BezierSpanFit& fit);

// The shape-aware reducer: holds, peaks and on-beat landmarks survive, the rest is filled by
// Douglas-Peucker and merged into Bezier segments. Fewer than 3 points, or a result of fewer
// than 2, return the input.
PitchPointList simplifyCurvePoints(const PitchPointList& points, const CurveSimplifyOptions& options);
CCPointList simplifyCurvePoints(const CCPointList& points, const CurveSimplifyOptions& options);

// The points of a pitch or expression list that perpendicular Douglas-Peucker keeps on
// (time, value) with the given tolerance (handles included as they are).
template <typename List>
List reduceByDouglasPeucker(const List& points, double tolerance)
{
    std::vector<CurveXY> xy;
    xy.reserve(points.size());
    for (const auto& q : points)
        xy.emplace_back(q.t, curvepoint::value(q));
    std::vector<std::uint8_t> keep;
    markDouglasPeuckerPoints(xy, keep, tolerance);
    List out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i] != 0)
            out.push_back(points[i]);
    return out;
}

// Keeps the points of `points` whose mask byte is set.
template <typename List>
List keepMarkedPoints(const List& points, const std::vector<std::uint8_t>& keep)
{
    List out;
    for (std::size_t i = 0; i < points.size() && i < keep.size(); ++i)
        if (keep[i] != 0)
            out.push_back(points[i]);
    return out;
}

}  // namespace tq
