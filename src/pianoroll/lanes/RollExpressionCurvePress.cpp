// Pencil presses while notes edit their pan, slide or pressure curve: grab a point of the
// focused note, add one to it, or make the pressed note the focused one.

#include "pianoroll/input/press/RollPencilPressSteps.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Member pointers for one kind of curve, which let pressExpressionCurve run the same steps for
// pan, pressure and slide. dragMode is the value handed to setEditLane when a point drag starts.
struct ExpressionLane
{
    ExpressionPointHit (PianoRollEditor::*hitTest) (float, float) const;
    void (NoteSequence::*add) (int, double, double);
    const CCPointList NoteData::*points;
    int dragMode;
};

// The returned entry is static and needs no cleanup. Other lane values give null, and the press is
// then left to other handlers.
const ExpressionLane* expressionLaneFor (int lane)
{
    static const ExpressionLane pan { &PianoRollEditor::hitTestPanCurvePoint, &NoteSequence::addPanPoint, &NoteData::PanP, 10 };
    static const ExpressionLane pressure { &PianoRollEditor::hitTestPressureCurvePoint, &NoteSequence::addPressurePoint,
                                           &NoteData::PressP, 8 };
    static const ExpressionLane slide { &PianoRollEditor::hitTestSlideCurvePoint, &NoteSequence::addSlidePoint,
                                        &NoteData::SlideP, 9 };
    switch (lane)
    {
        case kNoteLanePressure: return &pressure;
        case kNoteLaneSlide: return &slide;
        case kNoteLanePan: return &pan;
        default: return nullptr;
    }
}
} // namespace

// Returns true when the press is used up, even if it only showed a hint. Points are tried before
// notes, and a note must be focused before its curve can be edited, so the first press on another
// note only focuses it.
bool PianoRollEditor::pressExpressionCurve (const RollPointer& pointer)
{
    const auto* lane = expressionLaneFor (pencilPress.noteCurveLane);
    const auto mods = pointer.modifiers;
    if (lane == nullptr || tool != kToolPencil || mods.isPopupMenu() || mods.isMiddleButtonDown() || sequence == nullptr)
        return false;
    RollPencilPress press (*this, pointer);
    // Lanes count from 1 and the drag slots from 0. The null test above has already ruled out lane
    // values for which this index would be wrong.
    auto& drag = pencilPress.expressionPointDrag[(size_t) (pencilPress.noteCurveLane - 1)];
    const float x = pointer.position.x, y = pointer.position.y;
    const auto focus = [this] (int id) {
        focusedNoteId = id;
        selectedNoteIds.insert (id);
        repaint();
        return true;
    };

    const auto hit = (this->*lane->hitTest) (x, y);
    if (hit.pointIndex >= 0 && hit.noteId == focusedNoteId)
    {
        pencilPress.lastEntry = "expressionPointGrab";
        drag = { true, hit.noteId, hit.pointIndex };
        setEditLane (lane->dragMode);
        setMouseCursor (toolArt.handCursor.get());
        // Grabbing changes no data, so the undo step is only armed here; dragNoteExpressionCurve
        // pushes it just before the first move.
        armGestureUndo();
        if (const auto* note = findCachedNote (hit.noteId))
        {
            const auto& list = note->*lane->points;
            // The cached list may be shorter than the hit index suggests; the preview then starts
            // from the beginning of the note.
            const double t = hit.pointIndex < static_cast<int> (list.size()) ? list[(size_t) hit.pointIndex].t : 0.0;
            press.audition (note->nn, 8192, [this, id = note->id, t] { sendNoteExpressionPreview (id, t); });
        }
        repaint();
        return true;
    }
    if (hit.pointIndex >= 0)
    {
        pencilPress.lastEntry = "expressionPointFocus";
        return focus (hit.noteId);
    }

    int id = findNoteAt (x, y, false, false);
    // Without Shift, a press on a note's body just focuses it. To add a point, press in the band
    // around the focused note's curve, or hold Shift on its body.
    if (id >= 0 && ! mods.isShiftDown())
    {
        pencilPress.lastEntry = "expressionNoteFocus";
        return focus (id);
    }
    const auto view = getExpressionPointView();
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    // The band covers the note's length, from five rows above the baseline to half a row below it.
    // With 20 pixel rows and a baseline at 300 it spans y 200 to 310.
    const auto inBand = [&] (const NoteData& n) {
        const float left = beatToX (n.start), y0 = expressionBaseline (n, view);
        return x >= left && x <= left + static_cast<float> (n.len) * ppb && y >= y0 - 5.0f * rowH && y <= y0 + rowH / 2.0f;
    };
    if (id < 0)
        visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 0.0f), [&] (const NoteData& n) {
            if (! inBand (n))
                return false;
            id = n.id;
            return true;
        });
    if (id < 0)
    {
        pencilPress.lastEntry = "pitchModeHint";
        showPitchModeHint();
        return true;
    }
    if (id != focusedNoteId)
    {
        pencilPress.lastEntry = "expressionNoteFocus";
        return focus (id);
    }

    pencilPress.lastEntry = "expressionPointAdd";
    const auto* cachedNote = findCachedNote (id);
    if (cachedNote == nullptr || sequence->findNote (id) == nullptr)
        return true;
    const NoteData note = *cachedNote;
    const float left = beatToX (note.start), w = static_cast<float> (note.len) * ppb;
    double t = w > 0.0f ? std::clamp (static_cast<double> ((x - left) / w), 0.0, 1.0) : 0.0;
    // The grid lies in beats of the song, so the fraction is turned into a beat, snapped and
    // turned back. For a note at beat 1 of length 2, t = 0.3 is beat 1.6; snapped to 1.5 it
    // becomes 0.25. Alt turns this off.
    if (! mods.isAltDown() && note.len > 0.0)
        t = std::clamp ((snapBeat (note.start + t * note.len, false) - note.start) / note.len, 0.0, 1.0);
    const double v = expressionDragToValue (rowH, y - expressionBaseline (note, view));
    armGestureUndo();
    // Pushed before the add, so undo removes the new point. The drag that follows is part of the
    // same gesture and adds no second step.
    pushGestureUndoOnce();
    (sequence->*lane->add) (id, t, v);
    // The add call returns no index, so the new point is found by its time: the first one within
    // 0.002 of t. The drag that follows needs this index.
    int index = -1;
    if (const auto* stored = sequence->findNote (id))
    {
        const auto& list = stored->*lane->points;
        for (size_t i = 0; i < list.size() && index < 0; ++i)
            if (std::abs (list[i].t - t) < 0.002)
                index = static_cast<int> (i);
    }
    drag = { true, id, index };
    setEditLane (lane->dragMode);
    refreshNoteCache();
    repaint();
    return true;
}

} // namespace tq
