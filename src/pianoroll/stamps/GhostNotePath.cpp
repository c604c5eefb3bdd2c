/*
 * Builds one fillable path for a ghost note. The note's length is treated as a phase from 0 to 1
 * that maps linearly onto the frame's width, and a local function turns a phase range into a bar
 * or a stroked pitch line. The rest of the code picks the ranges: the whole note, or, when it is
 * chopped, the part before the slices, the shortened slices and the part after them.
 */
#include "pianoroll/stamps/GhostNotePath.h"

#include <algorithm>
#include <cmath>

namespace tq
{

juce::Path makeGhostNotePath (const NoteData& note, const GhostNoteFrame& f)
{
    juce::Path path;
    const float x = f.x, w = f.width;
    // Written as a negation so that a NaN width is rejected as well; notes wholly outside the grid
    // also give an empty path.
    if (! (w > 0.0f) || ! std::isfinite (x) || x + w < f.gridLeft || x > f.gridRight)
        return path;
    const float y0 = f.rowTop, centre = y0 + f.rowH / 2.0f;
    float band = f.rowH;
    // Where a row covers less than a semitone the line gets thinner in proportion: height 20 at a
    // step of 0.5 gives a band of 10.
    if (f.rowStepSemitones < 1.0)
        band = std::min (band, static_cast<float> (f.rowH * f.rowStepSemitones));
    const float lineWidth = note.lineW < 0.0f ? f.defaultLineWidth : note.lineW;
    const float thickness = std::max (1.5f, lineWidth * band);
    double density = 0.0;
    // The largest ratio found adds points to the line below. The floor of 1e-6 avoids a division
    // by zero when t0 and t1 coincide.
    for (const auto& l : note.LFO)
        if (! l.GP.empty())
            density = std::max (density, l.cy / std::max (l.t1 - l.t0, 1e-6));

    const auto segment = [&] (double a, double b, bool followCurve)
    {
        const float segmentWidth = w * static_cast<float> (b - a);
        if (segmentWidth < 0.5f)
            return;
        if (note.PP.empty())
        {
            path.addRoundedRectangle (x + w * static_cast<float> (a), y0, segmentWidth, f.rowH, 2.0f);
            return;
        }
        // One step per 3 pixels, or more where the density asks for it: a whole note 90 pixels
        // wide with density 4 gets max (30, 64) = 64 steps. The cap of 1024 bounds the work for
        // each segment.
        int n = std::max (static_cast<int> (std::floor (segmentWidth / 3.0f)),
                          static_cast<int> (std::ceil ((b - a) * density * 16.0)));
        n = std::min (n, 1024);
        if (n <= 1)
            n = 2;
        const double offsetA = note.getPitchOffsetAtPhase (a), offsetB = note.getPitchOffsetAtPhase (b);
        juce::Path line;
        for (int i = 0; i <= n; ++i)
        {
            const double u = static_cast<double> (i) / n;
            const double phase = a + (b - a) * u;
            // When the curve is not followed, the segment is a straight line between the pitch
            // offsets at its two ends.
            const double offset = followCurve ? note.getPitchOffsetAtPhase (phase) : offsetA + (offsetB - offsetA) * u;
            const juce::Point<float> p (x + w * static_cast<float> (phase), centre + (f.offsetToPixels ? f.offsetToPixels (offset) : 0.0f));
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
        // The line is converted to an outline so that it can be filled together with the plain
        // bars.
        juce::Path stroked;
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, line);
        path.addPath (stroked);
    };

    const auto& chop = note.chopSettings;
    if (! note.chop || chop.CRG.empty())
    {
        segment (0.0, 1.0, true);
        return path;
    }
    const double rs = chop.rs, re = chop.re;
    if (rs > 0.001)
        segment (0.0, rs, true);
    for (const auto& slice : chop.CRG)
    {
        // Slice bounds are fractions of the range rs..re: with 0.2 and 0.8, a slice from 0.5 to 1
        // covers phases 0.5 to 0.8.
        const double p0 = rs + (re - rs) * slice.s, p1 = rs + (re - rs) * slice.e;
        // The curve is read once, at the slice's middle, and a higher value cuts more off the end:
        // 0.25 on a slice 0.2 long keeps 0.15, and 1 drops the slice.
        const double gate = std::clamp (chop.getCurveValueAt ((slice.s + slice.e) / 2.0), 0.0, 1.0);
        const double kept = (p1 - p0) * (1.0 - gate);
        if (kept < 0.001)
            continue;
        segment (p0, p0 + kept, chop.curve);
    }
    if (re < 0.999)
        segment (re, 1.0, true);
    return path;
}

} // namespace tq
