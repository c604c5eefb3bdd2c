// LFO drags on the roll: the open generator's working points and segment bends. The depth,
// rate, envelope and shape drags of a segment wait for the presses that arm them (the press
// chain's LFO segment entries are not built yet): their steps pass.

#include "pianoroll/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Handles two drags, tried in order: moving a working point, then bending the segment between two
// of them. It returns pass only when neither is in progress, stop when the step changes no point,
// and done once the new shape has been pushed and the note cache refreshed.
RollDragResult PianoRollEditor::dragLfoGenerator (const RollPointer& p)
{
    auto& view = pointMarks.lfoGenerator;
    auto& gen = lfoGen;
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;
    const auto* note = findCachedNote (view.noteId);
    // The index must lie strictly between the start and end indices, so the end points themselves
    // can't be dragged and a neighbour exists on each side for the limits below.
    const auto invalid = [&] (int index) {
        return gen.generator == nullptr || note == nullptr || view.endIndex >= static_cast<int> (view.points.size())
               || index <= view.startIndex || index >= view.endIndex;
    };

    // a working point
    if (view.dragging)
    {
        if (invalid (view.dragIndex))
        {
            view.dragging = false;
            view.dragIndex = -1;
            setEditLane (0);
            return RollDragResult::stop;
        }
        const double width = std::max (1.0, static_cast<double> (getPixelsPerBeat()) * note->len);
        double t = (x - beatToX (note->start)) / width;
        // Snapping works on absolute beats, so the fraction is turned into a beat and back. For a
        // note at beat 1 lasting 2 beats, t = 0.3 is beat 1.6; if that snaps to 1.5, t becomes
        // 0.25.
        if (! mods.isAltDown() && ! mods.isShiftDown() && note->len > 0.0)
            t = (snapBeat (t * note->len + note->start, false) - note->start) / note->len;
        const auto& pts = view.points;
        // The 0.001 margins keep the points in strict time order. Neighbours closer than 0.002
        // leave no room, and std::clamp must not be given crossed limits.
        const double lo = pts[(size_t) view.dragIndex - 1].t + 0.001, hi = pts[(size_t) view.dragIndex + 1].t - 0.001;
        if (lo > hi)
            return RollDragResult::stop;
        t = std::clamp (t, lo, hi);
        const double pitch = note->getExactPitch();
        double v = pixelsToPitchSpan (pitch, y - rowCentreY (static_cast<float> (pitch)));
        if (! mods.isCtrlDown() && pitchSnapping)
            v = snapPitchDeltaToEdo (pitch, v);
        if (scaleHighlight && scaleLock && ! isEdoGridActive() && ! mods.isCtrlDown())
            v = snapNoteToScale (static_cast<int> (std::round (v)) + note->nn) - note->nn;
        auto& point = view.points[(size_t) view.dragIndex];
        if (std::abs (point.t - t) <= 1.0e-9 && std::abs (point.p - v) <= 1.0e-9)
            return RollDragResult::stop;
        point.t = t;
        point.p = v;
        point.org = 0;
        pushLfoGeneratorShape();
        autoScrollKeeping (p, false, {});
        refreshNoteCache();
        return RollDragResult::done;
    }

    // a segment bend of the working points, pending until 4 px
    if (gen.bendPending && p.position.getDistanceFrom (gen.bendPress) > 4.0f)
    {
        // Pending is cleared here, so the distance counts only once: moving back towards the press
        // doesn't interrupt the bend.
        gen.bendPending = false;
        gen.bendActive = true;
        setEditLane (5);
    }
    if (! gen.bendActive)
        return gen.bendPending ? RollDragResult::stop : RollDragResult::pass;
    const int a = gen.bendSegment;
    if (gen.generator == nullptr || note == nullptr || a < 0 || a + 1 >= static_cast<int> (view.points.size()))
    {
        gen.bendActive = false;
        setEditLane (0);
        return RollDragResult::stop;
    }
    auto& pa = view.points[(size_t) a];
    auto& pb = view.points[(size_t) a + 1];
    const double span = pb.t - pa.t;
    if (span < 0.001 || note->len <= 0.0)
        return RollDragResult::stop;
    pa.org = pb.org = 0;
    pa.broken = pb.broken = true;
    const double pitch = note->getExactPitch();
    // The bend point as a fraction of the segment, held off both ends so neither handle collapses.
    // For a segment from 0.2 to 0.6 with the pointer at 0.3, f is 0.25, hox 0.1 and hix -0.3: both
    // handles meet at 0.3.
    const double f = std::clamp (((xToBeat (x) - note->start) / note->len - pa.t) / span, 0.05, 0.95);
    const double target = pixelsToPitchSpan (pitch, y - (pitchToY (pitch) + getRowHeight() / 2.0f));
    pa.hox = f * span;
    pa.hoy = target - pa.p;
    pb.hix = -(1.0 - f) * span;
    pb.hiy = target - pb.p;
    pushLfoGeneratorShape();
    juce::Point<float> anchor = gen.bendPress;
    autoScrollKeeping (p, false, { &anchor });
    gen.bendPress = anchor;
    refreshNoteCache();
    return RollDragResult::done;
}

RollDragResult PianoRollEditor::dragNewLfoDepth (const RollPointer&) { return RollDragResult::pass; }

RollDragResult PianoRollEditor::dragLfoSegment (const RollPointer&) { return RollDragResult::pass; }

} // namespace tq
