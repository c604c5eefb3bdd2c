#pragma once

// The pure geometry of drawn notes: sample counts, smoothing, ribbon thickness, the outline of a
// note, pitch-marker metrics and where a note's expression points sit on the canvas.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tq
{

// ---- sample counts ---------------------------------------------------------------------------

// Largest LFO rate of a note: cycles per note fraction over its pitch-LFO segments; 0 without.
double maxLfoCycleRate (const NoteData& note);

// Samples of a chop slice covering the fraction f of its note.
int chopSampleCount (double fraction, double maxLfoRate);

// Segments of the outline of a curve note of the given pixel width.
int outlineSampleCount (float widthPx);

// Segments of an expression ribbon over w pixels on rows rowH high.
int ribbonSampleCount (float rowH, float widthPx);

// Gaussian radius for a ribbon of n samples over w pixels; 0 means no smoothing.
int ribbonSmoothingRadius (float widthPx, int samples, float rowH);

// Segments of a curve note whose curve spans cw pixels.
int curveSampleCount (float curveWidthPx);

// Smooths the values in place with a normalised Gaussian of 2 radius + 1 taps, the index clamped
// at both ends; the radius is limited to maxSmoothingRadius. scratch is reused between calls.
constexpr int maxSmoothingRadius = 32;
void smoothGaussian (std::vector<float>& values, int radius, std::vector<float>& scratch);

// Ribbon thickness in pixels for an expression value v on rows rowH high.
float ribbonThickness (float rowH, float value);

// ---- expression ribbon -------------------------------------------------------------------------

// Width source: 1 pressure, 2 slide, 3 pan. True when the note has an edited curve of at least
// two points or a rendered expression-LFO segment for it.
bool hasWidthSourceCurve (const NoteData& note, int source);

// The note's value of a width source at a note fraction (pressure defaults to 1, the others 0.5).
double widthSourceValueAt (const NoteData& note, int source, double phase);

// Ribbon thicknesses at samples + 1 evenly spaced note fractions, smoothed as the spacing asks.
void sampleRibbonThickness (const NoteData& note, int source, float rowH, float widthPx,
                            std::vector<float>& out, std::vector<float>& scratch);

// Closed outline of thicknesses spread evenly over [x, x + w], centred on yc: the top edge
// forward and the bottom edge back, each smoothed through the midpoints of its samples.
juce::Path ribbonOutlinePath (const std::vector<float>& thickness, float x, float widthPx, float yc);

// ---- outline -----------------------------------------------------------------------------------

// The note's body box in pixels and how the curve is placed in it.
struct NoteOutlineFrame
{
    float x = 0.0f, rowTop = 0.0f, width = 0.0f, rowH = 0.0f;
    float defaultLineWidth = 0.35f;                   // fraction of rowH, used when lineW < 0
    std::function<float (double offset)> offsetToPixels;  // vertical pixels of a pitch offset
};

// Stroke width of a curve note's line.
float curveStrokeWidth (const NoteData& note, float rowH, float defaultLineWidth);

// Outline of a note: its rounded body box without a curve, else its curve stroked round.
// Empty for bad input (non-finite or non-positive width or row height).
juce::Path noteOutlinePath (const NoteData& note, const NoteOutlineFrame& frame);

// The curve between note fractions u0 and u1 sampled at samples + 1 points and stroked round with
// the given width. Empty for bad input or an empty range.
juce::Path curveOutlinePath (const NoteData& note, const NoteOutlineFrame& frame, double u0, double u1,
                             int samples, float strokeWidth);

// ---- pitch markers -----------------------------------------------------------------------------

struct NoteMarkerMetrics
{
    float rowH = 0.0f;
    float ppb = 0.0f;
    float markerScale = 1.0f;
    float markerFade = 1.0f;
    juce::Rectangle<float> content;
};

NoteMarkerMetrics makeNoteMarkerMetrics (float rowH, float ppb, juce::Rectangle<float> content);

// Every k-th point marker of a note with n points is drawn.
int markerDecimationStep (int pointCount);

// ---- expression points on notes ------------------------------------------------------------------

struct ExpressionPointView
{
    float keyboardWidth = 0.0f, ppb = 0.0f, viewStartBeat = 0.0f;
    float headerHeight = 0.0f, rowH = 0.0f, scrollRows = 0.0f;
    bool tuningRows = false;
    std::function<float (double pitch)> pitchToY;  // row top; used in tuning-row mode
};

struct ExpressionPointHit
{
    int noteId = -1;
    int pointIndex = -1;

    bool operator== (const ExpressionPointHit& o) const { return noteId == o.noteId && pointIndex == o.pointIndex; }
};

// Vertical centre of the lowest pitch the note's curve reaches.
float expressionBaseline (const NoteData& note, const ExpressionPointView& view);

juce::Point<float> expressionPointPosition (const NoteData& note, const CCPoint& point,
                                            const ExpressionPointView& view);

// First point of the given list (0 pressure, 1 slide, 2 pan) within 8 px both ways.
template <typename Notes>
ExpressionPointHit hitTestExpressionPoints (const Notes& notes, int type, const ExpressionPointView& view,
                                            float x, float y)
{
    for (const NoteData& n : notes)
    {
        const auto& list = n.expressionList (type);
        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto p = expressionPointPosition (n, list[i], view);
            if (std::abs (x - p.x) <= 8.0f && std::abs (y - p.y) <= 8.0f)
                return { n.id, static_cast<int> (i) };
        }
    }
    return {};
}

// Value of a vertical drag of dy pixels (up is negative), 0..1.
double expressionDragToValue (float rowH, float dy);

// Vertical pixel offset of a value above the baseline.
float expressionValueToOffset (float rowH, double value);

} // namespace tq
