// Hover over the note grid by tool: selection-box handles, pitch points and labels, edges,
// segments, guides, the brush colour, the Stamp ghost and the Perform row.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/ToolRegistry.h"
#include "pianoroll/chrome/RollHintTexts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

namespace
{

using C = juce::MouseCursor;

juce::String pencilText (const char* rest) { return getToolRegistry().keyPrefix (toolPencil) + rest; }

// A hovered pitch point is drawn larger and lighter, and its note's markers directly rather than
// from their image: the columns of the note, its markers' reach to each side, below the header.
void repaintPointMarkers (PianoRollEditor& roll, int noteId)
{
    const auto* note = noteId >= 0 ? roll.findCachedNote (noteId) : nullptr;
    if (note == nullptr)
    {
        // A valid id that is not in the cache has no known columns, so everything is repainted. A
        // negative id means no note and needs nothing.
        if (noteId >= 0)
            roll.repaint();
        return;
    }
    // With the note at x 200, 80 pixels wide, and a point size of 6, the reach is 14 and the
    // columns run from 186 to 294.
    const float x = roll.beatToX (note->start), w = roll.getPixelsPerBeat() * static_cast<float> (note->len);
    const float reach = roll.pitchPointSize + 8.0f;
    // Infinite or NaN coordinates cannot be turned into an integer rectangle, so the whole roll is
    // repainted instead.
    if (! std::isfinite (x) || ! std::isfinite (w))
    {
        roll.repaint();
        return;
    }
    const float top = static_cast<float> (roll.headerHeight);
    const auto columns = juce::Rectangle<float> (x - reach, top, std::max (0.0f, w) + 2.0f * reach, roll.getHeightF() - top);
    roll.repaint (columns.getSmallestIntegerContainer().getIntersection (roll.getLocalBounds()));
}

} // namespace

// Updates the ghost without claiming the move: hoverAt goes on to the later regions and their
// cursors afterwards.
void PianoRollEditor::hoverStampGhost (const RollPointer& p)
{
    auto& st = hover.stamp;
    hover.stampGhostPos = p.position;
    const int row = yToNoteNumber (p.position.y);
    const bool output = processor != nullptr || static_cast<bool> (midiOut);
    if (chordFeature != nullptr && chordFeature->hoverPosition != p.position)
    {
        chordFeature->hoverPosition = p.position;
        repaint();  // the ghost follows the pointer
    }
    // The chord sounds again when the pointer enters another valid row while one is already
    // sounding. From row 60 to 62 it is replaced; within row 60, or outside 0 to 127, the current
    // chord is left alone.
    if (chordSelection.chordPreviewEnabled && ! st.auditionNotes.empty() && output && st.auditionRow >= 0 && row >= 0 && row <= 127
        && row != st.auditionRow)
    {
        // The old row's chord is released before the new one starts, so the two do not overlap.
        releaseStampChord (true);
        soundStampChord (row);
        repaint();
    }
}

// The last step of the hover chain, where the first matching block decides the cursor. Blocks that
// leave early also skip the state updates further down, such as hiding the guide.
void PianoRollEditor::hoverNoteArea (const RollPointer& p)
{
    const auto mouse = p.position;
    const float x = mouse.x, y = mouse.y;
    const auto mods = p.globalModifiers;

    // 1. A handle of the note-selection box.
    if ((tool == kToolSelect || (tool == kToolPencil && boxes.pencilSelectionBox)) && hitTestNoteSelectionBox (x, y) >= 0)
    {
        setHoverCursor (C::PointingHandCursor);
        repaint();
        return;
    }

    // 2. A handle of the point-selection box.
    if ((tool == kToolPencil || tool == kToolPoint) && canShowPointLabels())
    {
        const int handle = hitTestPointSelectionBox (x, y);
        if (handle >= 0)
        {
            // Indexed by handle number. Entries repeat after four because opposite handles resize
            // along the same axis: 1 and 5 are both up-down. The ninth entry, 8, moves the points.
            static const C::StandardCursorType byHandle[] = {
                C::TopLeftCornerResizeCursor, C::UpDownResizeCursor, C::TopRightCornerResizeCursor, C::LeftRightResizeCursor,
                C::TopLeftCornerResizeCursor, C::UpDownResizeCursor, C::TopRightCornerResizeCursor, C::LeftRightResizeCursor,
                C::DraggingHandCursor
            };
            // The clamp keeps the index inside the nine entries.
            setHoverCursor (byHandle[juce::jlimit (0, 8, handle)]);
            statusText = handle == 8 ? hints::movePoints : hints::scalePoints;
            return;
        }
    }

    // 3. The Point tool: labels, handles, notes and the guide.
    if (tool == kToolPoint)
    {
        // Set first as the default; the label, handle and note tests below override it.
        setHoverCursor (getToolCursor (kToolPoint));
        // A label sits 8 to 28 pixels right of a note's last point, so only notes near x count.
        int label = -1;
        visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 30.0f), [&] (const NoteData& n)
        {
            // Without this, the index of the last point below would be -1.
            if (n.PP.empty())
                return false;
            const auto place = placeNote (n);
            const auto last = pitchPointPosition (n, place, static_cast<int> (n.PP.size()) - 1);
            // With the last point at x 300 and rows 20 pixels high, the label is hit from x 308 to
            // 328 and up to 14 pixels above or below the point.
            if (x >= last.x + 8.0f && x <= last.x + 28.0f && std::abs (y - last.y) <= 0.7f * place.rowH)
                label = n.id;
            return label >= 0;
        });
        // The drawing reads this id, so it is stored and repainted when it changes, including back
        // to -1 on leaving.
        if (label != hover.hoveredPointLabelNote)
        {
            hover.hoveredPointLabelNote = label;
            repaint();
        }
        if (label < 0)
        {
            bool onHandle = false;
            // A label takes precedence, so this search runs after a label miss. It goes through
            // the whole note cache, not just the notes near x, and stops at the first handle hit.
            for (const auto& n : noteCache)
            {
                bool inHandle = false;
                if (! n.PP.empty() && hitTestPitchHandle (n.id, x, y, inHandle) >= 0)
                {
                    onHandle = true;
                    break;
                }
            }
            if (onHandle)
            {
                setHoverCursor (C::PointingHandCursor);
                statusText = hints::bezierHandle;
            }
            else if (findNoteAt (x, y, false, false) >= 0)
            {
                setHoverCursor (toolArt.handCursor.get());
            }
        }
        else
        {
            setHoverCursor (toolArt.handCursor.get());
        }
        auto& c = canvas;
        // Ctrl snaps the vertical line to the grid and Alt puts the horizontal line on the row's
        // centre. With one key held, the other line follows the pointer freely.
        c.crosshairVisible = mods.isCtrlDown() || mods.isAltDown();
        c.crosshairX = mods.isCtrlDown() ? beatToX (snapBeat (xToBeat (x), false)) : x;
        c.crosshairY = mods.isAltDown() ? rowCentreY (static_cast<float> (yToNoteNumber (y))) : y;
        if (c.crosshairVisible)
            repaint();
        return;
    }

    // 4. Other tools hide the guide, except the Cut tool which sets its own.
    if (tool != kToolCut && canvas.crosshairVisible)
    {
        canvas.crosshairVisible = false;
        repaint();
    }

    // 5. The save-stamp dialog.
    if (saveStampDialogOpen)
    {
        // While the dialog is open it takes the whole note area, so the tool cursors below are not
        // reached.
        const auto& r = hover.regions;
        if (hoverHits (r.saveStampNameField, mouse))
            setHoverCursor (C::IBeamCursor);
        else
            setHoverCursor (hoverFirstHit (r.saveStampButtons, mouse) >= 0 ? C (C::PointingHandCursor) : C (C::NormalCursor));
        return;
    }

    // 6. By tool; the Pencil and Camera go on to the lanes panel and the notes.
    if (hoverByTool (p))
        return;
    // Reached by tools without a case in hoverByTool. The lanes panel gets the move first, and the
    // notes are tested when it declines.
    if (! hoverLanesPanel (p))
        hoverPencilNotes (p);
}

// Returns true for every tool that has a case, even with nothing under the mouse, because the tool
// cursor is then the answer.
bool PianoRollEditor::hoverByTool (const RollPointer& p)
{
    const auto mouse = p.position;
    const float x = mouse.x, y = mouse.y;
    const auto mods = p.globalModifiers;
    auto& r = hover.regions;
    const auto pointingOr = [] (bool on) { return on ? C (C::PointingHandCursor) : C (C::NormalCursor); };

    switch (tool)
    {
        case kToolSelect:
        {
            // The hand appears over a selected note; an unselected one keeps the tool's own
            // cursor.
            const int id = findNoteAt (x, y, false, false);
            setHoverCursor (id >= 0 && selectedNoteIds.count (id) > 0 ? toolArt.handCursor.get() : getToolCursor (kToolSelect));
            return true;
        }
        case kToolCut:
        {
            setHoverCursor (getToolCursor (kToolCut));
            auto& c = canvas;
            // With no key the vertical line snaps to the grid, and Shift adds the row's centre
            // line. Alt alone hides the guide, while Alt with Shift shows it with x following the
            // pointer freely.
            c.crosshairVisible = ! mods.isAltDown() || mods.isShiftDown();
            c.crosshairX = mods.isAltDown() ? x : beatToX (snapBeat (xToBeat (x), false));
            c.crosshairY = mods.isShiftDown() ? rowCentreY (static_cast<float> (yToNoteNumber (y))) : y;
            if (c.crosshairVisible)
                repaint();
            return true;
        }
        case kToolBrush:
        {
            const auto panel = playbackCursor.brushPanelRect;
            if (hoverHits (panel, mouse))
            {
                setHoverCursor (pointingOr (hoverFirstHit (r.brushControls, mouse) >= 0));
                repaint (panel.expanded (2.0f).getSmallestIntegerContainer());
                hover.brushPanelHover = true;
                return true;
            }
            // One last repaint after leaving the panel removes its hover drawing; later moves over
            // the grid skip it.
            if (hover.brushPanelHover)
            {
                hover.brushPanelHover = false;
                repaint (panel.expanded (2.0f).getSmallestIntegerContainer());
            }
            if (findNoteAt (x, y, false, false) >= 0)
            {
                setHoverCursor (toolArt.handCursor.get());
                return true;
            }
            // Clamped because the pointer can be above or below the rows; a row of 130 takes the
            // colour of note 127.
            const int note = juce::jlimit (0, 127, yToNoteNumber (y));
            const Argb colour = brushColour != nullptr ? brushColour->brushColourForNote (note) : getNoteColour (note).getARGB();
            // The cursor's colour is changed when it differs from the current one, and before
            // getToolCursor below, so that call can return the cursor in the new colour.
            if (colour != cursors.brushFill)
                setBrushCursorColour (colour);
            setHoverCursor (getToolCursor (kToolBrush));
            return true;
        }
        case kToolStamp:
        {
            const auto panel = playbackCursor.stampPanelRect;
            if (! hoverHits (panel, mouse))
            {
                // An unset hook counts as no chord being built.
                const int building = commandHooks.chordBuildNote ? commandHooks.chordBuildNote() : -1;
                if (building >= 0 && ! r.chordBuildButton.isEmpty())
                {
                    // Repainted on every move while a chord is being built, before the hit test,
                    // so the button is also refreshed when the pointer leaves it.
                    repaint (r.chordBuildButton.expanded (4.0f).getSmallestIntegerContainer());
                    if (r.chordBuildButton.contains (mouse))
                    {
                        setHoverCursor (C::PointingHandCursor);
                        return true;
                    }
                }
                setHoverCursor (findNoteAt (x, y, false, false) >= 0 ? toolArt.handCursor.get() : getToolCursor (kToolStamp));
                return true;
            }
            // The preview toggle is tested before the title strip, so it keeps its own cursor
            // where they overlap. The strip is 18 pixels times the interface scale, 27 at 1.5. The
            // search field counts while the library is shown, the slider while it is not.
            if (hoverHits (r.stampPreviewToggle, mouse))
            {
                setHoverCursor (C::PointingHandCursor);
                statusText = chordSelection.chordPreviewEnabled ? hints::stampPreviewOn : hints::stampPreviewOff;
                repaint (r.stampPreviewToggle.expanded (2.0f).getSmallestIntegerContainer());
            }
            else if (mouse.y < panel.getY() + 18.0f * uiScale())
                setHoverCursor (C::DraggingHandCursor);
            else if (r.stampLibraryShown && hoverHits (r.stampSearchField, mouse))
                setHoverCursor (C::IBeamCursor);
            else if (! r.stampLibraryShown && hoverHits (r.stampSlider, mouse))
                setHoverCursor (C::LeftRightResizeCursor);
            else
                setHoverCursor (pointingOr (hoverFirstHit (r.stampControls, mouse) >= 0));
            return true;
        }
        case kToolPerform:
        {
            setHoverCursor (hoverFirstHit (r.performButtons, mouse) >= 0 ? C (C::PointingHandCursor) : getToolCursor (kToolPerform));
            const float left = static_cast<float> (keyboardWidth), width = static_cast<float> (getWidth() - keyboardWidth);
            // INT_MIN marks no hovered row. This rectangle and the readout below match the ones
            // mouseExit repaints, so a change in size must be made in both places.
            const auto band = [this, left, width] (int row)
            {
                if (row != INT_MIN)
                    repaint (juce::Rectangle<float> (left, noteNumberToY (row) - 2.0f, width, getRowHeight() + 5.0f)
                                 .getSmallestIntegerContainer());
            };
            const auto readout = [this] (juce::Point<int> at)
            {
                if (at.x != INT_MIN)
                    repaint (at.x + 8, at.y - 20, 220, 42);
            };
            // The old row and readout are repainted before the stored values change, the new ones
            // after; otherwise the previous highlight would stay on screen.
            band (hover.performHoverRow);
            readout (hover.performHoverPos);
            hover.performHoverRow = yToNoteNumber (y);
            hover.performHoverPos = mouse.roundToInt();
            band (hover.performHoverRow);
            readout (hover.performHoverPos);
            return true;
        }
        default: return false;
    }
}

// Steps 3 and 4 update the highlights the drawing reads, and they come before the cursor tests so
// that an edge claiming the mouse cannot leave an old highlight behind. The steps after them run
// in order of priority.
void PianoRollEditor::hoverPencilNotes (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    const int curveMode = pencilPress.noteCurveLane;

    // 1. Camera.
    if (tool == kToolCamera)
    {
        setHoverCursor (C::CrosshairCursor);
        return;
    }
    // 2. A pressure point while notes show their pressure curve.
    if (curveMode == kNoteLanePressure && hitTestPressureCurvePoint (x, y).noteId >= 0)
    {
        setHoverCursor (C::PointingHandCursor);
        return;
    }
    // 3. The pitch point under the mouse.
    const auto point = findPitchPointAt (x, y);
    if (point != pointMarks.hoveredPoint)
    {
        // The new point is stored before the repaints, and the old one is kept to find its note.
        // Moving between two points of note 5 repaints that note once; moving from note 5 to note
        // 7 repaints both.
        const auto before = std::exchange (pointMarks.hoveredPoint, point);
        repaintPointMarkers (*this, before.first);
        if (point.first != before.first)
            repaintPointMarkers (*this, point.first);
    }
    // 4. The LFO tag (cleared while a pitch point is hovered).
    const int tag = point == kNoHit ? hitTestNoteLfoTag (x, y) : -1;
    // The id is compared as well as the flag, so passing straight from one note's tag to another's
    // still repaints.
    if ((tag >= 0) != notePass.lfoTagHover || tag != notePass.lfoTagHoverNoteId)
    {
        notePass.lfoTagHover = tag >= 0;
        notePass.lfoTagHoverNoteId = tag;
        repaint();
    }
    if (tag >= 0)
    {
        setHoverCursor (toolArt.handCursor.get());
        return;
    }
    // 5. An end edge: a plain note (no pitch points, no rendered LFO curve) ending by the mouse.
    const NoteData* endNote = nullptr;
    // endX and endNote are filled by the visitor below. endNote points into noteCache, so it must
    // not be used after the cache is rebuilt.
    float endX = 0.0f;
    // The 8-pixel window is wider than the largest edge tolerance, 6, so no edge within reach is
    // left out.
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 8.0f), [&] (const NoteData& n)
    {
        if (! n.PP.empty())
            return false;
        for (const auto& lfo : n.LFO)
            if (! lfo.GP.empty())
                return false;
        const auto place = placeNote (n);
        // The tolerance grows with the note's width: 3 pixels at a width of 20, 4.5 at 30, and 6
        // from 40 upwards.
        const float t = juce::jlimit (3.0f, 6.0f, 0.15f * place.w);
        if (std::abs (place.x + place.w - x) <= t && y >= place.top && y < place.top + place.rowH)
        {
            endNote = &n;
            endX = place.x + place.w;
            return true;
        }
        return false;
    });
    // 6. A start edge (pitch curves only).
    const int startId = curveMode == kNoteLanePitch ? hitTestNoteStartEdge (x, y) : -1;
    // 7. Which of two nearby edges the mouse takes.
    hover.resizeEdgesTouch = false;
    bool useStart = startId >= 0;
    if (endNote != nullptr)
    {
        // The end edge wins by default, also when the start edge belongs to the same note or lies
        // 3 pixels or more away.
        hover.resizeAtEnd = true;
        if (startId >= 0 && startId != endNote->id)
        {
            const NoteData* other = findCachedNote (startId);
            const float startX = other != nullptr ? placeNote (*other).x : endX;
            // Edges this close are shared out at their midpoint. With an end at 200 and a start at
            // 202 the split is 201: x 200 resizes the end, 201.5 the start. If the other note is
            // not cached, endX stands in and the split falls on the end edge itself.
            if (std::abs (startX - endX) < 3.0f)
            {
                hover.resizeEdgesTouch = true;
                hover.resizeAtEnd = x < (startX + endX) * 0.5f;
            }
        }
        useStart = ! hover.resizeAtEnd;
        if (hover.resizeAtEnd)
        {
            setHoverCursor (getThemedCursorImage (true, hover.resizeEdgesTouch));
            statusText = hover.resizeEdgesTouch ? hints::edgeShared : hints::endEdge;
            return;
        }
    }
    // 8. A start edge alone.
    else if (useStart)
    {
        // With no edge near the mouse, neither branch runs and resizeAtEnd keeps its last value.
        hover.resizeAtEnd = false;
    }
    // 9. A pitch point.
    if (point != kNoHit)
    {
        // Comes before the start edge, so a point lying on that edge can still be grabbed. An end
        // edge has already returned above and therefore beats a point.
        setHoverCursor (toolArt.handCursor.get());
        statusText = pencilText (hints::pencilPoint);
        return;
    }
    // 10. A bezier handle of the focused note.
    bool inHandle = false;
    // Handles of the focused note alone are tested here, unlike the Point tool, which goes through
    // all cached notes.
    if (focusedNoteId >= 0 && hitTestPitchHandle (focusedNoteId, x, y, inHandle) >= 0)
    {
        setHoverCursor (C::PointingHandCursor);
        statusText = hints::bezierHandle;
        return;
    }
    // 11. A start edge.
    if (useStart)
    {
        // resizeEdgesTouch selects the image for a shared edge; the status text stays the same
        // either way.
        setHoverCursor (getThemedCursorImage (false, hover.resizeEdgesTouch));
        statusText = hints::startEdge;
        return;
    }
    // 12. The play cursor.
    if (isOverPlayheadHandle (x, y))
    {
        setHoverCursor (toolArt.handCursor.get());
        // hoverLfoAndBadges may have left its segment edit help in statusText without claiming the
        // move, so the play cursor clears it.
        statusText.clear();
        return;
    }
    // 13. A segment, a note body, or empty grid.
    if (hitTestPitchSegment (x, y) != kNoHit || hitTestCurveLfoSegment (x, y) != kNoHit)
    {
        // Segments are tested before note bodies, so a curve drawn across a note shows the segment
        // hint rather than the note's.
        setHoverCursor (toolArt.handCursor.get());
        statusText = pencilText (hints::pencilSegment);
    }
    else if (findNoteAt (x, y, false, false) >= 0)
    {
        setHoverCursor (toolArt.handCursor.get());
        statusText = pencilText (hints::pencilNote);
    }
    else
    {
        setHoverCursor (getToolCursor (kToolPencil));
        statusText = pencilText (hints::pencilEmpty);
    }
}

} // namespace tq
