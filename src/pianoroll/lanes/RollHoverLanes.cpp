// Hover of the expression and controller lanes panel below the grid (Pencil and Camera).

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/chrome/RollHintTexts.h"
#include "pianoroll/chrome/RollModePills.h"

namespace tq
{

namespace
{

using C = juce::MouseCursor;

} // namespace

// Finds what lies under the pointer in the lanes panel and sets the cursor and status text for it.
// The tests run in order of priority and the first hit returns, so their order decides which
// target wins where two overlap. A collapsed panel tests its strip of buttons alone; an open one
// goes from the resize edge through ruler and band to the lane, where handles come before points,
// and points before curves. The hits rely on rectangles recorded elsewhere, so they match what was
// last laid out. True means the pointer was claimed, false that it found nothing here.
bool PianoRollEditor::hoverLanesPanel (const RollPointer& p)
{
    const auto mouse = p.position;
    const float x = mouse.x, y = mouse.y;
    const float bandTop = getRollContentArea().getBottom();
    const float bandBottom = bandTop + static_cast<float> (expressionStripHeight);
    // Returns true in every case, so a hit can set cursor and text, ask for a repaint and leave
    // the method in one statement.
    const auto claim = [this] (const C& cursor, const juce::String& text)
    {
        setHoverCursor (cursor);
        statusText = text;
        repaint();
        return true;
    };

    // The collapsed panel: only the strip's eight buttons.
    if (! expressionPanelOpen)
    {
        if (y < bandTop || y >= bandBottom)
            return false;
        // The order must match hints::collapsedLaneButtons, since one index reads both. The pill
        // constants start one above their place in pills.rects, hence the - 1.
        const juce::Rectangle<float> buttons[] = {
            pills.rects[kPillEdo - 1],      pills.rects[kPillGridDivision - 1], pills.rects[kPillTimeSnap - 1],
            pills.rects[kPillPitchSnap - 1], pills.rects[kPillTuning - 1],      pills.rects[kPillScaleLock - 1],
            pills.rects[kPillPoints - 1],   expressionToggleRect,
        };
        for (size_t i = 0; i < std::size (buttons); ++i)
            if (hoverHits (buttons[i], mouse))
                return claim (C::PointingHandCursor, hints::collapsedLaneButtons[i]);
        return false;
    }

    // 1. The resize edge.
    if (std::abs (y - bandTop) < 3.0f)
    {
        // The edge reaches 3 pixels to both sides of the band's top, so it has to come before the
        // band: at bandTop + 2 the pointer resizes even if a tab lies there. The status text stays
        // as it was.
        setHoverCursor (C::UpDownResizeCursor);
        return true;
    }

    // 2. The ruler of an expression or controller lane with a focused note.
    const int tab = expressionLaneTab;
    if (tab != kExpressionVelocity && focusedNoteId >= 0 && hoverHits (getExpressionHeaderBar(), mouse))
        return claim (C::PointingHandCursor, hints::laneRuler);

    // 3. The band: tabs, buttons, the toggle.
    if (y >= bandTop && y < bandBottom)
    {
        // A tab rectangle may reach past the viewport when the row is scrolled; this outer test
        // keeps the part outside from being hit.
        if (hoverHits (expr.tabViewport, mouse))
        {
            for (size_t i = 0; i < expr.tabRects.size(); ++i)
                if (hoverHits (expr.tabRects[i], mouse))
                    return claim (C::PointingHandCursor, hints::laneTabs[i]);
            if (hoverFirstHit (expr.ccTabRects, mouse) >= 0)
                return claim (C::PointingHandCursor, hints::controllerTab);
            if (hoverHits (expr.ccAddTabRect, mouse))
                return claim (C::PointingHandCursor, hints::addLaneTab);
            if (tab == kExpressionVelocity && hoverHits (expr.strikeRect, mouse))
                return claim (C::PointingHandCursor, hints::strikeTab);
            if (tab == kExpressionVelocity && hoverHits (expr.releaseRect, mouse))
                return claim (C::PointingHandCursor, hints::releaseTab);
            // Empty space in the row is claimed only if there is more than half a pixel to scroll.
            // Otherwise control goes on to the buttons below.
            if (expr.tabMaxScroll > 0.5f)
            {
                statusText = hints::laneTabRow;
                repaint();
                return true;
            }
        }
        const auto button = [&] (const juce::Rectangle<float>& r, const juce::String& text, const char* title,
                                 const char* body, const char* tip)
        {
            if (! hoverHits (r, mouse))
                return false;
            // The tip is set only on a hit; a miss returns false, so the chain of || below moves
            // to the next button and stops at the first one hit.
            setHeaderTip (r, title, body, tip);
            return claim (C::PointingHandCursor, text);
        };
        const bool snapOn = expr.snapOn, locked = expr.lockOn;
        bool armed = false;
        // Tabs 0 to 3 have a fixed slot, while controller lanes are looked up by id. Using find,
        // not [], keeps a mere hover from adding an entry; a lane without one reads as not armed.
        if (tab >= kExpressionVelocity && tab <= kExpressionPan)
            armed = expr.recArmed[static_cast<size_t> (tab)];
        else if (const auto it = expr.ccLaneRecArmed.find (expressionCcLaneId); it != expr.ccLaneRecArmed.end())
            armed = it->second;
        if (button (expr.snapRect, hints::snapStatus, hints::snapTitle, hints::snapBody, snapOn ? hints::snapTipOn : hints::snapTipOff)
            || button (expr.lockRect, locked ? hints::lockStatusOn : hints::lockStatusOff, hints::lockTitle, hints::lockBody,
                       locked ? hints::lockTipOn : hints::lockTipOff)
            || button (expr.recRect, armed ? hints::armStatusOn : hints::armStatusOff, hints::armTitle, hints::armBody,
                       armed ? hints::armTipOn : hints::armTipOff)
            || button (expr.simpRect, hints::simplifyStatus, hints::simplifyTitle, hints::simplifyBody, hints::simplifyTip))
            return true;
        if (hoverHits (expressionToggleRect, mouse))
            return claim (C::PointingHandCursor, hints::expressionCollapse);
        // The band never falls through to the lane tests, even where nothing in it was hit.
        return false;
    }

    // 4. The lane area.
    const auto lane = getExpressionLaneArea();
    if (! hoverHits (lane, mouse))
        return false;

    // 4.1 The base text of the tab.
    const NoteData* context = focusedNoteId >= 0 ? findCachedNote (focusedNoteId) : nullptr;
    const auto& points = expr.exprPointSelection;
    if (tab == kExpressionVelocity)
        statusText = hints::velocityLane;
    else if (tab <= kExpressionPan)
    {
        // Velocity has no name in this table, so Pressure, tab 1, reads entry 0.
        juce::String text = hints::expressionLaneNames[static_cast<size_t> (tab - 1)];
        const int selected = static_cast<int> (selectedNoteIds.size());
        // Points selected on another note count as none, so the text speaks of the focused note
        // alone.
        const int pts = points.owner == focusedNoteId ? static_cast<int> (points.indices.size()) : 0;
        // The order sets the priority: with 3 points and 5 notes selected the text counts the
        // points. A single selected point does not count and leaves the choice to the notes.
        if (context == nullptr)
            text << hints::laneNoNote;
        else if (pts >= 2)
            text << "  |  " << juce::String (pts) << hints::lanePointsTail;
        else if (selected < 2)
            text << hints::laneOneNote;
        else
            text << "  |  " << juce::String (selected) << hints::laneNotesTail;
        statusText = text;
    }

    const auto near = [x, y] (float px, float py, float radius) { return std::hypot (px - x, py - y) <= radius; };
    const auto handleHit = [&] (const CCPoint& pt, float px, float py, float scaleX)
    {
        if (! pt.hasHandles())
            return false;
        // Handles are stored as offsets from their point. The vertical one is subtracted because
        // screen y grows downward; scaleX turns the horizontal one into pixels, so at 80 an offset
        // of -0.25 lies 20 pixels to the left.
        return near (px + scaleX * static_cast<float> (pt.hix), py - expressionValueToHeight (pt.hiy, lane), 10.0f)
               || near (px + scaleX * static_cast<float> (pt.hox), py - expressionValueToHeight (pt.hoy, lane), 10.0f);
    };

    // 4.2 Handles of the selected controller points.
    const CCAutomationLane* ccLane = tab == kExpressionController ? findCachedLane (expressionCcLaneId) : nullptr;
    const float ppb = getPixelsPerBeat();
    // The selection holds plain indices, so it is used only if it belongs to the shown lane, and
    // each index is checked against the current point count, which may have shrunk.
    if (ccLane != nullptr && expr.ccPointSelection.owner == expressionCcLaneId)
        for (int i : expr.ccPointSelection.indices)
            if (i >= 0 && i < static_cast<int> (ccLane->points.size()))
            {
                const auto& pt = ccLane->points[static_cast<size_t> (i)];
                // Controller points and their handles are measured in beats, so the scale is
                // pixels per beat.
                if (handleHit (pt, beatToX (pt.t), expressionValueToY (pt.v, lane), ppb))
                    return claim (C::PointingHandCursor, hints::laneHandle);
            }

    // 4.3 Handles of the selected expression points of the focused note.
    const CCPointList* curve = context == nullptr ? nullptr
                               : tab == kExpressionPressure ? &context->PressP
                               : tab == kExpressionSlide    ? &context->SlideP
                               : tab == kExpressionPan      ? &context->PanP
                                                            : nullptr;
    if (curve != nullptr && points.owner == focusedNoteId)
    {
        // Here times and handle offsets are fractions of the note, so its width in pixels is the
        // scale: 80 pixels per beat and length 2 give 160, and a point at 0.5 sits 80 pixels from
        // the note's start. At one pixel or less the handles are not tested.
        const float w = ppb * static_cast<float> (context->len);
        const float nx = beatToX (context->start);
        if (w > 1.0f)
            for (int i : points.indices)
                if (i >= 0 && i < static_cast<int> (curve->size()))
                {
                    const auto& pt = (*curve)[static_cast<size_t> (i)];
                    if (handleHit (pt, nx + w * static_cast<float> (pt.t), expressionValueToY (pt.v, lane), w))
                        return claim (C::PointingHandCursor, hints::laneHandle);
                }
    }

    // 4.4 Controller points and segments.
    if (ccLane != nullptr)
    {
        // All points are tried before the segments, since a point lies on the curve and would
        // otherwise be reported as a segment.
        for (const auto& pt : ccLane->points)
            if (near (beatToX (pt.t), expressionValueToY (pt.v, lane), 12.0f))
                return claim (toolArt.handCursor.get(), hints::lanePoint);
        const auto& pts = ccLane->points;
        const double beat = xToBeat (x);
        // A segment exists only between the first and last point, which takes the points to be in
        // time order. The distance is measured straight up or down at the pointer's beat, not at
        // right angles to the curve.
        if (pts.size() >= 2 && beat >= pts.front().t && beat <= pts.back().t
            && std::abs (y - expressionValueToY (ccLane->getValueAt (beat), lane)) <= 12.0f)
            return claim (toolArt.handCursor.get(), hints::laneSegment);
    }

    // 4.5 Expression curves: the focused note's first, then every other note's.
    if (tab >= kExpressionPressure && tab <= kExpressionPan)
    {
        // The focused note goes first so that it wins where curves cross; the loop then skips it.
        if (context != nullptr && hoverExpressionCurve (*context, lane, x, y))
            return true;
        for (const auto& n : noteCache)
            if (n.id != focusedNoteId && hoverExpressionCurve (n, lane, x, y))
                return true;
    }

    // 4.6 Elsewhere in the lane: the Pencil.
    setHoverCursor (getToolCursor (kToolPencil));
    repaint();
    return true;
}

} // namespace tq
