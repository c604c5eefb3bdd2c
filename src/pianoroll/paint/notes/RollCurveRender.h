#pragma once

// Outlines of thick curves from sampled points: the envelope of discs along the curve (binned
// into pixel columns, with rounded tips) and the offset polyline with round caps, plus the
// shading bands laid along an envelope's edges. Pure functions of sample arrays.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// ---- envelope ----------------------------------------------------------------------------------

// How finely a curve is binned: columns and samples per column.
struct EnvelopeSampling
{
    int columns = 2;
    int oversampling = 1;
};

// Pixel width of the shortest LFO cycle, or (shortestCycle <= 0) four times the width over the
// point count; infinite with fewer than two points. Then the columns and oversampling for a
// drawn range rangePx wide of a curve cw wide.
float envelopeCycleWidth (float cw, float shortestCycle, int pointCount);
EnvelopeSampling envelopeSampling (float cw, float rangePx, float cycleWidth);

// Per column of [x0, x1]: the smallest and largest y of its samples and the largest half
// thickness. A column without samples has top > bottom.
struct CurveColumns
{
    float x0 = 0.0f, x1 = 0.0f;
    std::vector<float> top, bottom, half;

    int size() const { return static_cast<int> (top.size()); }
    float columnWidth() const { return size() > 0 ? (x1 - x0) / static_cast<float> (size()) : 0.0f; }
    float centre (int j) const { return x0 + (static_cast<float> (j) + 0.5f) * columnWidth(); }

    void reset (float from, float to, int columns);
    // Widens the extremes of the column holding x; nothing outside [x0, x1] or for non-finite input.
    void add (float x, float y, float halfThickness);
};

// The closed outline's edges, at the range start, every column centre and the range end.
struct EnvelopeEdges
{
    std::vector<float> x, top, bottom;

    int size() const { return static_cast<int> (x.size()); }
    void clear() { x.clear(); top.clear(); bottom.clear(); }
};

// Union of discs (radius = the column's half thickness) over the columns. Within tipSpan of a
// range end that is a real end of the curve, the edges are pulled toward their middle.
void envelopeEdges (const CurveColumns& columns, bool tipAtStart, bool tipAtEnd, float tipSpan, EnvelopeEdges& out);

// The outline: top edge forward, bottom edge back, closed. Empty for fewer than two points.
juce::Path envelopePath (const EnvelopeEdges& edges);

// A band between the top (or bottom) edge and that edge moved inward by
// min(width, fraction x local thickness). Empty when nothing is left.
juce::Path envelopeBandPath (const EnvelopeEdges& edges, bool topEdge, float width, float fraction);

// ---- polyline ----------------------------------------------------------------------------------

// Offset outline of the polyline through (xs, ys) with the given full thickness per point: one
// side forward through midpoint quadratics, a round cubic cap, the other side back, a cap.
// Empty for fewer than two points or non-finite input.
juce::Path polylineWidthPath (const std::vector<float>& xs, const std::vector<float>& ys,
                              const std::vector<float>& thickness);

// The centre line itself, as an open path.
juce::Path polylineCentrePath (const std::vector<float>& xs, const std::vector<float>& ys);

} // namespace tq
