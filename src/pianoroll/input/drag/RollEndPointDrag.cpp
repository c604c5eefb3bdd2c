// The first or last pitch point of every selected note moved together; with Shift the notes
// stretch with their moved end.

#include "pianoroll/core/PianoRollEditor.h"
#include "model/CurveEval.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Shortest note a stretch leaves, in beats. The end drag uses it as a floor on the length, the
// start drag as the distance the start must keep from the note's end.
constexpr double kShortestStretch = 1.0 / 64.0;

} // namespace

// Returns false, with nothing changed, unless the press hits a pitch point of the focused or a
// selected note. Otherwise it records the points to move and a copy of every affected note, which
// stretchSelectionForEndPointDrag later works from.
bool PianoRollEditor::moveEndPointOfSelection (float x, float y)
{
    const auto hit = findPitchPointAt (x, y);
    const int pressed = hit.first, c = hit.second;
    if (pressed < 0 || (pressed != focusedNoteId && selectedNoteIds.count (pressed) == 0))
        return false;
    const auto* note = findCachedNote (pressed);
    const int e = note != nullptr ? static_cast<int> (note->PP.size()) : 0;
    if (e == 0 || c < 0 || c >= e)
        return false;
    // 1 is the first point, 2 the last, 3 an inner one. The first test wins, so the single point
    // of a one-point curve counts as first.
    const int mode = c == 0 ? 1 : c == e - 1 ? 2 : 3;

    // One undo step for the gesture, pushed by its first change.
    armGestureUndo();
    auto& s = pointActions;
    selectedPoints.clear();
    selectedSegments.clear();
    s.endPointDragOriginals.clear();
    s.endPointDragPointless.clear();

    std::vector<int> takers;
    for (const auto& n : noteCache)
    {
        if (n.id != focusedNoteId && selectedNoteIds.count (n.id) == 0)
            continue;
        takers.push_back (n.id);
        const int count = static_cast<int> (n.PP.size());
        if (count == 0)
        {
            // A note without points has nothing to move, so the drag changes its start or length
            // instead, with or without Shift. An inner point has no such counterpart.
            if (mode != 3)
                s.endPointDragPointless.insert (n.id);
            continue;
        }
        // An inner index carries over to curves with the same number of points alone: pressing
        // point 2 of 5 selects nothing in a note that has 4.
        if (mode == 1)
            selectedPoints.insert ({ n.id, 0 });
        else if (mode == 2)
            selectedPoints.insert ({ n.id, count - 1 });
        else if (count == e)
            selectedPoints.insert ({ n.id, c });
    }

    // Automatic points become real points at their current value.
    bool changed = false;
    for (const auto& [id, i] : selectedPoints)
    {
        const auto* n = findCachedNote (id);
        if (n == nullptr || n->PP[static_cast<size_t> (i)].org == 0)
            continue;
        pushGestureUndoOnce();
        sequence->setPitchPointValue (id, i, evaluatePitchCurve (n->PP, n->PP[static_cast<size_t> (i)].t));
        changed = true;
    }
    if (changed)
        refreshNoteCache();

    // The copies are taken after the automatic points were converted and the cache refreshed.
    // Taken earlier, replaceNote would bring the automatic points back during a stretch.
    for (const int id : takers)
        if (const auto* n = findCachedNote (id))
            s.endPointDragOriginals[id] = *n;
    const auto& p = findCachedNote (pressed)->PP[static_cast<size_t> (c)];
    s.endPointDragAnchor = { p.t, p.p };

    focusedNoteId = pressed;
    s.endPointDragActive = true;
    s.endPointDragMode = mode;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    if (mode == 2)
        showHint ("Moving the last point of every selected note  -  Shift: stretch the notes", 2500);
    else if (mode == 1)
        showHint ("Moving the first point of every selected note  -  Shift: stretch the notes", 2500);
    repaint();
    return true;
}

// The deltas are totals since the press, applied to the copies made then, so repeated events don't
// add up and the note can return to its first shape.
void PianoRollEditor::stretchSelectionForEndPointDrag (bool stretch, double beatDelta, double pitchDelta, bool rawCtrl)
{
    auto& s = pointActions;
    const int mode = s.endPointDragMode;
    const double range = processor != nullptr ? std::max (1, processor->getEffectiveBendRange()) : 48.0;
    const bool snapToScale = scaleHighlight && scaleLock && ! isEdoGridActive() && ! rawCtrl;

    for (const auto& [id, original] : s.endPointDragOriginals)
    {
        const bool pointless = s.endPointDragPointless.count (id) != 0;
        if (! stretch && ! pointless)
            continue;
        const double start = original.start, length = original.len;
        double newStart = start, newLength = length;
        if (mode == 2)
        {
            newLength = std::max (length + beatDelta, kShortestStretch);
        }
        else
        {
            // The end stays fixed. With start 4 and length 2, a delta of 3 stops at 5.984375 and
            // leaves 1/64 beat; a delta of -5 stops at beat 0 and gives length 6.
            newStart = start + beatDelta < 0.0 ? 0.0 : std::min (start + length - kShortestStretch, start + beatDelta);
            newLength = start + length - newStart;
        }

        pushGestureUndoOnce();
        if (pointless)
        {
            if (mode == 2)
                sequence->setNoteLengthById (id, newLength);
            else
                sequence->setNoteTimeRange (id, newStart, newLength);
            continue;
        }

        auto copy = original;
        copy.start = newStart;
        copy.len = newLength;
        if (! copy.PP.empty())
        {
            auto& moved = mode == 2 ? copy.PP.back() : copy.PP.front();
            const auto* cached = findCachedNote (id);
            const int nn = cached != nullptr ? cached->nn : copy.nn;
            double v = std::clamp (moved.p + pitchDelta, -range, range);
            // The second clamp keeps note number plus offset within 0 to 127: on note 120 the
            // point can rise by 7 at most, whatever the bend range allows.
            v = std::clamp (v, -static_cast<double> (nn), 127.0 - nn);
            // The snap works on the sounding note, not the offset: on note 60 an offset of 2.6
            // rounds to 3, note 63 is snapped to the scale, and 60 is taken off again.
            if (snapToScale)
                v = snapNoteToScale (nn + static_cast<int> (std::lround (v))) - nn;
            moved.p = v;
        }
        sequence->replaceNote (id, copy);
    }
    refreshNoteCache();
}

} // namespace tq
