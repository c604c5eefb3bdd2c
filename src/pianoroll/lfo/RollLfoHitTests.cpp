// LFO segments on notes: their curve bounds, band tops, band curves, shape points and depth
// handles, and the hit tests over them. Below 8 pixels per beat the LFO tests find nothing.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{
// Turns a note's LFO segments into screen geometry and finds which segment, band curve or depth
// stem lies under a pixel. The geometry builds up in steps: the highest generated point gives the
// curve bounds, these give the segment's edges and band top, and the band curve and stem positions
// rest on those. A segment without GP points therefore has no band curve or stem to hit.
// lfoBandLift keeps curve, shape points and stem at the same height.
bool validSegment (const NoteData& note, int seg) { return seg >= 0 && seg < static_cast<int> (note.LFO.size()); }
constexpr int kBandSamples = 48;
} // namespace

// Finds the generated point highest on screen and returns a position 18 pixels above it. The
// earliest point wins a tie, and if no finite height is found the note's centre is used.
bool PianoRollEditor::getLfoSegmentCurveBounds (const NoteData& note, int seg, float& x, float& y, double& time) const
{
    if (! validSegment (note, seg) || note.LFO[static_cast<size_t> (seg)].GP.empty())
        return false;
    const auto& s = note.LFO[static_cast<size_t> (seg)];
    const auto place = placeNote (note);
    float bestY = std::numeric_limits<float>::infinity();
    size_t best = 0;
    for (size_t i = 0; i < s.GP.size(); ++i)
    {
        const float py = curveYAt (place, s.GP[i].v);
        if (py < bestY)
            bestY = py, best = i;
    }
    time = s.GP[best].t;
    x = place.x + place.w * static_cast<float> (time);
    y = (std::isfinite (bestY) ? bestY : place.centreY) - 18.0f;
    const float left = static_cast<float> (keyboardWidth);
    // A point behind the keyboard is moved to 16 pixels right of it, provided the segment reaches
    // more than 24 pixels past it. With a 60-pixel keyboard, x = 40 becomes 76 if the segment ends
    // beyond 84; time keeps the point's real time.
    if (x < left + 16.0f && place.x + place.w * static_cast<float> (s.t1) > left + 24.0f)
        x = left + 16.0f;
    return true;
}

bool PianoRollEditor::getLfoSegmentXRange (const NoteData& note, int seg, float& left, float& right, float& bandTop) const
{
    float bx = 0.0f, by = 0.0f;
    double bt = 0.0;
    if (! getLfoSegmentCurveBounds (note, seg, bx, by, bt))
        return false;
    const auto& s = note.LFO[static_cast<size_t> (seg)];
    const float noteX = beatToX (note.start), noteW = getPixelsPerBeat() * static_cast<float> (note.len);
    left = noteX + noteW * static_cast<float> (s.t0);
    right = noteX + noteW * static_cast<float> (s.t1);
    // A band top recorded for this note and segment takes precedence, so the hit tests use that
    // height; the estimate below serves only when there is none.
    const auto recorded = noteDraw.lfoBandTop.find (RollNoteDrawState::lfoBandKey (note.id, seg));
    if (recorded != noteDraw.lfoBandTop.end())
        bandTop = recorded->second;
    else
    {
        // A negative or non-finite line width stands for the editor's default. With 20-pixel rows
        // and width 0.5 the band top lies 5 pixels above by.
        const float w = note.lineW < 0.0f || ! std::isfinite (note.lineW) ? noteWidthFactor : note.lineW;
        bandTop = by - getRowHeight() * w * 0.5f;
    }
    return true;
}

// Returns the shift that brings the sampled curve's top up to bandTop, never a downward one. With
// bandTop 100, a curve top of 120 gives -20 and one of 90 gives 0.
float PianoRollEditor::lfoBandLift (const NoteData& note, const NotePlace& place, const NoteLfo& seg, float bandTop) const
{
    float top = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= kBandSamples; ++i)
        top = std::min (top, lfoBandCurveY (note, place, seg, static_cast<double> (i) / kBandSamples));
    return std::min (bandTop - top, 0.0f);
}

// Gives 0 when the segment has no range, which looks like a real height, so callers check
// getLfoSegmentXRange first. An x outside the segment is clamped to its nearer end.
float PianoRollEditor::getLfoCurveY (const NoteData& note, int seg, float x) const
{
    float x0 = 0.0f, x1 = 0.0f, bandTop = 0.0f;
    if (! getLfoSegmentXRange (note, seg, x0, x1, bandTop))
        return 0.0f;
    const auto& s = note.LFO[static_cast<size_t> (seg)];
    if (s.DP.empty() || x1 <= x0 + 0.001f)
        return bandTop;
    const double u = std::clamp (static_cast<double> ((x - x0) / (x1 - x0)), 0.0, 1.0);
    const auto place = placeNote (note);
    return lfoBandCurveY (note, place, s, u) + lfoBandLift (note, place, s, bandTop);
}

bool PianoRollEditor::getLfoShapePointScreenPos (const NoteData& note, int seg, int k, float& x, float& y) const
{
    if (! validSegment (note, seg))
        return false;
    const auto& s = note.LFO[static_cast<size_t> (seg)];
    if (k < 0 || k >= static_cast<int> (s.DP.size()))
        return false;
    const double tk = std::clamp (s.DP[static_cast<size_t> (k)].t, 0.0, 1.0);
    const double vk = std::clamp (s.DP[static_cast<size_t> (k)].v, 0.0, 1.0);
    // Point times are fractions of the segment and values fractions of its depth: in a segment
    // from 0.2 to 0.6 with dp 2, a point at t 0.5 and v 0.5 lies at 0.4 of the note, 1 above the
    // pitch curve.
    const double d = s.t0 + (s.t1 - s.t0) * tk;
    const auto place = placeNote (note);
    x = place.x + place.w * static_cast<float> (d);
    y = curveYAt (place, evaluatePitchCurve (note.PP, d) + s.dp * vk);
    float x0 = 0.0f, x1 = 0.0f, bandTop = 0.0f;
    // The same lift as in getLfoCurveY keeps the point on the band curve. Without a range the
    // unlifted position is still returned.
    if (getLfoSegmentXRange (note, seg, x0, x1, bandTop))
        y += lfoBandLift (note, place, s, bandTop);
    return true;
}

bool PianoRollEditor::getLfoDepthHandlePos (const NoteData& note, int seg, float& x, float& top, float& bottom) const
{
    float x0 = 0.0f, x1 = 0.0f, bandTop = 0.0f;
    if (! getLfoSegmentXRange (note, seg, x0, x1, bandTop))
        return false;
    const float left = static_cast<float> (keyboardWidth) + 16.0f, right = static_cast<float> (getWidth()) - 16.0f;
    if (x1 < left || x0 > right)
        return false;
    // The stem stands mid-segment but is kept 16 pixels inside the view: with a 60-pixel keyboard,
    // a segment from -200 to 100 puts it at 76 instead of -50. The inner max keeps the clamp's
    // bounds in order when the view is very narrow.
    x = std::clamp ((x0 + x1) / 2.0f, left, std::max (left, right));
    bottom = getLfoCurveY (note, seg, x);
    top = bottom - 30.0f;
    const auto& strip = hits.lfoShapeStripBounds;
    if (strip.getWidth() > 0.0f && strip.getHeight() > 0.0f && top < strip.getBottom() + 4.0f)
    {
        // Moves the stem clear of the shape strip. With bottom 50 and a strip ending at 60, top
        // goes from 20 to 42 and bottom to 68, so the stem stays at least 26 pixels long.
        top = std::min (strip.getBottom() + 4.0f, bottom - 8.0f);
        bottom = std::max (top + 26.0f, bottom);
    }
    return true;
}

// True for the active or hovered segment, or when a selected curve segment lies within the LFO's
// point range.
bool PianoRollEditor::isLfoSegmentHighlighted (const NoteData& note, int seg) const
{
    if (! validSegment (note, seg))
        return false;
    const RollHit key { note.id, seg };
    if (key == hits.activeLfoSegment || key == hits.hoveredLfoSegment)
        return true;
    if (selectedSegments.empty())
        return false;
    const auto& s = note.LFO[static_cast<size_t> (seg)];
    int b = -1, c = -1;
    if (s.ai0 >= 0 && s.ai0 < s.ai1)
    {
        b = s.ai0;
        c = s.ai1;
    }
    else
    {
        if (note.PP.size() < 2)
            return false;
        // Without stored indices the range comes from the times, and the small tolerance leaves
        // out neighbours that merely touch. With points at 0, 0.25, 0.5 and 1, an LFO from 0.25 to
        // 0.5 gives b = 1 and c = 2.
        for (int i = 0; i + 1 < static_cast<int> (note.PP.size()); ++i)
            if (s.t0 + 0.000000001 < note.PP[static_cast<size_t> (i + 1)].t && note.PP[static_cast<size_t> (i)].t < s.t1 - 0.000000001)
            {
                if (b < 0)
                    b = i;
                c = i + 1;
            }
        if (b < 0)
            return false;
    }
    // The set is ordered by note and then index, so the first entry at or after b decides; c
    // itself is the range's closing point and not a segment in it.
    const auto from = selectedSegments.lower_bound ({ note.id, b });
    return from != selectedSegments.end() && from->first == note.id && from->second < c;
}

RollHit PianoRollEditor::hitTestLfoSegmentArea (float x, float y) const
{
    if (! (getPixelsPerBeat() >= 8.0f))
        return kNoHit;
    for (const auto& n : noteCache)
    {
        if (n.ghosted || n.LFO.empty() || ! inLfoXRange (n, x, 0.0f))
            continue;
        for (int k = 0; k < static_cast<int> (n.LFO.size()); ++k)
        {
            float x0 = 0.0f, x1 = 0.0f, bandTop = 0.0f;
            if (! getLfoSegmentXRange (n, k, x0, x1, bandTop) || ! (x >= x0 && x <= x1))
                continue;
            const float c = getLfoCurveY (n, k, x);
            const float g = curveYAt (placeNote (n), n.getPitchOffsetAtTime (xToBeat (x)));
            // The area reaches from the band curve to its reflection across the pitch curve: with
            // c = 80 and g = 100 the mirror is 120, and y hits from 74 to 126.
            const float mirrored = 2.0f * g - c;
            if (y >= std::min (mirrored, c) - 6.0f && y <= std::max (mirrored, c) + 6.0f)
                return { n.id, k };
        }
    }
    return kNoHit;
}

RollHit PianoRollEditor::hitTestLfoCurve (float x, float y) const
{
    if (! (getPixelsPerBeat() >= 8.0f))
        return kNoHit;
    // Only notes whose span reaches x (segments lie inside their note).
    RollHit hit = kNoHit;
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 8.0f), [&] (const NoteData& n) {
        if (n.ghosted || n.LFO.empty() || ! inLfoXRange (n, x, 4.0f))
            return false;
        for (int k = 0; k < static_cast<int> (n.LFO.size()); ++k)
        {
            if (! isLfoSegmentHighlighted (n, k))
                continue;
            float x0 = 0.0f, x1 = 0.0f, bandTop = 0.0f;
            // The 4-pixel margin beyond each end works because getLfoCurveY holds the end's height
            // there.
            if (getLfoSegmentXRange (n, k, x0, x1, bandTop) && x >= x0 - 4.0f && x <= x1 + 4.0f
                && std::abs (y - getLfoCurveY (n, k, x)) <= 7.0f)
            {
                hit = { n.id, k };
                return true;
            }
        }
        return false;
    });
    return hit;
}

RollHit PianoRollEditor::hitTestLfoDepthHandle (float x, float y) const
{
    if (! (getPixelsPerBeat() >= 8.0f))
        return kNoHit;
    // The active segment is tried first, by its handle bounds and then by its stem, so it wins
    // where stems overlap.
    const auto active = hits.activeLfoSegment;
    if (active.first >= 0 && hits.activeLfoHandleBounds.getWidth() > 0.0f && hits.activeLfoHandleBounds.getHeight() > 0.0f
        && rectHolds (hits.activeLfoHandleBounds.expanded (3.0f), x, y))
        return active;

    const auto onStem = [&] (const NoteData& n, int k) {
        float sx = 0.0f, top = 0.0f, bottom = 0.0f;
        return getLfoDepthHandlePos (n, k, sx, top, bottom) && std::abs (x - sx) <= 7.0f && y >= top - 5.0f
               && y <= bottom + 5.0f;
    };
    if (active.first >= 0)
        if (const auto* n = findCachedNote (active.first); n != nullptr && onStem (*n, active.second))
            return active;
    // A stem stands inside its segment, so only notes whose span reaches x can hold it.
    RollHit hit = kNoHit;
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 8.0f), [&] (const NoteData& n) {
        // The active note is passed over here, so while one of its segments is active its other
        // segments offer no stem.
        if (n.ghosted || n.id == active.first || n.LFO.empty() || ! isFocusedOrSelected (n.id))
            return false;
        for (int k = 0; k < static_cast<int> (n.LFO.size()); ++k)
            if (onStem (n, k))
            {
                hit = { n.id, k };
                return true;
            }
        return false;
    });
    return hit;
}

// A coarser test that works at any zoom and includes ghosted notes. It uses a flat box around the
// mean of p0 and p1 instead of the curve: with p0 0, p1 2 and dp 1 it spans values 0 to 2, plus 4
// pixels each way.
RollHit PianoRollEditor::hitTestLfoSegment (float x, float y) const
{
    for (const auto& n : noteCache)
    {
        if (n.LFO.empty())
            continue;
        const float noteX = beatToX (n.start), noteW = getPixelsPerBeat() * static_cast<float> (n.len);
        for (int k = 0; k < static_cast<int> (n.LFO.size()); ++k)
        {
            const auto& s = n.LFO[static_cast<size_t> (k)];
            if (! (x >= noteX + noteW * static_cast<float> (s.t0) && x <= noteX + noteW * static_cast<float> (s.t1)))
                continue;
            const auto place = placeNote (n);
            const double a = (s.p0 + s.p1) / 2.0;
            const float y0 = curveYAt (place, a - s.dp), y1 = curveYAt (place, a + s.dp);
            if (y >= std::min (y0, y1) - 4.0f && y <= std::max (y0, y1) + 4.0f)
                return { n.id, k };
        }
    }
    return kNoHit;
}

// A quick reject before the per-segment work; gaps between segments count as inside. With no
// segments lo stays 1 and hi 0, an inverted range, so callers check for an empty list first.
bool PianoRollEditor::inLfoXRange (const NoteData& note, float x, float margin) const
{
    const float noteX = beatToX (note.start), noteW = getPixelsPerBeat() * static_cast<float> (note.len);
    double lo = 1.0, hi = 0.0;
    for (const auto& s : note.LFO)
        lo = std::min (lo, s.t0), hi = std::max (hi, s.t1);
    return x >= noteX + noteW * static_cast<float> (lo) - margin && x <= noteX + noteW * static_cast<float> (hi) + margin;
}

} // namespace tq
