/*
 * Turns note data and view sizes into sample counts, pixel thicknesses, paths and canvas
 * positions, with no state kept between calls. For a ribbon, sampleRibbonThickness picks the
 * count, reads the width source, smooths and maps to pixels, giving the list that
 * ribbonOutlinePath takes. For a note body, noteOutlinePath returns a rounded box or hands the
 * curve to curveOutlinePath with a sample count and stroke width chosen here. Expression points
 * are placed upward from expressionBaseline, and the two drag conversions use the same five-row
 * scale.
 */
#include "pianoroll/paint/notes/RollNoteShapes.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
bool finitePositive (float v) { return std::isfinite (v) && v > 0.0f; }

// Truncates a count, keeping non-finite and huge values inside int range.
int toCount (double v, int lo, int hi)
{
    // NaN compares false with 0 and so gives lo, as minus infinity does; plus infinity gives hi.
    if (! std::isfinite (v))
        return v > 0 ? hi : lo;
    // The clamp runs in double before the cast, because converting a double outside int range is
    // undefined.
    return static_cast<int> (std::clamp (v, static_cast<double> (lo), static_cast<double> (hi)));
}
} // namespace

double maxLfoCycleRate (const NoteData& note)
{
    double rate = 0.0;
    for (const auto& seg : note.LFO)
    {
        // The floor on the length keeps a zero-length segment from dividing by zero. Four cycles
        // over 0.0 to 0.5 give a rate of 8.
        const double r = seg.cy / std::max (1e-6, seg.t1 - seg.t0);
        if (std::isfinite (r))
            rate = std::max (rate, r);
    }
    return rate;
}

// Takes the larger of 128 samples per whole note and 16 per LFO cycle, within 16 to 1024. A
// fraction of 0.5 at rate 40 gives 64 against 320, so 320.
int chopSampleCount (double fraction, double maxLfoRate)
{
    const double f = std::isfinite (fraction) ? std::max (0.0, fraction) : 0.0;
    int n = std::max (16, toCount (128.0 * f, 0, 1024));
    if (maxLfoRate > 0.0)
        n = std::max (n, toCount (std::ceil (maxLfoRate * f * 16.0), 0, 1024));
    return std::min (n, 1024);
}

int outlineSampleCount (float widthPx)
{
    return toCount (widthPx / 3.0, 4, 400);
}

int ribbonSampleCount (float rowH, float widthPx)
{
    const double w = std::isfinite (widthPx) ? std::max (0.0f, widthPx) : 0.0;
    // The cap is never below 200, so it stays above the lower limit of 8 passed to toCount. At 600
    // px and rowH 42, three times 200 samples is 600, cut to 480.
    const double hi = std::clamp (0.8 * w, 200.0, 600.0);
    const double rows = std::isfinite (rowH) ? std::max (1.0, rowH / 14.0) : 1.0;
    return toCount (rows * w / 3.0, 8, static_cast<int> (hi));
}

int ribbonSmoothingRadius (float widthPx, int samples, float rowH)
{
    int f = 0;
    const double spacing = samples > 0 ? widthPx / static_cast<double> (samples) : 0.0;
    // Written as a negation so that a NaN spacing enters the branch too and, like zero or negative
    // spacing, gets radius 6. A spacing of 5 px gives 2; from 10 px on there is none.
    if (! (spacing >= 10.0))
        f = spacing > 0.0 ? toCount (10.0 / spacing, 1, 6) : 6;
    // Tall rows only raise the radius: rowH 75 asks for at least 3, even where the spacing asked
    // for none.
    if (rowH > 30.0f)
        f = std::max (f, toCount (rowH / 25.0, 1, 4));
    return f;
}

// Wider curves get sparser samples up to 100 px, then one per 4 px: 18 px gives 6, 60 px gives 10
// and 400 px gives 100.
int curveSampleCount (float cw)
{
    if (! std::isfinite (cw))
        return 4;
    cw = std::max (0.0f, cw);
    if (cw < 20.0f)
        return std::max (4, static_cast<int> (cw / 3.0f));
    if (cw < 100.0f)
        return static_cast<int> (cw / 6.0f);
    return toCount (cw / 4.0, 25, 1 << 24);
}

void smoothGaussian (std::vector<float>& values, int radius, std::vector<float>& scratch)
{
    if (radius <= 0 || values.size() < 2)
        return;

    // The kernel below is a fixed-size stack array, so a larger radius would write past its end.
    radius = std::min (radius, maxSmoothingRadius);
    const int taps = 2 * radius + 1;
    float k[2 * maxSmoothingRadius + 1];
    float sum = 0.0f;
    // The radius serves as the standard deviation, so the outermost taps still weigh about 0.61 of
    // the centre. Radius 1 gives 0.274, 0.452, 0.274 once normalised.
    const float twoF2 = 2.0f * static_cast<float> (radius * radius);
    for (int i = 0; i < taps; ++i)
    {
        const float d = static_cast<float> (i - radius);
        k[i] = std::exp (-d * d / twoF2);
        sum += k[i];
    }
    for (int i = 0; i < taps; ++i)
        k[i] /= sum;

    // Reads come from this copy; reading values while overwriting them would smooth already
    // smoothed samples again.
    scratch.assign (values.begin(), values.end());
    const int n = static_cast<int> (values.size());
    for (int j = 0; j < n; ++j)
    {
        float acc = 0.0f;
        for (int i = 0; i < taps; ++i)
            acc += k[i] * scratch[static_cast<size_t> (std::clamp (j + i - radius, 0, n - 1))];
        values[static_cast<size_t> (j)] = acc;
    }
}

// Linear from a thin line at value 0 to more than the row at value 1: rowH 24 gives 0.48 px and 30
// px.
float ribbonThickness (float rowH, float value)
{
    const float thin = 0.02f * rowH;
    return thin + ((rowH - 4.0f) * 1.5f - thin) * value;
}

// spriteArea asks this too: a true result widens the image padding of a note without pitch points
// from 8 px to rowH + 8.
bool hasWidthSourceCurve (const NoteData& note, int source)
{
    if (source < 1 || source > 3)
        return false;
    const int type = source - 1;
    const bool edited = type == 0 ? note.prEd : (type == 1 ? note.slEd : note.paEd);
    if (edited && note.expressionList (type).size() >= 2)
        return true;
    return std::any_of (note.ExprLFO.begin(), note.ExprLFO.end(),
                        [type] (const ExprLfo& e) { return e.type == type && ! e.EAP.empty(); });
}

double widthSourceValueAt (const NoteData& note, int source, double phase)
{
    const int type = std::clamp (source - 1, 0, 2);
    // Both segment ends are inclusive and the first match wins, so a phase shared by two segments
    // belongs to the one earlier in the list. A match overrides the note's own curve.
    for (const auto& e : note.ExprLFO)
        if (e.type == type && e.t0 <= phase && phase <= e.t1 && ! e.EAP.empty())
            return evaluateExpressionCurve (e.EAP, phase);
    const auto& list = note.expressionList (type);
    if (list.empty())
        return type == 0 ? 1.0 : 0.5;
    return evaluateExpressionCurve (list, phase);
}

void sampleRibbonThickness (const NoteData& note, int source, float rowH, float widthPx,
                            std::vector<float>& out, std::vector<float>& scratch)
{
    const int n = ribbonSampleCount (rowH, widthPx);
    out.resize (static_cast<size_t> (n) + 1);
    for (int k = 0; k <= n; ++k)
    {
        const double v = widthSourceValueAt (note, source, static_cast<double> (k) / n);
        // A non-finite value becomes 0 here, since smoothing would otherwise spread it over all
        // neighbours within the radius. Smoothing values in 0..1 keeps them there, so the mapping
        // to pixels comes last.
        out[static_cast<size_t> (k)] = static_cast<float> (std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0);
    }
    smoothGaussian (out, ribbonSmoothingRadius (widthPx, n, rowH), scratch);
    for (auto& v : out)
        v = ribbonThickness (rowH, v);
}

juce::Path ribbonOutlinePath (const std::vector<float>& thickness, float x, float widthPx, float yc)
{
    juce::Path path;
    const int count = static_cast<int> (thickness.size());
    if (count < 2 || ! finitePositive (widthPx) || ! std::isfinite (x) || ! std::isfinite (yc))
        return path;

    const auto px = [&] (int k) { return x + widthPx * static_cast<float> (k) / static_cast<float> (count - 1); };
    const auto edge = [&] (int k, float side) {
        return juce::Point<float> (px (k), yc + side * 0.5f * thickness[static_cast<size_t> (k)]);
    };
    // One edge through the midpoints of its samples; straight with two samples only.
    const auto run = [&] (float side, bool forward) {
        // The backward run mirrors the index, so the bottom edge goes from right to left and the
        // outline continues around the ribbon.
        const auto pt = [&] (int i) { return edge (forward ? i : count - 1 - i, side); };
        if (count <= 2)
        {
            for (int i = 0; i < count; ++i)
                path.lineTo (pt (i));
            return;
        }
        // On the bottom run this line draws the right end of the ribbon; closeSubPath draws the
        // left end.
        path.lineTo (pt (0));
        for (int i = 1; i < count - 1; ++i)
        {
            // Inner samples are control points and the curve passes through the midpoints. With
            // five samples the last curve ends between samples 3 and 4, so a straight line
            // finishes the edge.
            const auto mid = (pt (i) + pt (i + 1)) * 0.5f;
            path.quadraticTo (pt (i), mid);
        }
        path.lineTo (pt (count - 1));
    };
    path.startNewSubPath (edge (0, -1.0f));
    run (-1.0f, true);
    run (1.0f, false);
    path.closeSubPath();
    return path;
}

// A negative lineW means unset. At 0.35, rowH 22 gives 7.7 px, while rowH 3 would give 1.05 and is
// raised to 1.5.
float curveStrokeWidth (const NoteData& note, float rowH, float defaultLineWidth)
{
    const float lw = note.lineW < 0.0f ? defaultLineWidth : note.lineW;
    return std::max (1.5f, rowH * lw);
}

juce::Path noteOutlinePath (const NoteData& note, const NoteOutlineFrame& frame)
{
    juce::Path path;
    if (! finitePositive (frame.width) || ! finitePositive (frame.rowH) || ! std::isfinite (frame.x)
        || ! std::isfinite (frame.rowTop))
        return path;

    if (note.PP.empty() && note.LFO.empty())
    {
        path.addRoundedRectangle (frame.x, frame.rowTop, frame.width, frame.rowH,
                                  std::min (0.3f * frame.rowH, 3.0f));
        return path;
    }

    return curveOutlinePath (note, frame, 0.0, 1.0, outlineSampleCount (frame.width),
                             curveStrokeWidth (note, frame.rowH, frame.defaultLineWidth));
}

juce::Path curveOutlinePath (const NoteData& note, const NoteOutlineFrame& frame, double u0, double u1,
                             int samples, float strokeWidth)
{
    juce::Path path;
    if (! finitePositive (frame.width) || ! finitePositive (frame.rowH) || ! std::isfinite (frame.x)
        || ! std::isfinite (frame.rowTop) || ! finitePositive (strokeWidth) || ! std::isfinite (u0)
        || ! std::isfinite (u1) || u1 < u0 || samples < 1)
        return path;

    const float yc = frame.rowTop + frame.rowH * 0.5f;
    juce::Path centre;
    for (int i = 0; i <= samples; ++i)
    {
        const double u = u0 + (u1 - u0) * i / samples;
        const double offset = note.getPitchOffsetAtPhase (u);
        // Canvas y grows downward, hence the minus: without a converter, an offset of 2 on 20 px
        // rows moves the point up 40 px.
        const float dy = frame.offsetToPixels ? frame.offsetToPixels (offset)
                                              : static_cast<float> (-offset * frame.rowH);
        const float px = frame.x + frame.width * static_cast<float> (u);
        const float py = yc + (std::isfinite (dy) ? dy : 0.0f);
        if (i == 0)
            centre.startNewSubPath (px, py);
        else
            centre.lineTo (px, py);
    }
    // The round caps reach half the stroke width past both ends of the sampled range.
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    stroke.createStrokedPath (path, centre);
    return path;
}

NoteMarkerMetrics makeNoteMarkerMetrics (float rowH, float ppb, juce::Rectangle<float> content)
{
    NoteMarkerMetrics m;
    m.rowH = rowH;
    m.ppb = ppb;
    // Full size from 22 px rows up, 0.5 at 11 px. The fade below runs from 0 at 7 px to 1 at 13
    // px.
    m.markerScale = std::clamp (rowH / 22.0f, 0.45f, 1.0f);
    m.markerFade = std::clamp ((rowH - 7.0f) / 6.0f, 0.0f, 1.0f);
    m.content = content;
    return m;
}

int markerDecimationStep (int pointCount)
{
    // Rounds the division up so at most 800 markers remain: 801 points give step 2, 1601 give 3.
    return pointCount <= 800 ? 1 : (pointCount + 799) / 800;
}

float expressionBaseline (const NoteData& note, const ExpressionPointView& view)
{
    // Starting from the note's own pitch means points above it never raise the baseline.
    double m = note.nn;
    for (const auto& p : note.PP)
        if (std::isfinite (p.p))
            m = std::min (m, note.nn + p.p);

    if (view.tuningRows && view.pitchToY)
        return view.pitchToY (m) + view.rowH * 0.5f;

    // The whole row and the remainder are placed separately: 59.6 takes row 60 and then moves 0.4
    // rows down.
    const double r = std::round (m);
    return static_cast<float> (view.headerHeight + (127.0 - r - view.scrollRows) * view.rowH
                               - (m - r) * view.rowH + view.rowH * 0.5);
}

// The time is a fraction of the note's length, and value 1 lies five rows above the baseline.
// hitTestExpressionPoints measures against this position.
juce::Point<float> expressionPointPosition (const NoteData& note, const CCPoint& point,
                                            const ExpressionPointView& view)
{
    const double x = view.keyboardWidth + view.ppb * (note.start - view.viewStartBeat)
                     + view.ppb * note.len * point.t;
    const double y = expressionBaseline (note, view) - 5.0 * view.rowH * point.v;
    return { static_cast<float> (x), static_cast<float> (y) };
}

// With rowH 20, dragging up 50 px gives 0.5; dragging down gives 0. The negated test also turns
// away a NaN row height before the division.
double expressionDragToValue (float rowH, float dy)
{
    if (! (rowH >= 0.001f) || ! std::isfinite (dy))
        return 0.0;
    return std::clamp (-static_cast<double> (dy) / (5.0 * rowH), 0.0, 1.0);
}

// Inverse of expressionDragToValue within 0..1, but without its clamp: 0.5 on 20 px rows gives
// -50.
float expressionValueToOffset (float rowH, double value)
{
    return static_cast<float> (-(5.0 * rowH * value));
}

} // namespace tq
