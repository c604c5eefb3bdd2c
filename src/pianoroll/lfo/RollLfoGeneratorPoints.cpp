// Shape points of an open pitch LFO generator: the working copy's points strictly inside its
// stretch, hit, added, moved and removed in the roll; every change is pushed to the window.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{

// Edits the pitch shape an open generator rides on, working on the points in
// pointMarks.lfoGenerator rather than on the live note. A press enters at lfoGeneratorMouseDown,
// which uses the two hit tests to arm a segment bend or to add a point; the add path turns pixels
// into a time and pitch offset and ends in setLfoGeneratorPoint. Insertion and removal must move
// endIndex and lfoGen.segmentRanges along with the points before pushLfoGeneratorShape hands the
// new curve and span to the window. copyLfoGeneratorHandlesFrom runs the other way and brings the
// live curve's handles into the working copy.
constexpr float kShapePointRadius = 12.0f;
// Times are fractions of the note's length, so on a 4-beat note this is 0.0004 beat. It is both
// the margin kept from the stretch's ends and the distance under which two times count as one
// point.
constexpr double kSpanInset = 1e-4;

// The generator's note when the generator is open on a note with a valid stretch.
const NoteData* shapedNote (const PianoRollEditor& roll)
{
    const auto& view = roll.pointMarks.lfoGenerator;
    // Callers index points with startIndex and endIndex without a further check, so both must name
    // existing points and differ.
    if (roll.lfoGen.generator == nullptr || view.noteId < 0 || view.startIndex < 0 || view.startIndex >= view.endIndex
        || view.endIndex >= static_cast<int> (view.points.size()))
        return nullptr;
    return roll.findCachedNote (view.noteId);
}

// Expects valid stretch indices. A stretch from 0.25 to 0.75 accepts 0.2502 but refuses 0.25005; a
// NaN time fails both comparisons and is refused.
bool insideSpan (const RollLfoGeneratorView& view, double t)
{
    return view.points[static_cast<size_t> (view.startIndex)].t + kSpanInset < t
           && t < view.points[static_cast<size_t> (view.endIndex)].t - kSpanInset;
}

// Every stored index pair entry at or above `from` moves by `delta`.
void shiftSegmentRanges (std::vector<std::pair<int, int>>& ranges, int from, int delta)
{
    // Inserting at index 3 (from 3, delta 1) turns (1, 3) and (3, 5) into (1, 4) and (4, 6).
    for (auto& [a, b] : ranges)
    {
        if (a >= from)
            a += delta;
        if (b >= from)
            b += delta;
    }
}

} // namespace

// Returns an index into the working copy's points, not a position within the stretch, or -1. The
// comparison is strict, so a point exactly 12 pixels away is missed and the lower index wins a
// tie.
int PianoRollEditor::hitTestLfoGeneratorPoint (float x, float y) const
{
    const NoteData* note = shapedNote (*this);
    if (note == nullptr || ! (note->len > 0.0))
        return -1;
    const auto& view = pointMarks.lfoGenerator;
    const auto place = placeNote (*note);
    int best = -1;
    float bestDistance = kShapePointRadius;
    for (int i = view.startIndex + 1; i < view.endIndex; ++i)
    {
        const auto& p = view.points[static_cast<size_t> (i)];
        const juce::Point<float> at (place.x + place.w * static_cast<float> (p.t), curveYAt (place, p.p));
        if (const float d = at.getDistanceFrom ({ x, y }); d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// True when the time under x lies inside the stretch and the press is near a curve or on the note
// itself. Every false return leaves segment at -1 and onCurve false.
bool PianoRollEditor::hitTestLfoGeneratorCurve (float x, float y, int& segment, bool& onCurve) const
{
    segment = -1;
    onCurve = false;
    const NoteData* note = shapedNote (*this);
    if (note == nullptr || ! (note->len > 0.0))
        return false;
    const auto place = placeNote (*note);
    if (! (place.w > 1.0f))
        return false;
    const auto& view = pointMarks.lfoGenerator;
    const double f = static_cast<double> ((x - place.x) / place.w);
    if (! insideSpan (view, f))
        return false;

    // A live pitch point under the cursor blocks the hit when it belongs to another note or does
    // not lie strictly between the stretch's ends. Points between the ends do not block it.
    if (const auto hit = findPitchPointAt (x, y); hit != kNoHit)
    {
        if (hit.first != note->id || hit.second >= static_cast<int> (note->PP.size()))
            return false;
        const double t = note->PP[static_cast<size_t> (hit.second)].t;
        if (! (view.points[static_cast<size_t> (view.startIndex)].t < t && t < view.points[static_cast<size_t> (view.endIndex)].t))
            return false;
    }
    const auto near = [&] (double value) { return std::abs (y - curveYAt (place, value)) <= kShapePointRadius; };
    // Both the live curve and the working copy's shape count, measured vertically only at the
    // cursor's time.
    onCurve = near (evaluatePitchCurve (note->PP, f)) || near (evaluatePitchCurve (view.points, f));
    if (! onCurve && findNoteAt (x, y, false, false) != note->id)
        return false;
    // The last point at or before f wins. With stretch points at 0.2, 0.4, 0.6 and 0.8 from index
    // 0, f = 0.5 gives segment 1.
    for (int i = view.startIndex; i < view.endIndex; ++i)
        if (view.points[static_cast<size_t> (i)].t <= f)
            segment = i;
    return true;
}

// Returns true when the press is consumed. Shape points are tested first so that a press on one is
// never taken as a bend of the curve beneath it.
bool PianoRollEditor::lfoGeneratorMouseDown (juce::Point<float> point, juce::ModifierKeys mods)
{
    if (hitTestLfoGeneratorPoint (point.x, point.y) >= 0)
        return false;  // the point drag is the press handler's own
    int segment = -1;
    bool onCurve = false;
    if (! hitTestLfoGeneratorCurve (point.x, point.y, segment, onCurve))
        return false;
    const int noteId = pointMarks.lfoGenerator.noteId;
    if (onCurve)
    {
        lfoGen.bendSegment = segment;
        lfoGen.bendPress = point;
        focusedNoteId = noteId;
        if (! mods.isShiftDown())
        {
            selectedPoints.clear();
            selectedSegments.clear();
        }
        pointMarks.hoveredSegment = kNoHit;
        // With Alt the bend is active at once and a click is recorded beside it; without Alt the
        // bend only waits for a drag.
        if (mods.isAltDown())
        {
            lfoGen.bendActive = true;
            setEditLane (5);
            lfoGen.pendingClickNoteId = noteId;
            lfoGen.pendingClickAt = point;
            lfoGen.pendingClickToGenerator = true;
        }
        else
        {
            lfoGen.bendPending = true;
        }
        repaint();
        return true;
    }
    if (! mods.isAltDown())
        return false;
    addLfoGeneratorPointAt (point.x, point.y, mods);
    return true;
}

// Shift skips the time snap and Ctrl skips both pitch snaps.
void PianoRollEditor::addLfoGeneratorPointAt (float x, float y, juce::ModifierKeys mods)
{
    const NoteData* note = shapedNote (*this);
    if (note == nullptr || ! (note->len > 0.0))
        return;
    const auto place = placeNote (*note);
    if (! (place.w > 0.0f))
        return;
    double t = std::clamp (static_cast<double> ((x - place.x) / place.w), 0.0, 1.0);
    if (! mods.isShiftDown())
    {
        // The grid works in absolute beats, so the fraction is converted there and back: on a
        // 2-beat note starting at 4, t = 0.3 is beat 4.6, and a snap to 4.5 gives u = 0.25.
        const double snapped = snapBeat (note->start + note->len * t, false);
        const double u = std::clamp ((snapped - note->start) / note->len, 0.0, 1.0);
        // A snap that lands on or past an end is dropped in favour of the unsnapped time, since
        // setLfoGeneratorPoint would refuse it.
        if (insideSpan (pointMarks.lfoGenerator, u))
            t = u;
    }
    const double base = note->getExactPitch();
    double v = pixelsToPitchSpan (base, y - place.centreY);
    if (! std::isfinite (v))
        v = 0.0;
    if (! mods.isCtrlDown())
    {
        if (pitchSnapping)
            v = snapPitchDeltaToEdo (base, v);
        // Runs after the tuning snap and works on whole keys: with nn 60 and v 1.4 the key is 61,
        // and if the scale moves it to 62, v becomes 2.
        if (scaleHighlight && scaleLock && ! isEdoGridActive())
            v = snapNoteToScale (static_cast<int> (std::lround (v)) + note->nn) - note->nn;
    }
    setLfoGeneratorPoint (t, v);
}

// Gives an existing shape point a new value or inserts one; a time outside the stretch changes
// nothing.
void PianoRollEditor::setLfoGeneratorPoint (double time, double value)
{
    if (shapedNote (*this) == nullptr)
        return;
    auto& view = pointMarks.lfoGenerator;
    if (! insideSpan (view, time))
        return;
    auto& points = view.points;
    const auto shape = points.begin() + view.startIndex + 1, end = points.begin() + view.endIndex;
    const auto same = std::find_if (shape, end, [time] (const PitchPoint& p) { return std::abs (p.t - time) < kSpanInset; });
    if (same != end)
    {
        same->p = value;
        same->org = 0;
    }
    else
    {
        // The search stops at the stretch's last point, so a time later than all shape points is
        // inserted just before that end and the order by time holds.
        const auto at = std::find_if (shape, end, [time] (const PitchPoint& p) { return ! (p.t < time); });
        // Taken before the insert, which can invalidate the iterators.
        const int index = static_cast<int> (at - points.begin());
        PitchPoint added;
        added.t = time;
        added.p = value;
        points.insert (at, added);
        ++view.endIndex;
        shiftSegmentRanges (lfoGen.segmentRanges, index, 1);
    }
    pushLfoGeneratorShape();
    refreshNoteCache();
    repaint();
}

// The index counts from the start of the working copy; the stretch's two ends are refused.
void PianoRollEditor::removeLfoGeneratorPoint (int index)
{
    if (shapedNote (*this) == nullptr)
        return;
    auto& view = pointMarks.lfoGenerator;
    if (! (view.startIndex < index && index < view.endIndex))
        return;
    view.points.erase (view.points.begin() + index);
    --view.endIndex;
    // Starting at index + 1 keeps an entry equal to the removed index, which then names the point
    // that followed. Removing 3 turns (2, 5) into (2, 4).
    shiftSegmentRanges (lfoGen.segmentRanges, index + 1, -1);
    pushLfoGeneratorShape();
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::pushLfoGeneratorShape()
{
    const auto& view = pointMarks.lfoGenerator;
    if (lfoGen.generator == nullptr || view.startIndex < 0 || view.startIndex >= view.endIndex
        || view.endIndex >= static_cast<int> (view.points.size()))
        return;
    const auto& a = view.points[static_cast<size_t> (view.startIndex)];
    const auto& b = view.points[static_cast<size_t> (view.endIndex)];
    lfoGen.baseCurve = view.points;
    // Stored as both times, then both values, whereas setSpan takes time and value in pairs.
    lfoGen.span = { a.t, b.t, a.p, b.p };
    auto& generator = *lfoGen.generator;
    generator.setBaseCurveCallback (pitchCurveBase (lfoGen.baseCurve));
    lfoGen.dirty = false;
    generator.setSpan (a.t, a.p, b.t, b.p);
    generator.refreshPreview();
}

// Takes handles and the broken flag only; times and values stay as the copy has them. Does nothing
// when the live curve has fewer points than the copy, because the index mapping would not hold.
void PianoRollEditor::copyLfoGeneratorHandlesFrom (const NoteData& live)
{
    auto& view = pointMarks.lfoGenerator;
    auto& copy = view.points;
    const int n = static_cast<int> (copy.size()), m = static_cast<int> (live.PP.size()), d = m - n;
    const int first = view.startIndex, last = view.endIndex;
    if (n == 0 || d < 0 || first < 0 || first > last || last >= n)
        return;
    const auto handles = [&] (int from, int to)
    {
        const auto& p = live.PP[static_cast<size_t> (from)];
        auto& q = copy[static_cast<size_t> (to)];
        q.hix = p.hix;
        q.hiy = p.hiy;
        q.hox = p.hox;
        q.hoy = p.hoy;
        q.broken = p.broken;
    };
    for (int i = 0; i < first && i < m; ++i)
        handles (i, i);
    // Points after the stretch sit d places later in the live curve: with 6 copy points and 14
    // live ones, copy point 5 reads live point 13.
    for (int j = last + 1; j < n; ++j)
        if (j + d < m)
            handles (j + d, j);
    // At the ends only hix and hiy of the first and hox and hoy of the last are taken; their other
    // handles remain the copy's own.
    if (lfoGen.generator == nullptr || lfoGen.generator->isTied())
    {
        copy[static_cast<size_t> (first)].hix = live.PP[static_cast<size_t> (first)].hix;
        copy[static_cast<size_t> (first)].hiy = live.PP[static_cast<size_t> (first)].hiy;
        copy[static_cast<size_t> (last)].hox = live.PP[static_cast<size_t> (last + d)].hox;
        copy[static_cast<size_t> (last)].hoy = live.PP[static_cast<size_t> (last + d)].hoy;
    }
}

} // namespace tq
