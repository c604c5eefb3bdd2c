// Double-click on the roll: pitch points added and removed, segment handles cleared, LFO
// shape points, the LFO window, the scan section, the Link rename field and the time selection.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "ui/DeferredCalls.h"
#include "ui/RollLfoGenerator.h"

namespace tq
{

// Only wraps the event with the roll's own clock; the decisions are made in doubleClickAt, which
// needs no JUCE event.
void PianoRollEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    doubleClickAt (RollPointer::pressed (e, *clock));
}

// The steps are in order of priority and the first that applies ends the click. The helpers
// returning bool answer false to let later steps try, so moving a step changes what wins where
// targets overlap.
void PianoRollEditor::doubleClickAt (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    auto& r = hover.regions;

    // 0. A pending handle toggle ends; the tool-hold key blocks everything else.
    clearEditFlash();
    if (isToolHoldKeyDown())
        return;

    // 1. The scan confirm modal: the whole audio section.
    if (doubleClickScanConfirmModal (p.position))
        return;
    // 2. Any other modal.
    if (isOverlayActive())
        return;
    // 3. LFO edit mode: a shape point on the active segment.
    if (hits.activeLfoSegment != kNoHit && ! p.modifiers.isAltDown() && doubleClickLfoShape (p))
        return;
    // 4. This instance's name in the Link panel.
    if (linkPanelOpen && hoverHits (r.linkNameBox, p.position))
    {
        doubleClickLinkName();
        return;
    }
    // 5. The ruler clears the time selection.
    if (y >= static_cast<float> (toolbarH) && y < static_cast<float> (headerHeight) && x >= static_cast<float> (keyboardWidth)
        && timeSelectionActive)
    {
        // The flag and both ends are reset together, so no old range remains behind an inactive
        // selection.
        timeSelectionActive = false;
        timeSelectionStart = timeSelectionEnd = 0.0;
        repaint();
        return;
    }
    // 6. Outside the grid.
    if (x < static_cast<float> (keyboardWidth) || y < static_cast<float> (headerHeight))
        return;
    // 7. An LFO curve or depth handle opens the LFO window.
    if (doubleClickLfoWindow (p))
        return;
    // 8. Alt on a pitch segment clears its handles.
    if (p.modifiers.isAltDown() && pencilPress.noteCurveLane == kNoteLanePitch)
    {
        // The hit holds the note id and the index of the segment's first point. The segment also
        // needs the point after it, hence the test on second + 1 below.
        const auto segment = hitTestPitchSegment (x, y);
        const NoteData* note = segment != kNoHit ? findCachedNote (segment.first) : nullptr;
        if (note != nullptr && segment.second >= 0 && segment.second + 1 < static_cast<int> (note->PP.size()))
        {
            // The id is copied because the note comes from the cache that is refreshed further
            // down.
            const int id = note->id;
            // One undo step covers both handle changes, so a single undo brings back the whole
            // segment.
            sequence->pushUndo();
            sequence->setPitchPointHandle (id, segment.second, false, 0.0, 0.0);
            sequence->setPitchPointHandle (id, segment.second + 1, true, 0.0, 0.0);
            reanchorLfoSegments (id);
            refreshNoteCache();
            repaint();
            return;
        }
    }
    // 9.-12. A pitch point added to the note or removed from it.
    doubleClickPitchPoint (p);
}

// Adds a point to the depth shape of the active LFO segment. Returns false, changing nothing, when
// the note or segment is gone, the segment is at most one pixel wide or the click is outside its
// band.
bool PianoRollEditor::doubleClickLfoShape (const RollPointer& p)
{
    const auto active = hits.activeLfoSegment;
    const NoteData* note = findCachedNote (active.first);
    if (note == nullptr || active.second < 0 || active.second >= static_cast<int> (note->LFO.size()))
        return false;
    const auto& seg = note->LFO[static_cast<size_t> (active.second)];
    const auto place = placeNote (*note);
    // Segment times are fractions of the note: a note at x 100 and 200 wide with t0 0.25 and t1
    // 0.75 spans 150 to 250.
    const float x0 = place.x + place.w * static_cast<float> (seg.t0), x1 = place.x + place.w * static_cast<float> (seg.t1);
    // Written as a negation so that a NaN width is rejected too.
    if (! (x1 - x0 > 1.0f))
        return false;
    // The band: the curve +- depth sampled at 17 times, widened by 22 pixels.
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (int i = 0; i <= 16; ++i)
    {
        const double d = seg.t0 + (seg.t1 - seg.t0) * i / 16.0;
        const double base = evaluatePitchCurve (note->PP, d);
        // Both sides of the curve go into the minimum and the maximum, so the band is right
        // whichever side is higher on screen.
        for (const double offset : { base + seg.dp, base - seg.dp })
        {
            const float cy = curveYAt (place, offset);
            top = std::min (top, cy);
            bottom = std::max (bottom, cy);
        }
    }
    const float x = p.position.x, y = p.position.y;
    if (x < x0 - 10.0f || x > x1 + 10.0f || y < top - 22.0f || y > bottom + 22.0f)
        return false;

    // The new point stays just inside the segment's ends. The max keeps the limits in order for a
    // segment shorter than the two margins.
    const double lo = seg.t0 + 0.0001, hi = std::max (lo, seg.t1 - 0.0001);
    double t = juce::jlimit (lo, hi, static_cast<double> ((x - place.x) / std::max (place.w, 1.0e-6f)));
    // The grid lies on the timeline, so the fraction becomes a beat and is turned back. In a note
    // at 4 with length 2, 0.4 is beat 4.8; if that snaps to 4.75, t becomes 0.375. The second
    // clamp is needed because snapping can leave the segment.
    const double beat = snapBeat (note->start + t * note->len, p.modifiers.isCtrlDown());
    t = juce::jlimit (lo, hi, (beat - note->start) / std::max (note->len, 1.0e-9));
    // The shape has its own 0 to 1 time: t 0.375 in a segment from 0.25 to 0.75 gives 0.25.
    const double u = (t - seg.t0) / std::max (seg.t1 - seg.t0, 1.0e-9);

    const int id = note->id;
    // The edit is made on a copy, so the cached note stays as it is until the sequence has the new
    // list. An empty shape first gets end points at full depth, which gives the new point a curve
    // to sit on.
    auto points = seg.DP;
    if (points.empty())
    {
        CCPoint a, b;
        a.t = 0.0;
        a.v = 1.0;
        b.t = 1.0;
        b.v = 1.0;
        points = { a, b };
    }
    CCPoint added;
    added.t = u;
    // The height is taken from the existing curve, not from the mouse.
    added.v = juce::jlimit (0.0, 1.0, evaluatePointCurveAt (points, u));
    points.push_back (added);
    std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
    // The undo state is saved before the change. The LFO segments are anchored again before the
    // cache is refreshed, so the repaint shows the final state.
    sequence->pushUndo();
    sequence->setNoteLfoDPPoints (id, active.second, points);
    reanchorLfoSegments (id);
    refreshNoteCache();
    repaint();
    return true;
}

// Opens a text field over the name box. It answers true even when a field is already open or there
// is no processor, since the click is used up either way.
bool PianoRollEditor::doubleClickLinkName()
{
    if (hover.linkRenameEditor != nullptr || processor == nullptr)
        return true;
    const auto box = hover.regions.linkNameBox;
    auto editor = std::make_unique<juce::TextEditor> ("linkRename");
    editor->setMultiLine (false);
    editor->setInputRestrictions (32);
    editor->setFont (juce::Font (getJuraBoldTypeface()).withHeight (12.0f).boldened());
    const auto accent = getTheme().getAccentColour();
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0D1117));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xFFF1F5F9));
    editor->setColour (juce::TextEditor::outlineColourId, accent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF3B82F6));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor->setText (hover.regions.linkInstanceName, false);
    editor->selectAll();
    // Return, Escape and loss of focus all end here. The field is moved out of the member before
    // it is removed, so a focus loss caused by the removal finds null and does not commit twice.
    // Deletion is deferred because this runs inside the field's own callback.
    const auto finish = [this] (bool commit)
    {
        if (hover.linkRenameEditor == nullptr)
            return;
        const auto text = hover.linkRenameEditor->getText();
        auto closing = std::move (hover.linkRenameEditor);
        removeChildComponent (closing.get());
        if (commit && commitInstanceRename)
            commitInstanceRename (text);
        deleteComponentLater (std::move (closing));
    };
    editor->onReturnKey = [finish] { finish (true); };
    editor->onFocusLost = [finish] { finish (true); };
    editor->onEscapeKey = [finish] { finish (false); };
    // The field leaves 28 pixels free on the left and 30 on the right: a box 158 wide gives a
    // field of 100. A narrow box gives zero, not a negative width.
    editor->setBounds (juce::roundToInt (box.getX() + 28.0f), juce::roundToInt (box.getY() + 4.0f),
                       std::max (juce::roundToInt (box.getWidth() - 58.0f), 0), 20);
    addAndMakeVisible (*editor);
    // Adding a child does not transfer ownership in JUCE; the member keeps the field alive, and
    // finish relies on it being set.
    hover.linkRenameEditor = std::move (editor);
    hover.linkRenameEditor->grabKeyboardFocus();
    return true;
}

// The curve is tested before the depth handle, so it wins where both are hit.
bool PianoRollEditor::doubleClickLfoWindow (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    auto hit = hitTestLfoCurve (x, y);
    if (hit == kNoHit)
        hit = hitTestLfoDepthHandle (x, y);
    const NoteData* note = hit != kNoHit ? findCachedNote (hit.first) : nullptr;
    if (note == nullptr || hit.second < 0 || hit.second >= static_cast<int> (note->LFO.size()))
        return false;
    const auto& seg = note->LFO[static_cast<size_t> (hit.second)];
    const int last = static_cast<int> (note->PP.size()) - 1;
    int first = seg.ai0, end = seg.ai1;
    // The segment's anchor points are used only if they are in order and exist. With 5 points, 1
    // to 3 is kept, while 1 to 7 falls back to the whole curve, 0 to 4.
    if (first < 0 || end <= first || end > last)
    {
        first = 0;
        end = std::max (last, 0);
    }
    if (commandHooks.openLfoGenerator)
        commandHooks.openLfoGenerator (note->id, first, end);
    // The generator is looked at only after the hook has run, and the region index is set before
    // its settings are loaded.
    lfoGen.regionIndex = hit.second;
    if (lfoGen.generator != nullptr)
        lfoGen.generator->loadSettings (seg);
    return true;
}

// Adds a point on an empty spot of a note and removes the one under the mouse otherwise. On lanes
// other than pitch no point is looked for, so a click there can only add.
void PianoRollEditor::doubleClickPitchPoint (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    const auto mods = p.modifiers;

    // 9. The note, or the focused note up to 4 pixels away.
    int id = findNoteAt (x, y, false, false);
    // The eight neighbouring positions count only if they hit the focused note; other notes close
    // by are ignored.
    if (id < 0 && focusedNoteId >= 0)
        for (const float ox : { -4.0f, 0.0f, 4.0f })
            for (const float oy : { -4.0f, 0.0f, 4.0f })
                if (id < 0 && (ox != 0.0f || oy != 0.0f) && findNoteAt (x + ox, y + oy, false, false) == focusedNoteId)
                    id = focusedNoteId;
    const NoteData* note = id >= 0 ? findCachedNote (id) : nullptr;
    if (note == nullptr)
        return;

    // 10. The pitch point under the mouse (pitch curves only).
    const auto point = pencilPress.noteCurveLane == kNoteLanePitch ? findPitchPointAt (x, y) : kNoHit;

    // 11. No point: a new one where the mouse is, or on the curve.
    if (point == kNoHit)
    {
        // A point is added only to a note already selected or focused, so a double-click on
        // another note leaves its curve alone.
        const bool owned = selectedNoteIds.count (id) > 0 || focusedNoteId == id;
        if (! owned || hover.pressSelectedNewNote || mods.isAltDown())
            return;
        focusedNoteId = id;
        selectedNoteIds = { id };
        selectedPoints.clear();
        selectedSegments.clear();

        const auto place = placeNote (*note);
        const double len = std::max (note->len, 1.0e-9);
        double o = juce::jlimit (0.0, 1.0, static_cast<double> ((x - place.x) / std::max (place.w, 1.0e-6f)));
        // Time snaps on the timeline: in a note at 8 with length 4, 0.3 is beat 9.2, and a snap to
        // 9.25 gives 0.3125. Ctrl does not change this; it frees only the pitch.
        o = juce::jlimit (0.0, 1.0, (snapBeat (o * note->len + note->start, false) - note->start) / len);
        double v = pixelsToPitchSpan (place.pitch, y - place.centreY);
        // With pitch snapping the point goes onto the existing curve at the snapped time, so this
        // must follow the snap of o.
        if (! mods.isCtrlDown() && pitchSnapping)
            v = note->getPitchOffsetAtTime (note->start + o * note->len);
        if (scaleHighlight && scaleLock && (edoDivisions < 2 || edoDivisions == 12) && ! mods.isCtrlDown())
        {
            const int nn = note->nn;
            // The scale works on whole note numbers, so the offset is made absolute and back: note
            // 60 with an offset of 1.3 asks for 61, and if the scale answers 62 the offset becomes
            // 2.
            v = snapNoteToScale (juce::jlimit (0, 127, juce::roundToInt (v) + nn)) - nn;
        }
        sequence->pushUndo();
        addPitchPointToNote (id, o, v);
        // Starts the 500 ms in which a further double-click cannot remove the point just added.
        hover.lastPointAddTime = clock->millisecondCounter();
        refreshNoteCache();
        repaint();
        return;
    }

    // 12. On a point: removed, but never by a triple click or within 500 ms of an addition.
    if (p.clickCount > 2 || clock->millisecondCounter() - hover.lastPointAddTime < 500)
        return;
    sequence->pushUndo();
    sequence->removePitchPoint (point.first, point.second);
    reanchorLfoSegments (point.first);
    selectedPoints.erase (point);
    refreshNoteCache();
    repaint();
}

} // namespace tq
