// A curve note's body: its pitch curve as a thick outline (an envelope of discs, or an offset
// polyline when its thickness follows an expression curve), filled and shaded.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "model/CurveEval.h"
#include "pianoroll/paint/notes/RollCurveRender.h"
#include "pianoroll/paint/notes/RollCurveShapes.h"
#include "pianoroll/paint/notes/RollPathFill.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{
// Pixel width of the note's shortest pitch-LFO cycle; 0 without a usable segment.
float shortestLfoCycle (const NoteData& note, float w)
{
    // Zero stands for "none found yet", so the first usable segment replaces it and later ones
    // only when shorter.
    float best = 0.0f;
    for (const auto& seg : note.LFO)
    {
        // The negated comparisons also reject NaN, and a positive cy keeps the division below
        // valid.
        if (! (seg.t1 > seg.t0) || ! (seg.cy > 0.0))
            continue;
        // A segment from 0 to 0.5 with cy 4 in a 400 px note gives 0.5 * 400 / 4 = 50 px a cycle.
        const float c = static_cast<float> ((seg.t1 - seg.t0) * w / seg.cy);
        if (std::isfinite (c) && c > 0.0f && (best == 0.0f || c < best))
            best = c;
    }
    return best;
}

// Counts the base points plus the points of each rendered LFO segment. The cap of 2^30 keeps the
// cast to int in range.
int curvePointCount (const NoteData& note)
{
    size_t n = note.PP.size();
    for (const auto& seg : note.LFO)
        n += seg.GP.size();
    return static_cast<int> (std::min<size_t> (n, 1u << 30));
}

// Both ends of a segment count as inside. A segment without rendered points does not hide the base
// curve, so it is passed over.
bool insideRenderedLfo (const NoteData& note, double t)
{
    return std::any_of (note.LFO.begin(), note.LFO.end(),
                        [t] (const NoteLfo& s) { return ! s.GP.empty() && s.t0 <= t && t <= s.t1; });
}
} // namespace

// Needs a note with at least one pitch point, because front() is read at once. Each early return
// leaves out.note null, which is how callers learn there is nothing to draw; the other fields of
// out may then still hold an earlier note's values.
void buildCurveNoteShapes (const PianoRollEditor& roll, const NoteData& note, float x, float y, float w,
                           RollNoteDrawState& st, CurveNoteShapes& out)
{
    out.note = nullptr;
    out.shading.clear();
    out.lfoTops.clear();
    const float rowH = roll.getRowHeight();
    const auto content = roll.getRollContentArea();
    const auto& settings = AppSettings::getInstance();

    // The curve starts at its first point, not at the note's left edge. With the first point at
    // 0.25 in a 400 px note, cw is 300 px.
    const double t0 = std::clamp (std::isfinite (note.PP.front().t) ? note.PP.front().t : 0.0, 0.0, 1.0);
    const float cw = w - w * static_cast<float> (t0);
    if (! (cw > 0.0f) || ! std::isfinite (cw))
        return;

    // Only the visible part (plus 32 px) is sampled when that saves enough.
    double u0 = t0, u1 = 1.0;
    // Notes with a curve of 4 px or less skip the clipping and are sampled whole.
    if (cw > 4.0f)
    {
        const float lo = std::max (x + w * static_cast<float> (t0), content.getX() - 32.0f);
        const float hi = std::min (x + w, content.getRight() + 32.0f);
        if (! (hi > lo))
            return;
        // Clipping must save over 2 percent. For x = -1000, w = 2000 and a content area from 0 to
        // 800, lo and hi are -32 and 832, so u runs from 0.484 to 0.916.
        if (hi - lo < 0.98f * cw)
        {
            u0 = std::max (t0, static_cast<double> ((lo - x) / w));
            u1 = std::min (1.0, static_cast<double> ((hi - x) / w));
        }
    }
    // Tells the curve's own ends from cuts at the view margin; envelopeEdges is given both flags.
    const bool tipAtStart = u0 <= t0, tipAtEnd = u1 >= 1.0;
    const float rangePx = static_cast<float> (u1 - u0) * w;
    const int samples = curveSampleCount (rangePx);

    // On an EDO grid with steps under a semitone the line is sized for the step: a 0.5 step with
    // 20 px rows gives 10 px. Larger steps keep the row height.
    float lineRowH = rowH;
    if (roll.isEdoGridActive())
        lineRowH = std::min (rowH, static_cast<float> (roll.getEdoStepSemitones()) * rowH);
    const float s = curveStrokeWidth (note, lineRowH, roll.noteWidthFactor);
    // A negative or non-finite lineW means the roll's own factor; zero is kept as a real value.
    const float lineW = note.lineW < 0.0f || ! std::isfinite (note.lineW) ? roll.noteWidthFactor : note.lineW;
    // Thickness limits for an expression-driven width: lineW 0.5 on a 20 px row gives 14 px at
    // most and 0.28 px at least.
    const float thickHi = 1.4f * lineW * lineRowH, thickLo = 0.02f * thickHi;

    const int source = settings.assignWidthSource;
    const bool exprWidth = hasWidthSourceCurve (note, source);
    const float lfoCycle = shortestLfoCycle (note, w);
    // LFO cycles under 8 px go to the disc envelope even when an expression drives the width;
    // halfAt then supplies the varying radius there.
    const bool narrowCycles = lfoCycle > 0.0f && lfoCycle < 8.0f;
    const bool polyline = exprWidth && ! narrowCycles;

    const auto place = NotePlace::at (x, y, w, rowH, note.getExactPitch());
    const auto curveY = [&] (double offset) { return roll.curveYAt (place, offset); };
    const auto halfAt = [&] (double u) {
        if (! exprWidth)
            return 0.5f * s;
        // A non-finite source value counts as 0, so the line falls to its thinnest rather than
        // passing NaN into the path.
        const double v = widthSourceValueAt (note, source, u);
        return 0.5f * (thickLo + (thickHi - thickLo) * static_cast<float> (std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0));
    };

    auto& path = out.body;
    int columns = 0;
    if (polyline)
    {
        // The range starts at zero, so the note's own pitch is part of it even when all points lie
        // to one side.
        double lo = 0.0, hi = 0.0;
        for (const auto& p : note.PP)
            if (std::isfinite (p.p))
                lo = std::min (lo, p.p), hi = std::max (hi, p.p);
        for (const auto& seg : note.LFO)
            for (const auto& p : seg.GP)
                if (std::isfinite (p.v))
                    lo = std::min (lo, p.v), hi = std::max (hi, p.v);
        // Aims at one sample per 3 px of vertical range plus horizontal length. A 3-row swing on
        // 20 px rows over 540 px wants (60 + 540) / 3 = 200. The result is at least samples, but
        // 2000 is the final limit.
        const double wanted = (std::abs (rowH * (hi - lo)) + rangePx) / 3.0;
        const int K = static_cast<int> (std::min (2000.0, std::max (static_cast<double> (samples), wanted)));
        // K steps need K + 1 entries, so that both u0 and u1 are sampled.
        const auto n = static_cast<size_t> (K) + 1;
        st.xs.resize (n);
        st.ys.resize (n);
        st.values.resize (n);
        for (size_t i = 0; i < n; ++i)
        {
            const double u = u0 + (u1 - u0) * static_cast<double> (i) / K;
            st.xs[i] = x + w * static_cast<float> (u);
            st.ys[i] = curveY (note.getPitchOffsetAtPhase (u));
            const double v = widthSourceValueAt (note, source, u);
            st.values[i] = static_cast<float> (std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0);
        }
        // Smoothing runs only when samples lie under 10 px apart, and on the 0 to 1 values, before
        // they are turned into pixels of thickness.
        if (rangePx / static_cast<float> (K) < 10.0f)
            smoothGaussian (st.values, ribbonSmoothingRadius (rangePx, K, rowH), st.smoothing);
        st.thickness.resize (n);
        for (size_t i = 0; i < n; ++i)
            st.thickness[i] = thickLo + (thickHi - thickLo) * st.values[i];
        path = polylineWidthPath (st.xs, st.ys, st.thickness);
    }
    else
    {
        // Uses the whole curve's width, not the visible part, so scrolling does not change the
        // cycle width passed to the sampling.
        const float cycle = envelopeCycleWidth (cw, lfoCycle, curvePointCount (note));
        const auto sampling = envelopeSampling (cw, rangePx, cycle);
        columns = sampling.columns;
        const float rx0 = x + w * static_cast<float> (u0), rx1 = x + w * static_cast<float> (u1);
        st.columns.reset (rx0, rx1, columns);
        const int total = sampling.columns * sampling.oversampling;
        // The bound is inclusive to reach u1. Each column receives several samples when
        // oversampling is above 1, which catches peaks between column positions.
        for (int i = 0; i <= total; ++i)
        {
            const double u = u0 + (u1 - u0) * static_cast<double> (i) / total;
            // Rounding u to float can land just past an end, so px is held within the span given
            // to reset.
            const float px = std::clamp (x + w * static_cast<float> (u), rx0, rx1);
            st.columns.add (px, curveY (note.getPitchOffsetAtPhase (u)), halfAt (u));
        }
        // With more points than samples, some points widen their columns so sharp corners stay.
        const int points = curvePointCount (note);
        if (points > total)
        {
            // The stride limits the extra work to at most three points per column: 1000 points
            // over 100 columns give 1000 / 300 + 1 = 4, so every fourth point is tried.
            const int step = points / (3 * sampling.columns) + 1;
            int index = 0;
            const auto corner = [&] (double t, double value, bool skip) {
                // The counter must advance first, before the other tests can end the condition, so
                // the stride runs over all points in one sequence, skipped ones included.
                if (index++ % step != 0 || skip || ! std::isfinite (t) || t < u0 || t > u1)
                    return;
                st.columns.add (x + w * static_cast<float> (t), curveY (value), halfAt (t));
            };
            // Base points under a rendered segment are not on the drawn curve and would widen
            // columns wrongly.
            for (const auto& p : note.PP)
                corner (p.t, p.p, insideRenderedLfo (note, p.t));
            // Likewise, rendered points outside their own segment's span are left out.
            for (const auto& seg : note.LFO)
                for (const auto& p : seg.GP)
                    corner (p.t, p.v, ! (seg.t0 <= p.t && p.t <= seg.t1));
        }
        // Half the stroke, but at most 22 percent of the curve and at least 1 px: a 10 px stroke
        // gives 5 px on a 100 px curve and 2.2 px on a 10 px one.
        const float tipSpan = std::max (1.0f, std::min (0.5f * s, 0.22f * cw));
        // Has to follow the last add. The edges stay in st because the shading bands below are cut
        // from them too.
        envelopeEdges (st.columns, tipAtStart, tipAtEnd, tipSpan, st.edges);
        path = envelopePath (st.edges);
    }
    if (path.isEmpty())
        return;
    // The note's address and x, y, w are what drawCurveNoteBody compares before reusing these
    // shapes, so they are set only once a body exists.
    out.note = &note;
    out.x = x;
    out.y = y;
    out.w = w;
    out.polyline = polyline;
    if (polyline)
        out.centre = polylineCentrePath (st.xs, st.ys);
    else if (columns > 1 && settings.noteShadingDepth >= 0.01f)
    {
        // The depth scales band widths, not their opacity. The 1 px rims of the default style
        // ignore it.
        const float d = settings.noteShadingDepth;
        // Caps keep bands from growing with thick lines: a 20 px stroke would give 8.4 and 6 px,
        // but gets 6 and 4.5.
        const float e1 = std::min (0.42f * s, 6.0f), e2 = std::min (0.3f * s, 4.5f);
        const auto band = [&] (bool top, float width, float fraction, bool white, float alpha) {
            auto p = envelopeBandPath (st.edges, top, width, fraction);
            if (! p.isEmpty())
                out.shading.push_back ({ std::move (p), white, alpha });
        };
        // Values below 0 take the default style and values above 2 take style 2.
        switch (std::clamp (settings.bentNoteShading, 0, 2))
        {
            // Widths here depend on the depth alone, not on the stroke.
            case 1:
                band (true, d, 0.5f, true, 0.3f);
                band (false, 1.5f * d, 0.5f, false, 0.28f);
                break;
            // Each side gets a wide and a narrow band of equal alpha. Where both white ones
            // overlap, the coverage is 1 - 0.9 * 0.9 = 0.19.
            case 2:
                band (true, e1 * d, 0.45f, true, 0.1f);
                band (true, 0.45f * e1 * d, 0.45f, true, 0.1f);
                band (false, e2 * d, 0.35f, false, 0.11f);
                band (false, 0.45f * e2 * d, 0.35f, false, 0.11f);
                break;
            default:
            {
                band (true, e1 * d, 0.45f, true, 0.2f);
                band (false, e2 * d, 0.35f, false, 0.22f);
                // The two 1 px rims share a colour and never overlap: one fill.
                auto rims = envelopeBandPath (st.edges, true, 1.0f, 0.5f);
                rims.addPath (envelopeBandPath (st.edges, false, 1.0f, 0.5f));
                out.shading.push_back ({ std::move (rims), true, 0.1f });
                break;
            }
        }
    }

    // Tops of the drawn curve over each rendered LFO segment, for the LFO handles.
    for (size_t k = 0; k < note.LFO.size(); ++k)
    {
        const auto& seg = note.LFO[k];
        if (seg.GP.empty())
            continue;
        // Infinity marks a segment where no point qualified; such a segment gets no entry. The
        // smallest y is the highest place on screen, with half the thickness taken off.
        float top = std::numeric_limits<float>::infinity();
        for (const auto& p : seg.GP)
            if (seg.t0 <= p.t && p.t <= seg.t1 && std::isfinite (p.v))
                top = std::min (top, curveY (p.v) - halfAt (p.t));
        if (std::isfinite (top))
            out.lfoTops.emplace_back (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)), top);
    }
}

// Builds the shapes ahead of drawing. The place worked out here has to equal the one later passed
// to drawCurveNoteBody exactly, or that method builds the shapes again.
void buildCurveNoteShapesAsPlaced (const PianoRollEditor& roll, const NoteData& note, RollNoteDrawState& st,
                                   CurveNoteShapes& out)
{
    out.note = nullptr;
    // The places and refusals of drawNoteBody before a curve body.
    const float rowH = roll.getRowHeight();
    const float ppb = roll.getPixelsPerBeat();
    // The test for an empty PP is what allows buildCurveNoteShapes to read the first point. The
    // negated comparisons refuse NaN as well.
    if (note.PP.empty() || note.chop || ! (rowH >= 1.0f) || ! (ppb > 0.0f) || ! (note.len > 0.0) || ! std::isfinite (note.start)
        || ! std::isfinite (note.getExactPitch()))
        return;
    const float x = roll.beatToX (note.start);
    const float w = ppb * static_cast<float> (note.len);
    const auto content = roll.getRollContentArea();
    if (! std::isfinite (x) || ! (w > 0.0f) || content.getX() > x + w || x > content.getRight())
        return;
    if (note.ghosted && roll.isPlaying() && AppSettings::getInstance().hideGhostsDuringPlayback)
        return;
    buildCurveNoteShapes (roll, note, x, roll.pitchToY (note.getExactPitch()), w, st, out);
}

// Uses outlines built beforehand when they match, else builds them, then paints body, centre line
// and shading in that order and records the LFO tops.
void PianoRollEditor::drawCurveNoteBody (juce::Graphics& g, const NoteData& note, bool selected, float x, float y,
                                         float w, float a, const std::function<void()>& setBodyFill)
{
    // A helper thread drawing the note's image has scratch of its own; a band may have the
    // note's outlines built already.
    auto* thread = spriteThreadDrawing;
    auto& st = thread != nullptr ? *thread->scratch : noteDraw;
    const CurveNoteShapes* shapes = thread != nullptr ? thread->curveShapes : nullptr;
    // The floats are compared exactly: a note moved by a fraction of a pixel needs new outlines.
    if (shapes == nullptr || shapes->note != &note || shapes->x != x || shapes->y != y || shapes->w != w)
    {
        // One object per thread lets helper threads build at the same time and reuse path storage.
        // Its content lasts until the next build on the same thread.
        thread_local CurveNoteShapes built;
        buildCurveNoteShapes (*this, note, x, y, w, st, built);
        shapes = &built;
    }
    if (shapes->note == nullptr)
        return;

    fillNoteShape (g, shapes->body, note, selected, a, setBodyFill);

    const auto white = juce::Colours::white, black = juce::Colours::black;
    if (shapes->polyline)
    {
        g.setColour (white.withAlpha (0.15f * a));
        strokePathWithinItsBounds (g, shapes->centre, juce::PathStrokeType (0.8f));
    }
    for (const auto& band : shapes->shading)
    {
        g.setColour ((band.white ? white : black).withAlpha (band.alpha * a));
        fillPathWithinItsBounds (g, band.path);
    }

    for (const auto& [key, top] : shapes->lfoTops)
    {
        // The size is tested before each insert, so the map holds at most maxLfoBandTops + 1
        // entries; clearing drops the tops of other notes too.
        if (st.lfoBandTop.size() > RollNoteDrawState::maxLfoBandTops)
            st.lfoBandTop.clear();
        st.lfoBandTop[key] = top;
    }
}

} // namespace tq
