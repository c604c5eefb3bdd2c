// The mouse handlers of the navigation strip and popup: hover, press, drag and release. The
// roll's general mouse handlers call them first and stop when they report the event handled.

#include "pianoroll/chrome/RollNavInput.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Turns mouse events over the navigation strip, or over the popup that takes its place when
// floating, into changes of the roll's scroll and zoom. A press picks one action by testing
// rectangles in a fixed order; it either acts at once or sets a flag and start values in navDrag.
// Drag events then act on whichever flag is set, mapping pixels to beats across getNavMapArea and,
// in the popup, to pitches through a PitchSpan. The release clears the flags. The view drags and
// the map clicks give way while the view follows the playhead.
constexpr float kArrowWidth = 18.0f;
constexpr float kPopupEdgeMargin = 5.0f;
constexpr float kStripEdgeMargin = 4.0f;
constexpr float kGripSize = 15.0f;

// A corner counts for both of its sides, so one corner drag passes a horizontal and a vertical
// test and changes both zooms.
bool hasLeft (NavEdge e) { return e == NavEdge::left || e == NavEdge::topLeft || e == NavEdge::bottomLeft; }
bool hasRight (NavEdge e) { return e == NavEdge::right || e == NavEdge::topRight || e == NavEdge::bottomRight; }
bool hasTop (NavEdge e) { return e == NavEdge::top || e == NavEdge::topLeft || e == NavEdge::topRight; }
bool hasBottom (NavEdge e) { return e == NavEdge::bottom || e == NavEdge::bottomLeft || e == NavEdge::bottomRight; }

// Edge none gets the dragging hand because a press there moves the whole view window.
juce::MouseCursor cursorForEdge (NavEdge e)
{
    switch (e)
    {
        case NavEdge::topLeft:
        case NavEdge::bottomRight: return juce::MouseCursor::TopLeftCornerResizeCursor;
        case NavEdge::topRight:
        case NavEdge::bottomLeft: return juce::MouseCursor::TopRightCornerResizeCursor;
        case NavEdge::left:
        case NavEdge::right: return juce::MouseCursor::LeftRightResizeCursor;
        case NavEdge::top:
        case NavEdge::bottom: return juce::MouseCursor::UpDownResizeCursor;
        case NavEdge::none: break;
    }
    return juce::MouseCursor::DraggingHandCursor;
}

struct PitchSpan
{
    // Both ends are inclusive, so the height in rows is hi - lo + 1: 128 for the default span.
    // Returning {} from the functions below therefore means the full range.
    int lo = 0, hi = 127;
};

// The pitch span a click or an edge drag in the popup maps to: the non-ghosted notes with
// their curves (pitch points and rendered LFO curves) widened by 5, or all 128 notes.
PitchSpan popupJumpSpan (const NoteCache& notes)
{
    // The first non-ghosted note seeds both ends; without the flag the initial 0 would hold the
    // lowest pitch at 0.
    bool any = false;
    int lowest = 0, highest = 0;
    for (const auto& n : notes)
    {
        if (n.ghosted)
            continue;
        const auto [l, h] = navNotePitchExtent (n);
        lowest = any ? std::min (lowest, l) : l;
        highest = any ? std::max (highest, h) : h;
        any = true;
    }
    // The default span also covers notes whose whole extent lies outside 0 to 127, where the
    // clamps below would give hi under lo.
    if (! any || std::min (highest, 127) < std::max (lowest, 0))
        return {};
    // Pitches 60 to 72 give 55 to 77, which is 23 rows. A lowest pitch of 5 or less stops at 0.
    return { lowest < 6 ? 0 : lowest - 5, std::min (highest + 5, 127) };
}

// The span a view drag in the popup maps to: the note numbers alone.
PitchSpan popupDragSpan (const NoteCache& notes)
{
    bool any = false;
    int lowest = 0, highest = 0;
    for (const auto& n : notes)
    {
        if (n.ghosted)
            continue;
        // Curves are left out: a note 60 that bends up to 67 gives 55 to 65 here, but 55 to 72 in
        // popupJumpSpan.
        lowest = any ? std::min (lowest, n.nn) : n.nn;
        highest = any ? std::max (highest, n.nn) : n.nn;
        any = true;
    }
    if (! any || highest < lowest)
        return {};
    return { lowest < 6 ? 0 : lowest - 5, std::min (highest + 5, 127) };
}
} // namespace

// The distances are to the infinite lines through the sides, so a point far off the window can
// still match; the callers first check that the window contains p. In a window narrower than the
// margins both sides match and left wins: with x from 100 to 106, margin 5 and p.x at 103, the
// result is left.
NavEdge navEdgeAt (juce::Rectangle<float> view, juce::Point<float> p, float margin, bool vertical)
{
    const bool l = std::abs (p.x - view.getX()) <= margin;
    const bool r = std::abs (p.x - view.getRight()) <= margin;
    const bool t = vertical && std::abs (p.y - view.getY()) <= margin;
    const bool b = vertical && std::abs (p.y - view.getBottom()) <= margin;
    if (l && t) return NavEdge::topLeft;
    if (r && t) return NavEdge::topRight;
    if (l && b) return NavEdge::bottomLeft;
    if (r && b) return NavEdge::bottomRight;
    if (l) return NavEdge::left;
    if (r) return NavEdge::right;
    if (t) return NavEdge::top;
    if (b) return NavEdge::bottom;
    return NavEdge::none;
}

// This is the rectangle whose width stands for the whole timeline. The strip loses 18 pixels at
// each end for the arrows, so a 600 pixel strip maps the timeline to 564.
juce::Rectangle<float> PianoRollEditor::getNavMapArea() const
{
    if (navFloating)
        return nav.popupContentRect;
    return nav.stripRect.withTrimmedLeft (kArrowWidth).withTrimmedRight (kArrowWidth);
}

float PianoRollEditor::clampNavViewStart (float start)
{
    // The limit passed is the start at which the view's right edge meets the content end: content
    // of 64 beats with 16 visible gives 48.
    return clampViewStartBeat (getContentEndBeats() - getVisibleBeats(), start);
}

void PianoRollEditor::startNavWindowDrag (juce::Point<float> p, NavEdge edge)
{
    // An edge drag needs no start values, since navBarMouseDrag works from the pointer's absolute
    // place on the map.
    if (edge != NavEdge::none)
    {
        navDrag.edgeDragging = true;
        navDrag.edge = edge;
        return;
    }
    // Later events measure from these values and not from the previous event, so dragging past a
    // limit and back returns the view to the same place under the pointer.
    navDrag.viewDragging = true;
    navDrag.viewDragStartMouse = p;
    navDrag.viewDragStartBeat = viewStartBeat;
    navDrag.viewDragStartRows = scrollRows;
}

bool PianoRollEditor::navBarMouseMove (const juce::MouseEvent& e)
{
    const juce::Point<float> p (static_cast<float> (e.x), static_cast<float> (e.y));
    const int arrowBefore = nav.hoveredScrollButton;
    bool handled = false;

    if (navFloating && navBarVisible && navPopupBounds.toFloat().contains (p))
    {
        handled = true;
        // The arrows belong to the strip, so none may stay highlighted while the pointer is over
        // the popup.
        nav.hoveredScrollButton = 0;
        if (nav.popupContentRect.contains (p))
            setMouseCursor (nav.viewportRect.contains (p)
                                ? cursorForEdge (navEdgeAt (nav.viewportRect, p, kPopupEdgeMargin, true))
                                : juce::MouseCursor::PointingHandCursor);
        // Tested after the map so that the resize cursor wins where the grip overlaps it.
        const auto box = navPopupBounds.toFloat();
        if (p.x >= box.getRight() - kGripSize && p.y >= box.getBottom() - kGripSize)
            setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    }
    else if (! navFloating && navBarVisible && p.y >= static_cast<float> (toolbarH)
             && p.y < static_cast<float> (toolbarH + stripH))
    {
        handled = true;
        // -1 is the left arrow, 1 the right and 0 neither.
        nav.hoveredScrollButton = nav.leftButtonRect.contains (p) ? -1 : nav.rightButtonRect.contains (p) ? 1 : 0;
        // navEdgeAt accepts points on both sides of an edge, but the containment test leaves just
        // the inner 4 pixels to grab.
        if (nav.viewportRect.contains (p))
            setMouseCursor (navEdgeAt (nav.viewportRect, p, kStripEdgeMargin, false) != NavEdge::none
                                ? juce::MouseCursor::LeftRightResizeCursor
                                : juce::MouseCursor::DraggingHandCursor);
        else if (nav.popOutRect.contains (p)
                 || (p.x > nav.leftButtonRect.getRight() && p.x < nav.rightButtonRect.getX()))
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        nav.hoveredScrollButton = 0;
        // The ruler is the lowest rulerH pixels of the header, to the right of the keyboard.
        if (p.y >= static_cast<float> (headerHeight - rulerH) && p.y < static_cast<float> (headerHeight)
            && p.x >= static_cast<float> (keyboardWidth))
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            handled = true;
        }
    }

    // Mouse moves arrive in quick succession, so a repaint is asked for just when the highlighted
    // arrow changes.
    if (nav.hoveredScrollButton != arrowBefore)
        repaint();
    return handled;
}

bool PianoRollEditor::navBarMouseDown (const juce::MouseEvent& e)
{
    if (! navBarVisible)
        return false;
    const juce::Point<float> p (static_cast<float> (e.x), static_cast<float> (e.y));
    const float T = static_cast<float> (getTimelineLengthBeats());

    if (navFloating)
    {
        const auto box = navPopupBounds.toFloat();
        // The order of these tests settles overlaps: the dock button, then the view window, the
        // map around it, the title and last the grip.
        if (nav.dockRect.contains (p))
        {
            navFloating = false;
            updateHeaderLayout();
            repaint();
            return true;
        }
        if (nav.viewportRect.contains (p))
        {
            startNavWindowDrag (p, navEdgeAt (nav.viewportRect, p, kPopupEdgeMargin, true));
            return true;
        }
        const auto& map = nav.popupContentRect;
        if (map.contains (p))
        {
            // The press is still reported as handled, so the roll beneath doesn't act on it.
            if (isViewFollowingPlayhead())
                return true;
            // A rectangle that contains a point has a width and height above zero, so neither
            // division can fail. The vertical fraction is flipped because pitch rises towards the
            // top.
            const float u = (p.x - map.getX()) / map.getWidth();
            const float v = 1.0f - (p.y - map.getY()) / map.getHeight();
            // The clicked beat becomes the middle of the view: with 64 beats, 16 visible and a
            // click at a quarter of the width, the start is 16 - 8 = 8.
            viewStartBeat = clampNavViewStart (u * T - getVisibleBeats() / 2.0f);
            const auto span = popupJumpSpan (noteCache);
            // Halfway up a span of 45 to 84 gives 0.5 * 40 + 45 = 65, and the row of that pitch is
            // then centred.
            const double row = pitchToRow (v * (span.hi - span.lo + 1) + span.lo);
            scrollRows = clampScrollRows (static_cast<float> (row) - getVisibleRows() / 2.0f);
            repaint();
            return true;
        }
        const float titleH = 22.0f * uiScale();
        if (p.x >= box.getX() && p.x <= box.getRight() && p.y >= box.getY() && p.y <= box.getY() + titleH)
        {
            navDrag.popupMoving = true;
            // Keeps the grabbed point of the title under the pointer while the popup moves.
            navDrag.popupGrabOffset = p - box.getPosition();
            return true;
        }
        if (! box.contains (p))
            return false;
        if (p.x >= box.getRight() - kGripSize && p.y >= box.getBottom() - kGripSize)
        {
            navDrag.popupResizing = true;
            navDrag.resizeStartMouse = p;
            navDrag.resizeStartBounds = navPopupBounds;
        }
        // A press on a bare part of the popup is taken too, so it doesn't reach the notes behind
        // it.
        return true;
    }

    if (p.y < static_cast<float> (toolbarH) || p.y >= static_cast<float> (toolbarH + stripH))
        return false;
    if (nav.popOutRect.contains (p))
    {
        navFloating = true;
        updateHeaderLayout();
        // Asked for after updateHeaderLayout so that the popup is placed against the new layout, 8
        // pixels in from the top right. With a right edge at 1000 and a popup 300 wide, x is 692.
        const auto grid = getRollContentArea();
        navPopupBounds.setPosition (static_cast<int> (grid.getRight() - static_cast<float> (navPopupBounds.getWidth()) - 8.0f),
                                    static_cast<int> (grid.getY() + 8.0f));
        repaint();
        return true;
    }
    if (nav.leftButtonRect.contains (p) || nav.rightButtonRect.contains (p))
    {
        scrollByBeats (nav.leftButtonRect.contains (p) ? -4.0f : 4.0f);
        return true;
    }
    if (nav.viewportRect.contains (p))
    {
        startNavWindowDrag (p, navEdgeAt (nav.viewportRect, p, kStripEdgeMargin, false));
        return true;
    }
    if (nav.stripRect.contains (p))
    {
        if (isViewFollowingPlayhead())
            return true;
        const auto inner = getNavMapArea();
        // stripRect is wider than the inner map, so a press beside the map is clamped to the start
        // or end of the timeline.
        const float u = juce::jlimit (0.0f, 1.0f, (p.x - inner.getX()) / inner.getWidth());
        viewStartBeat = clampNavViewStart (u * T - getVisibleBeats() / 2.0f);
        repaint();
        return true;
    }
    return false;
}

bool PianoRollEditor::navBarMouseDrag (const juce::MouseEvent& e)
{
    const juce::Point<float> p (static_cast<float> (e.x), static_cast<float> (e.y));
    const auto M = getNavMapArea();
    const float T = static_cast<float> (getTimelineLengthBeats());

    if (navDrag.viewDragging)
    {
        // Clearing the flag ends the drag for good: if following stops while the button is still
        // down, the view doesn't jump to the pointer.
        if (isViewFollowingPlayhead())
        {
            navDrag.viewDragging = false;
            return true;
        }
        if (M.getWidth() > 0.0f)
            viewStartBeat = clampNavViewStart ((p.x - navDrag.viewDragStartMouse.x) * T / M.getWidth()
                                               + navDrag.viewDragStartBeat);
        // The strip has no pitch axis, so it leaves scrollRows alone; the height check also keeps
        // the divisor below well above zero.
        if (navFloating && M.getHeight() > 10.0f)
        {
            const auto span = popupDragSpan (noteCache);
            // Pixels become rows of the span: 30 pixels down a 120 pixel map showing 24 rows is 6
            // rows.
            const double d = (p.y - navDrag.viewDragStartMouse.y) * (span.hi - span.lo + 1) / M.getHeight();
            // With folded rows a distance in pitch is not a distance in rows, so the shift is made
            // in pitch and converted back. Dragging down lowers the pitch, hence the minus.
            const double rows = rowsFolded ? pitchToRow (fractionalRowToPitch (navDrag.viewDragStartRows) - d)
                                           : navDrag.viewDragStartRows + d;
            scrollRows = clampScrollRows (static_cast<float> (rows));
        }
        repaint();
        return true;
    }

    if (navDrag.edgeDragging)
    {
        if (isViewFollowingPlayhead())
        {
            navDrag.edgeDragging = false;
            return true;
        }
        const auto edge = navDrag.edge;
        // Both sizes are read before the zooms change below, because they fix where the opposite
        // edge lies.
        const float V = getVisibleBeats();
        const float visibleRows = getVisibleRows();
        const float Z = static_cast<float> (timelineBeats);
        const float zMax = std::max (Z, 128.0f);
        const float b = M.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (p.x - M.getX()) / M.getWidth()) * T : 0.0f;
        if (hasLeft (edge))
        {
            // The right edge stays put: a start of 8 with 16 visible beats ends at 24, so dragging
            // the left edge to 12 leaves 12 beats, and 64 timeline beats give a zoom of 64 / 12 =
            // 5.33. Widths of 2 beats or less are ignored.
            const float w = V + viewStartBeat - b;
            if (w > 2.0f)
            {
                viewStartBeat = b;
                zoomX = juce::jlimit (1.0f, zMax, Z / w);
            }
        }
        else if (hasRight (edge) && b - viewStartBeat > 2.0f)
        {
            zoomX = juce::jlimit (1.0f, zMax, Z / (b - viewStartBeat));
        }

        if ((hasTop (edge) || hasBottom (edge)) && M.getHeight() > 0.0f)
        {
            // With notes the span is that of a map click; with none it is the visible rows plus a
            // margin of 2 on each side.
            PitchSpan span;
            if (! noteCache.empty())
                span = popupJumpSpan (noteCache);
            else if (rowsFolded)
            {
                span.hi = std::min (static_cast<int> (std::ceil (fractionalRowToPitch (scrollRows))) + 2, 127);
                const int low = static_cast<int> (std::floor (fractionalRowToPitch (scrollRows + visibleRows)));
                span.lo = low >= 3 ? low - 2 : 0;
            }
            else
            {
                // Unfolded, row 0 is pitch 127. A scroll of 40 with 30 rows visible covers pitches
                // 87 down to 57, so the span is 89 to 55.
                span.hi = std::min (129 - static_cast<int> (scrollRows), 127);
                span.lo = std::max (125 - static_cast<int> (scrollRows + visibleRows), 0);
            }
            // The pointer's row counted from pitch 127. On a 70 pixel map of span 55 to 89, 20
            // pixels down is 20 * 35 / 70 + 38 = row 48.
            double r = (p.y - M.getY()) * (span.hi - span.lo + 1) / M.getHeight() + (127 - span.hi);
            if (rowsFolded)
                r = pitchToRow (127.0 - r);
            r = std::max (r, 0.0);
            // Rows left between the pointer and the opposite edge. With a scroll of 40, 30 visible
            // rows and the top dragged to row 48, 22 remain and the zoom is 128 / 22 = 5.8.
            const double n = hasTop (edge) ? visibleRows + scrollRows - r : r - scrollRows;
            if (n > 4.0 && n < 128.0)
            {
                zoomY = juce::jlimit (0.5f, 42.0f, static_cast<float> (128.0 / n));
                // A bottom drag keeps the scroll, which holds the top row still.
                if (hasTop (edge))
                    scrollRows = clampScrollRows (static_cast<float> (r));
            }
        }
        repaint();
        return true;
    }

    if (navDrag.popupMoving)
    {
        const auto topLeft = p - navDrag.popupGrabOffset;
        navPopupBounds.setPosition (static_cast<int> (topLeft.x), static_cast<int> (topLeft.y));
        repaint();
        return true;
    }

    if (navDrag.popupResizing)
    {
        // Sizes come from the bounds at the press, so the limits don't lose the grip: from 300
        // wide, 600 pixels right stops at 800, and moving back to 100 gives 400.
        const auto& start = navDrag.resizeStartBounds;
        const float dx = p.x - navDrag.resizeStartMouse.x;
        const float dy = p.y - navDrag.resizeStartMouse.y;
        navPopupBounds.setSize (juce::jlimit (200, 800, static_cast<int> (static_cast<float> (start.getWidth()) + dx)),
                                juce::jlimit (120, 500, static_cast<int> (static_cast<float> (start.getHeight()) + dy)));
        repaint();
        return true;
    }
    return false;
}

bool PianoRollEditor::navBarMouseUp()
{
    // Read before the flags are cleared, so the caller learns whether this release ended a drag of
    // the strip or popup.
    const bool any = navDrag.any();
    navDrag.popupMoving = navDrag.popupResizing = navDrag.viewDragging = navDrag.edgeDragging = false;
    return any;
}

} // namespace tq
