// The Pencil and Point presses on LFO furniture: the open generator's shape points, the LFO
// segment menu, the brackets that create a new LFO, the speed handle, the segment bounds and
// area. Also the hit tests they share and the defaults a new LFO starts from.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"
#include "voice/engine/LfoExpansion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

LfoPreviewDefaults& lfoPreviewDefaults()
{
    static LfoPreviewDefaults defaults;
    return defaults;
}

// Remembers an edited segment's settings, so that createLfoFromBracket can start the next LFO from
// them.
void setLfoPreviewGlobals (const NoteLfo& segment, double noteLength)
{
    auto& d = lfoPreviewDefaults();
    // t0 and t1 are fractions of the note. A segment from 0.25 to 0.75 on a note of length 4 spans
    // 2 beats, and a cy of 8 then gives a speed of 4.
    const double beats = (segment.t1 - segment.t0) * noteLength;
    // A zero span gives infinity or NaN here rather than a trap, and the test below rejects both.
    const double speed = segment.cy / beats;
    if (beats > 1.0e-6 && segment.cy > 0.0 && std::isfinite (speed))
        d.speed = std::clamp (speed, 0.05, 64.0);  // a span too short to say keeps the last speed
    // A shape needs at least two points to be taken over; with fewer, the last stored shape stays.
    if (segment.SP.size() >= 2)
        d.shape = segment.SP;
    d.perp = segment.perp;
    d.valid = true;
}

RollHit PianoRollEditor::hitTestLfoSegmentBounds (float x, float y) const
{
    // The negated comparison also turns away a NaN scale; below 8 pixels per beat no bounds can be
    // hit.
    if (! (getPixelsPerBeat() >= 8.0f))
        return kNoHit;
    // The box runs from the lowest to the highest rendered point of the segment, widened by 4
    // pixels on each side. It indexes LFO with k unchecked, so callers must check k first.
    const auto holds = [&] (const NoteData& n, int k) {
        float left = 0.0f, right = 0.0f, top = 0.0f;
        if (! getLfoSegmentXRange (n, k, left, right, top))
            return false;
        const auto place = placeNote (n);
        float lo = top, hi = top;
        for (const auto& g : n.LFO[static_cast<size_t> (k)].GP)
        {
            const float gy = curveYAt (place, g.v);
            lo = std::min (lo, gy);
            hi = std::max (hi, gy);
        }
        return x >= left - 4.0f && x <= right + 4.0f && y >= lo - 4.0f && y <= hi + 4.0f;
    };
    // The active segment is tried first and the hovered one next, so they win where boxes overlap.
    // Both keys may outlive an edit, hence the checks on note and index before holds runs.
    for (const auto& key : { hits.activeLfoSegment, hits.hoveredLfoSegment })
        if (const auto* n = key.first >= 0 ? findCachedNote (key.first) : nullptr;
            n != nullptr && ! n->ghosted && key.second >= 0 && key.second < static_cast<int> (n->LFO.size()) && holds (*n, key.second))
            return key;
    for (const auto& n : noteCache)
    {
        if (n.ghosted || n.LFO.empty() || ! isFocusedOrSelected (n.id))
            continue;
        for (int k = 0; k < static_cast<int> (n.LFO.size()); ++k)
            if (isLfoSegmentHighlighted (n, k) && holds (n, k))
                return { n.id, k };
    }
    return kNoHit;
}

bool PianoRollEditor::hitTestAnyPitchHandle (float x, float y) const
{
    for (const auto& n : noteCache)
    {
        if (n.ghosted || n.PP.empty() || ! isFocusedOrSelected (n.id))
            continue;
        bool inHandle = false;
        if (hitTestPitchHandle (n.id, x, y, inHandle) >= 0)
            return true;
    }
    return false;
}

// A scaleState of 2 starts a rate drag and 0 a drag on the bounds or area. An index out of range
// returns before any state or undo is touched.
void PianoRollEditor::startLfoSegmentDrag (const NoteData& note, int segment, int scaleState, juce::Point<float> at)
{
    if (segment < 0 || segment >= static_cast<int> (note.LFO.size()))
        return;
    armGestureUndo();
    hits.hoveredLfoSegment = { note.id, segment };
    pointMarks.lfoDragNoteId = note.id;
    auto& d = lfoEdit.segmentDrag;
    d.scaleState = scaleState;
    d.showShapeOnRelease = scaleState == 2;
    d.pressPosition = at;
    // Region and pitch points are recorded as they stood at the press, so the drag has a fixed
    // state to measure from.
    d.startRegion = note.LFO[static_cast<size_t> (segment)];
    d.startPitchPoints = note.PP;
    setEditLane (2);
}

void PianoRollEditor::showLfoSegmentMenu (int noteId, int segment, juce::Point<float> at)
{
    LfoRegionMenuContext context;
    context.roll = this;
    context.curve = LfoRegionCurve::pitch;
    context.ownerId = noteId;
    context.regionIndex = segment;
    showLfoRegionMenu (context, at);
}

bool PianoRollEditor::pressLfoGeneratorPoint (const RollPointer& p)
{
    const auto& view = pointMarks.lfoGenerator;
    if (lfoGen.generator == nullptr || view.noteId < 0)
        return false;
    const int k = hitTestLfoGeneratorPoint (p.position.x, p.position.y);
    if (k < 0)
        return false;
    // The popup test comes before the left button test because a ctrl-click on macOS counts as
    // both.
    if (p.modifiers.isPopupMenu())
    {
        removeLfoGeneratorPoint (k);
        return true;
    }
    if (! p.modifiers.isLeftButtonDown())
        return false;
    pointMarks.lfoGenerator.dragging = true;
    pointMarks.lfoGenerator.dragIndex = k;
    // view refers to the same pointMarks.lfoGenerator that was just marked as dragging, so its
    // noteId is still the generator's note.
    focusedNoteId = view.noteId;
    pointMarks.hoveredSegment = kNoHit;
    setEditLane (2);
    repaint();
    return true;
}

bool PianoRollEditor::pressLfoSegmentMenu (const RollPointer& p)
{
    if (! p.modifiers.isPopupMenu())
        return false;
    const auto hit = hitTestLfoSegment (p.position.x, p.position.y);
    if (hit == kNoHit)
        return false;
    showLfoSegmentMenu (hit.first, hit.second, p.position);
    return true;
}

namespace
{

// A pitch point at time 0 when the curve is empty or starts after 0.01 (anchors move up).
void ensurePitchPointAtStart (NoteSequence& sequence, const NoteData& note)
{
    // A first point at 0.005 counts as being at the start; one at 0.02 gets a new point in front
    // of it.
    if (! note.PP.empty() && note.PP.front().t <= 0.01)
        return;
    sequence.insertPitchPoint (note.id, 0.0, note.PP.empty() ? 0.0 : evaluatePitchCurve (note.PP, 0.0));
}

CCPointList flatEnvelope()
{
    // The value is 1 at both ends, so the envelope starts and ends at full level.
    CCPoint a, b;
    a.t = 0.0, a.v = 1.0;
    b.t = 1.0, b.v = 1.0;
    return { a, b };
}

} // namespace

bool PianoRollEditor::createLfoFromBracket (size_t index, float pressY)
{
    if (sequence == nullptr || index >= lfoGenesisSpans.size())
        return false;
    // Copied, so the span stays usable whatever the refreshes below do to lfoGenesisSpans.
    const auto span = lfoGenesisSpans[index];
    const auto* before = findCachedNote (span.noteId);
    if (before == nullptr)
        return false;
    armGestureUndo();
    // Pushed before the start point is inserted, so that one undo step covers both that point and
    // the LFO.
    pushGestureUndoOnce();
    ensurePitchPointAtStart (*sequence, *before);
    refreshNoteCache();
    // Looked up again because the refresh may have replaced the cached note, and its points may
    // now include the inserted one.
    const auto* note = findCachedNote (span.noteId);
    if (note == nullptr || note->PP.size() < 2)
        return false;
    const int n = static_cast<int> (note->PP.size());
    // Negative ends mean the whole curve: with 5 points, first -1 and last -1 give 0 and 4. Ends
    // that meet after clamping leave nothing to span.
    const int i0 = std::clamp (std::max (0, span.first), 0, n - 1);
    const int i1 = span.last < 0 ? n - 1 : std::clamp (span.last, 0, n - 1);
    if (i0 >= i1)
        return false;
    const auto& defaults = lfoPreviewDefaults();
    NoteLfo seg = lfoOnPoints ({}, note->PP, i0, i1);
    const double rate = defaults.valid ? defaults.speed : 4.0;
    // The reverse of setLfoPreviewGlobals: speed times the span in beats, but at least 1. At speed
    // 4, a quarter of a note of length 2 gives 2, while a span of 0.1 beats gives 0.4 and is
    // raised to 1.
    seg.cy = std::max (1.0, rate * (seg.t1 - seg.t0) * std::max (1.0e-9, note->len));
    seg.dp = 0.001;
    seg.tied = true;
    seg.perp = defaults.valid && defaults.perp;
    seg.SP = defaults.valid && defaults.shape.size() > 1 ? defaults.shape : makeDefaultSineShape();
    seg.DP = flatEnvelope();
    seg.EP = flatEnvelope();
    // Rendered last, because the expansion works from the settings filled in above.
    seg.GP = expandLfoSegmentToPoints (seg, pitchCurveBase (note->PP));
    const int noteId = note->id;
    sequence->setNoteLfo (noteId, seg);
    refreshNoteCache();
    const auto* updated = findCachedNote (noteId);
    // The new region is taken to be the last in the refreshed list. A missing note or an empty
    // list gives -1.
    const int created = updated != nullptr ? static_cast<int> (updated->LFO.size()) - 1 : -1;
    if (created < 0)
        return false;
    // While this holds a note id, pressLfoBracketsAndHandles starts no further LFO from a bracket.
    lfoEdit.newDepth = { noteId, created, pressY };
    focusedNoteId = noteId;
    selectedNoteIds = { noteId };
    setEditLane (2);
    repaint();
    return true;
}

// The order decides who wins: brackets, then pitch points, then the speed handle, then the bounds.
// Brackets give way to pitch handles and are off while a segment is active.
bool PianoRollEditor::pressLfoBracketsAndHandles (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;
    const bool right = mods.isPopupMenu(), middle = mods.isMiddleButtonDown();
    // a bracket over pitch points makes a new LFO
    if (! right && ! middle && hits.activeLfoSegment.first < 0 && lfoEdit.newDepth.noteId < 0
        && ! hitTestAnyPitchHandle (x, y))
        for (size_t i = 0; i < lfoGenesisSpans.size(); ++i)
            if (lfoGenesisSpans[i].area.expanded (4.0f).contains (x, y))
            {
                // The press is taken even when no LFO could be made, so it does not fall through
                // to the handles below.
                createLfoFromBracket (i, y);
                return true;
            }
    // a pitch point under the press is edited as a point (as on the active segment's overlay)
    if (right || findPitchPointAt (x, y) != kNoHit)
        return false;
    // the speed handle: a rate drag
    if (const auto hit = hitTestLfoDepthHandle (x, y); hit != kNoHit)
        if (const auto* note = findCachedNote (hit.first))
        {
            startLfoSegmentDrag (*note, hit.second, 2, p.position);
            repaint();
            return true;
        }
    // the segment bounds: a drag that becomes a depth scale
    if (const auto hit = hitTestLfoSegmentBounds (x, y); hit != kNoHit)
        if (const auto* note = findCachedNote (hit.first))
        {
            startLfoSegmentDrag (*note, hit.second, 0, p.position);
            lfoEdit.segmentDrag.showShapeOnRelease = false;
            repaint();
            return true;
        }
    return false;
}

bool PianoRollEditor::pressLfoSegmentArea (const RollPointer& p)
{
    if (p.modifiers.isPopupMenu() || findPitchPointAt (p.position.x, p.position.y) != kNoHit)
        return false;
    const auto hit = hitTestLfoSegmentArea (p.position.x, p.position.y);
    // A miss and a note no longer in the cache both end up as null, so one test covers them.
    const auto* note = hit != kNoHit ? findCachedNote (hit.first) : nullptr;
    if (note == nullptr)
        return false;
    startLfoSegmentDrag (*note, hit.second, 0, p.position);
    repaint();
    return true;
}

} // namespace tq
