// The ghost and erase strokes and the erase hold key: one note at a time along the pointer's
// path, one undo step per stroke (per hold with "holdEraseHover").

#include "pianoroll/core/PianoRollEditor.h"
#include "app/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Absolute limit for pitch, start and length alike: it absorbs rounding, but any real offset
// between two notes makes them separate.
constexpr double kTwinTolerance = 1.0e-6;
// A note drawn narrower than this also gets kThinNoteReach pixels of hit area on both sides, so a
// 3 pixel note can be hit across 11 pixels.
constexpr float kThinNotePixels = 8.0f;
constexpr float kThinNoteReach = 4.0f;

bool areTwins (const NoteData& a, const NoteData& b)
{
    return std::abs (a.getExactPitch() - b.getExactPitch()) <= kTwinTolerance && std::abs (a.start - b.start) <= kTwinTolerance
           && std::abs (a.len - b.len) <= kTwinTolerance;
}

} // namespace

// ---- ghost stroke -----------------------------------------------------------------------------

void PianoRollEditor::ghostStrokeNote (int noteId)
{
    const auto* note = findCachedNote (noteId);
    if (note == nullptr)
        return;
    // Twins are notes lying exactly on top of one another. They are copied out of the cache first,
    // so the loop that edits the sequence does not walk the cache.
    std::vector<NoteData> twins;
    for (const auto& n : noteCache)
        if (n.id == noteId || areTwins (n, *note))
            twins.push_back (n);

    auto& stroke = pointActions.ghostStroke;
    // The first note touched decides for the whole stroke: ghost if at least one of its twins is
    // not ghosted, otherwise unghost. A mixed pair therefore becomes ghosted, and later notes
    // receive the same value instead of being toggled one by one.
    if (! stroke.decided)
    {
        stroke.ghost = std::any_of (twins.begin(), twins.end(), [] (const NoteData& n) { return ! n.ghosted; });
        stroke.decided = true;
    }
    // The insert succeeds only for an id the stroke has not treated yet, so crossing a note twice
    // sets it once.
    for (const auto& n : twins)
        if (stroke.done.insert (n.id).second)
            sequence->setNoteGhostById (n.id, stroke.ghost);
    refreshNoteCache();
}

void PianoRollEditor::ghostStrokeAt (float x, float y)
{
    const int id = findNoteAt (x, y, false, true);
    if (id < 0 || pointActions.ghostStroke.done.count (id) != 0)
        return;
    ghostStrokeNote (id);
    repaint();
}

// ---- erase stroke -----------------------------------------------------------------------------

bool PianoRollEditor::eraseNoteAt (float x, float y, bool& undoTaken)
{
    // The exact hit wins; the wider search for thin notes runs only when nothing lies under the
    // point.
    int id = findNoteAt (x, y, false, false);
    if (id < 0)
    {
        // Thin notes are hit a little beside them.
        const float ppb = getPixelsPerBeat(), rowH = getRowHeight();
        for (const auto& n : noteCache)
        {
            // At 40 pixels per beat a note of 0.1 beats is 4 pixels wide and is hit over 12.
            // Ghosted notes are left out, and where reaches overlap the first note in cache order
            // is taken.
            const float w = ppb * static_cast<float> (n.len);
            if (n.ghosted || w >= kThinNotePixels)
                continue;
            const float left = beatToX (n.start), top = pitchToY (n.nn + n.mp);
            if (left - kThinNoteReach <= x && x <= left + w + kThinNoteReach && top <= y && y <= top + rowH)
            {
                id = n.id;
                break;
            }
        }
    }
    if (id < 0)
        return false;

    // The undo state has to be saved before the removal, and only once a note is hit, so a stroke
    // over empty space leaves no step. The flag belongs to the caller, which lets later erasures
    // share that step.
    if (! undoTaken)
    {
        sequence->pushUndo();
        undoTaken = true;
    }
    // Must come before the removal, while the id still names a note in the sequence.
    strikeNote (id);
    sequence->removeNoteById (id);
    selectedNoteIds.erase (id);
    selectedPoints.clear();
    selectedSegments.clear();
    refreshNoteCache();
    repaint();
    return true;
}

// Erases along the straight line from the last pointer position, so a fast move does not jump over
// notes. Without an active path only the given point is tested.
bool PianoRollEditor::eraseNotesAlongStroke (float x, float y, bool& undoTaken)
{
    auto& stroke = pointActions.eraseStroke;
    bool erased = false;
    if (stroke.active)
    {
        const float dx = x - stroke.lastX, dy = y - stroke.lastY;
        // Samples lie at most 3 pixels apart: a 100 pixel move takes 34 steps. At least one step
        // is made even if the pointer stood still, and the cap of 400 widens the spacing on moves
        // beyond 1200 pixels.
        const int n = std::clamp (static_cast<int> (std::ceil (std::hypot (dx, dy) / 3.0f)), 1, 400);
        for (int i = 1; i <= n; ++i)
        {
            const float f = static_cast<float> (i) / static_cast<float> (n);
            // The call stands left of the || so that it runs for every sample; the other way
            // round, the first erased note would end the erasing.
            erased = eraseNoteAt (stroke.lastX + dx * f, stroke.lastY + dy * f, undoTaken) || erased;
        }
    }
    else
    {
        erased = eraseNoteAt (x, y, undoTaken);
    }
    stroke = { x, y, true };
    return erased;
}

// ---- erase hold key ---------------------------------------------------------------------------

bool PianoRollEditor::holdEraseHover (float x, float y)
{
    if (! isToolHoldKeyDown())
        return false;
    if (! isPointInEditableRoll (x, y))
    {
        // Leaving the editable area breaks the path, so coming back starts at a single point and
        // does not erase along a line across the gap.
        pointActions.eraseStroke.active = false;
        return false;
    }
    setMouseCursor (toolArt.eraserCursor);
    // With the setting off the eraser cursor still shows and the hover still counts as handled,
    // but nothing is erased until a press.
    if (AppSettings::getInstance().holdEraseHover && inputHooks.eraseStrokeStep)
        inputHooks.eraseStrokeStep (x, y);
    return true;
}

bool PianoRollEditor::holdEraseMouseDown (const RollPointer& p)
{
    auto& s = pointActions;
    // Cleared before the checks, so a refused press cannot leave the flag set from an earlier
    // stroke.
    s.holdEraseStroke = false;
    const auto mods = p.modifiers;
    const float x = p.position.x, y = p.position.y;
    if (! mods.isLeftButtonDown() || mods.isRightButtonDown() || ! isToolHoldKeyDown() || ! isPointInEditableRoll (x, y))
        return false;

    if (! hasKeyboardFocus (true))
        grabKeyboardFocus();
    if (! isTimerRunning())
        startTimer (33);
    // A stroke inside a hold that already erased by hovering continues its undo step.
    s.eraseDeletedSomething = AppSettings::getInstance().holdEraseHover && toolHold.didErase;
    s.eraseStroke.active = false;  // a new stroke's path starts at the press
    eraseNotesAlongStroke (x, y, s.eraseDeletedSomething);
    s.eraseStrokeActive = true;
    s.holdEraseStroke = true;
    toolHold.eraseDragging = true;
    setMouseCursor (toolArt.eraserCursor);
    repaint();
    return true;
}

void PianoRollEditor::holdEraseRelease()
{
    auto& s = pointActions;
    s.holdEraseStroke = false;
    // Carries the undo state to the next press of the same hold, and has to read
    // eraseDeletedSomething before it is reset below. If one press erases a note and the next
    // erases another, the second finds didErase set and pushes no new step.
    if (AppSettings::getInstance().holdEraseHover)
        toolHold.didErase = toolHold.didErase || s.eraseDeletedSomething;
    s.eraseStrokeActive = false;
    s.eraseDeletedSomething = false;
    toolHold.eraseDragging = false;
    if (toolHold.active)
        isToolHoldKeyDown();
    else
        updateToolCursor();
    repaint();
}

bool PianoRollEditor::isPointUnderMouseSelected (float x, float y) const
{
    // Point selection is looked up for the pitch lane only; in other lanes the answer is false
    // whatever lies under the mouse.
    if (pencilPress.noteCurveLane != kNoteLanePitch)
        return false;
    const auto hit = findPitchPointAt (x, y);
    return hit.first >= 0 && selectedPoints.count ({ hit.first, hit.second }) != 0;
}

} // namespace tq
