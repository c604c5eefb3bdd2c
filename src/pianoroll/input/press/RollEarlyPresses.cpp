// Presses that act on the roll as a whole before the bars, modals and canvas get them: the
// pressed pitch segment memo, moving the scan layer, the Alt-click join and the right-button
// highlight marquee.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/ToolRegistry.h"

namespace tq
{

namespace
{

// A press in the note grid proper: right of the keyboard column and below the header.
bool inNoteGrid (const PianoRollEditor& r, juce::Point<float> p)
{
    return p.x > static_cast<float> (r.keyboardWidth) && p.y > static_cast<float> (r.headerHeight);
}

// The first selected point that is the last point of its note's pitch curve names the note.
int noteEndingInSelectedPoint (const PianoRollEditor& r)
{
    for (const auto& [noteId, index] : r.selectedPoints)
        if (const auto* n = r.findCachedNote (noteId); n != nullptr && ! n->PP.empty()
                                                        && index == static_cast<int> (n->PP.size()) - 1)
            return noteId;
    return -1;
}

} // namespace

bool PianoRollEditor::pressEarlyGestures (const RollPointer& p)
{
    const auto& mods = p.modifiers;
    const float x = p.position.x, y = p.position.y;
    const bool left = mods.isLeftButtonDown() && ! mods.isPopupMenu();
    const bool plainLane = pencilPress.noteCurveLane == kNoteLanePitch && press.lfoEditNoteId < 0;
    const bool inGrid = inNoteGrid (*this, p.position);

    // the pressed pitch segment memo; never ends the press
    pressedSegment = kNoHit;
    if (left && plainLane && inGrid)
    {
        auto segment = hitTestPitchSegment (x, y);
        if (segment == kNoHit)
            segment = hitTestCurveLfoSegment (x, y);
        if (segment != kNoHit && findPitchPointAt (x, y) == kNoHit)
            pressedSegment = segment;
    }

    // moving the active scan layer
    if (left && commandHooks.scanMoveOrigin)
    {
        if (const auto origin = commandHooks.scanMoveOrigin (p.position))
        {
            press.scanMove = { true, xToBeat (x), *origin, 0.0 };
            setEditLane (16);
            showHint (scanAnchorSnap ? "Drag to move the scan (snapping - ALIGN > Snap anchor)"
                                     : "Drag to move the scan (free - ALIGN > Snap anchor)",
                      4000);
            repaint();
            return true;
        }
    }

    // Alt-click joins the note ending in the selected last point to the note under the pointer
    if (mods.isLeftButtonDown() && mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isShiftDown() && plainLane
        && ! selectedPoints.empty() && inGrid && commandHooks.joinNotes)
    {
        const int a = noteEndingInSelectedPoint (*this);
        const int b = a >= 0 ? findNoteAt (x, y, false, false) : -1;
        const auto* noteA = findCachedNote (a);
        const auto* noteB = b >= 0 && b != a ? findCachedNote (b) : nullptr;
        if (noteA != nullptr && noteB != nullptr)
        {
            const float startX = beatToX (noteB->start);
            const float width = beatToX (noteB->start + noteB->len) - startX;
            if (x <= startX + std::max (12.0f * uiScale(), width / 3.0f))
            {
                if (noteA->start + noteA->len > noteB->start + 0.000001)
                {
                    showHint ("Join: the other note must start after this one ends", 4000);
                }
                else
                {
                    armGestureUndo();
                    const int joined = commandHooks.joinNotes (a, b);
                    endGestureUndo();
                    if (joined >= 0)
                    {
                        selectedNoteIds = { joined };
                        focusedNoteId = joined;
                        selectedPoints.clear();
                        refreshNoteCache();
                        showHint ("Joined", 4000);
                    }
                }
                repaint();
                return true;
            }
        }
    }

    // the highlight marquee with the right button
    if (mods.isPopupMenu() && getToolRegistry().isModifierActionHeld (highlightSelect, mods) && plainLane && inGrid)
    {
        if (! mods.isShiftDown())
            selectedPoints.clear();
        anchorMarquee (x, y, true);
        setMouseCursor (getToolCursor (kToolPoint));
        repaint();
        return true;
    }
    return false;
}

} // namespace tq
