/*
 * Turns mouse input into edits of the curve's points. A press picks one target, and mouseDrag
 * moves it through dragHandleTo or dragPointTo until mouseUp clears the gesture. A press held
 * still also runs a timer: after kHoldMs updateHold either breaks or joins a pair of handles, or
 * arms a point so that the next drag pulls a mirrored pair out of it. Edits end in changed(),
 * where the owner's onChange may replace the points, so selectedIndex is tested again before it is
 * used.
 */
#include "tools/dialogs/WaveformCanvas.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/engine/LfoExpansion.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Alt from the event, or from the last key event: some window managers keep Alt out of the
// pointer events (and take Alt-drag for moving windows; the middle button does the same here).
// Not the real-time query, which on X makes the queued input read a press too early (RollClock).
bool altHeld (const juce::MouseEvent& e)
{
    return e.mods.isAltDown() || juce::ModifierKeys::currentModifiers.isAltDown();
}

float distance (juce::Point<float> a, juce::Point<float> b)
{
    return a.getDistanceFrom (b);
}

} // namespace

WaveformCanvas::WaveformCanvas()
    : curveColour (getTheme().getAccentColour()),
      clock ([] { return juce::Time::getMillisecondCounter(); })
{
    // onChange is still empty here, so loading the default shape notifies nobody.
    setPoints (makeDefaultSineShape());
}

WaveformCanvas::~WaveformCanvas()
{
    stopTimer();
}

void WaveformCanvas::changed()
{
    if (onChange)
        onChange();
}

void WaveformCanvas::setPoints (CCPointList newPoints)
{
    // The old index means nothing in the new list, and clearing dragging makes mouseDrag ignore
    // the rest of a running drag. An onChange handler that calls this unconditionally would call
    // itself again through changed().
    points = std::move (newPoints);
    selectedIndex = -1;
    dragging = false;
    repaint();
    changed();
}

float WaveformCanvas::xForTime (double t) const
{
    return static_cast<float> (getWidth() * t);
}

float WaveformCanvas::yForValue (double v) const
{
    const double h = getHeight();
    // Leaves 5% of the height free above and below the range. At height 200 and range -1..1, the
    // value 1 is drawn at 10, 0 at 100 and -1 at 190.
    return static_cast<float> (h - 0.9 * h * (v - minValue) / (maxValue - minValue) - 0.05 * h);
}

double WaveformCanvas::valueForY (float y) const
{
    const double h = getHeight();
    // Inverse of yForValue. Positions in the margins give values outside the range (height 200,
    // range -1..1: y 0 gives about 1.11), so callers clamp; they also rule out a zero height,
    // which would divide by zero.
    return (0.95 * h - y) / (0.9 * h) * (maxValue - minValue) + minValue;
}

float WaveformCanvas::handleScale() const
{
    // Pixels per unit of value, matching yForValue: height 200 and range -1..1 give 90.
    return static_cast<float> (0.9 * getHeight() / (maxValue - minValue));
}

juce::Point<float> WaveformCanvas::pointPosition (const CCPoint& p) const
{
    return { xForTime (p.t), yForValue (p.v) };
}

juce::Point<float> WaveformCanvas::handleEnd (const CCPoint& p, int side) const
{
    const auto at = pointPosition (p);
    const double hx = side > 0 ? p.hox : p.hix;
    const double hy = side > 0 ? p.hoy : p.hiy;
    // Handles are stored as offsets from their point in time and value. The value part is
    // subtracted because y grows downwards: in 400 x 200 with range -1..1, an offset of (0.25,
    // 0.5) ends 100 px right of the point and 45 px above it.
    return { static_cast<float> (at.x + getWidth() * hx), static_cast<float> (at.y - handleScale() * hy) };
}

// ---- press and hold -------------------------------------------------------------------------

void WaveformCanvas::startHold (int mode, int side, juce::Point<float> at)
{
    // selectedIndex must already name the pressed point, since updateHold acts on it. The 16 ms
    // timer both fires the hold and animates its ring.
    holdMode = mode;
    holdSide = side;
    holdFired = false;
    holdPosition = at;
    holdStartTime = clock();
    startTimer (16);
}

void WaveformCanvas::endHold()
{
    // Read before the reset, so calls without a hold, as on an ordinary mouseDown, cost no
    // repaint.
    const bool wasRunning = holdMode != 0;
    stopTimer();
    holdMode = 0;
    holdFired = false;
    holdSide = 0;
    if (wasRunning)
        repaint();
}

void WaveformCanvas::updateHold()
{
    // Unsigned subtraction stays right when the millisecond counter wraps: a start of 4294967290
    // and a reading of 10 give 16 ms.
    if (holdMode == 0 || holdFired || clock() - holdStartTime < kHoldMs)
        return;
    // The owner can replace the points while the button is held.
    if (! selectionValid())
    {
        endHold();
        return;
    }
    // holdMode stays set after firing: mouseDrag needs it to tell a fired point hold from a plain
    // drag, and the ring is drawn from it.
    holdFired = true;
    stopTimer();
    if (holdMode == 1)
    {
        auto& p = points[static_cast<size_t> (selectedIndex)];
        // When the pair is joined again the held handle wins and the other becomes its mirror: a
        // held out-handle of (0.1, 0.4) sets the in-handle to (-0.1, -0.4).
        p.broken = ! p.broken;
        if (! p.broken)
        {
            if (holdSide > 0)
                p.hix = -p.hox, p.hiy = -p.hoy;
            else
                p.hox = -p.hix, p.hoy = -p.hiy;
        }
        repaint();
        changed();
    }
    else
    {
        // A fired point hold changes no data yet, so onChange is not called; the handles appear
        // once the pointer moves.
        repaint();
    }
}

void WaveformCanvas::timerCallback()
{
    updateHold();
    // Redraws the growing ring; when the hold fires, updateHold has already repainted.
    if (holdMode != 0 && ! holdFired)
        repaint();
}

// ---- mouse ----------------------------------------------------------------------------------

void WaveformCanvas::mouseDown (const juce::MouseEvent& e)
{
    // The tests below run in order and the first hit takes the press: new handles, deletion, the
    // selected point's handles, the link toggle, a point, then empty space.
    endHold();
    pullingHandles = false;
    snapGuide = 0;

    const float s = getUiScaleFactor();
    const auto at = e.getPosition().toFloat();
    const bool left = e.mods.isLeftButtonDown();
    const bool right = e.mods.isRightButtonDown();
    const bool middle = e.mods.isMiddleButtonDown();
    const int n = static_cast<int> (points.size());

    // Returns even when no point is hit, so an Alt or middle press on empty space adds nothing.
    if (middle || (left && altHeld (e)))
    {
        for (int i = 0; i < n; ++i)
        {
            auto& p = points[static_cast<size_t> (i)];
            if (distance (at, pointPosition (p)) > 10.0f * s)
                continue;
            selectedIndex = i;
            newHandleGesture = true;
            handleMoved = false;
            pressPosition = at;
            axisLocked = false;
            dragging = true;
            dragHandle = 1;
            // Tiny flat handles give the drag something to work on; mouseUp clears them if no drag
            // follows.
            if (! p.hasHandles())
                p.hox = 0.001, p.hoy = 0.0, p.hix = -0.001, p.hiy = 0.0;
            repaint();
            return;
        }
        return;
    }

    if (right && n >= 3)
    {
        // The first and last points are left out, so the curve keeps its two ends.
        for (int i = n - 2; i >= 1; --i)
        {
            if (distance (at, pointPosition (points[static_cast<size_t> (i)])) > 12.0f * s)
                continue;
            points.erase (points.begin() + i);
            selectedIndex = -1;
            repaint();
            changed();
            return;
        }
        return;
    }

    if (selectionValid() && points[static_cast<size_t> (selectedIndex)].hasHandles())
    {
        // Handles are tested before points, so one lying close to its point can still be grabbed.
        // The out-handle wins when both are in reach.
        const auto& p = points[static_cast<size_t> (selectedIndex)];
        int side = 0;
        if (distance (at, handleEnd (p, 1)) <= 8.0f * s)
            side = 1;
        else if (distance (at, handleEnd (p, -1)) <= 8.0f * s)
            side = -1;
        if (side != 0)
        {
            dragHandle = side;
            dragging = true;
            pressPosition = at;
            axisLocked = false;
            if (left)
                startHold (1, side, at);
            return;
        }
    }

    // paint writes these bounds, so before the first paint they are empty and the size test
    // rejects the press.
    const auto& toggle = linkToggleBounds;
    if (left && toggle.getWidth() > 0.0f && toggle.getHeight() > 0.0f && at.x >= toggle.getX() && at.y >= toggle.getY()
        && at.x < toggle.getRight() && at.y < toggle.getBottom())
    {
        // Tying takes the first point's value: ends at 0.3 and -0.2 both become 0.3. Untying
        // leaves the values alone.
        tiedEndpoints = ! tiedEndpoints;
        if (tiedEndpoints && n >= 2)
            points.back().v = points.front().v;
        repaint();
        changed();
        return;
    }

    dragHandle = 0;
    // Searched backwards because later points are painted on top, so the visible one of an
    // overlapping pair is picked.
    for (int i = n - 1; i >= 0; --i)
    {
        if (distance (at, pointPosition (points[static_cast<size_t> (i)])) > 10.0f * s)
            continue;
        selectedIndex = i;
        dragging = true;
        if (left)
            startHold (2, 0, at);
        repaint();
        return;
    }

    if (! left || getWidth() <= 0 || getHeight() <= 0)
        return;
    CCPoint added;
    // Keeps the new point off the ends of the time axis: a click at x 2 in a width of 400 is 0.005
    // and becomes 0.01.
    added.t = std::clamp (at.x / static_cast<double> (getWidth()), 0.01, 0.99);
    added.v = std::clamp (valueForY (at.y), minValue, maxValue);
    points.push_back (added);
    std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
    // Sorting moved the added point, so its index is found again by its time.
    selectedIndex = -1;
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs (points[i].t - added.t) < 0.001)
        {
            selectedIndex = static_cast<int> (i);
            break;
        }
    // The same press goes on as a drag of the new point; dragHandle is already 0 and no hold is
    // started.
    dragging = true;
    repaint();
    changed();
}

void WaveformCanvas::dragHandleTo (juce::Point<float> m, float s, bool shift, bool alt)
{
    auto& p = points[static_cast<size_t> (selectedIndex)];
    const auto at = pointPosition (p);
    // The pointer's offset from the point, in the handle's own units: u in time, w in value with
    // up as positive.
    double u = (m.x - at.x) / static_cast<double> (getWidth());
    double w = -(m.y - at.y) / static_cast<double> (handleScale());
    const bool outward = dragHandle > 0 || pullingHandles;

    if (! shift)
    {
        axisLocked = false;
        snapGuide = 0;
        // Without Shift the handle snaps flat or upright when the pointer is within 6 scaled px or
        // 6% of the other distance. At scale 1, 200 px sideways gives a margin of 12, so 10 px of
        // height is still flat.
        const float dx = std::abs (m.x - at.x), dy = std::abs (m.y - at.y), margin = 6.0f * s;
        if (std::max (0.06f * dx, margin) > dy)
        {
            w = 0.0;
            snapGuide = 1;
        }
        else if (std::max (0.06f * dy, margin) > dx)
        {
            // Not zero, so an upright handle keeps a small time offset on its own side of the
            // point.
            u = outward ? 0.001 : -0.001;
            snapGuide = 2;
        }
    }
    else
    {
        // With Shift the axis is chosen once, after 4 scaled px of travel from the press, and kept
        // until Shift is released. Until then the handle follows the pointer freely.
        if (! axisLocked)
        {
            const float ax = std::abs (m.x - pressPosition.x), ay = std::abs (m.y - pressPosition.y);
            if (ax > 4.0f * s || ay > 4.0f * s)
            {
                axisLocked = true;
                lockHorizontal = ax >= ay;
            }
        }
        if (! axisLocked)
            snapGuide = 0;
        else if (lockHorizontal)
            w = 0.0, snapGuide = 1;
        else
            u = dragHandle > 0 ? 0.001 : -0.001, snapGuide = 2;
    }

    if (pullingHandles)
    {
        // The handle under the pointer may be either one. Pulling left to u -0.1, w 0.3 stores an
        // out-handle of (0.1, -0.3) and its mirror (-0.1, 0.3), which is where the pointer is.
        p.broken = false;
        p.hox = std::min (0.25, std::abs (u));
        p.hoy = u >= 0.0 ? w : -w;
        p.hix = -p.hox;
        p.hiy = -p.hoy;
    }
    else if (dragHandle > 0)
    {
        // Alt splits the pair during a drag, except in the gesture that creates handles, which may
        // itself have begun with Alt.
        if (alt && ! newHandleGesture)
            p.broken = true;
        // An out-handle never points back in time and reaches at most a quarter of the axis; its
        // value offset is not limited.
        p.hox = std::clamp (u, 0.0, 0.25);
        p.hoy = w;
        if (! p.broken)
            p.hix = -p.hox, p.hiy = -p.hoy;
    }
    else
    {
        if (alt && ! newHandleGesture)
            p.broken = true;
        p.hix = std::clamp (u, -0.25, 0.0);
        p.hiy = w;
        if (! p.broken)
            p.hox = -p.hix, p.hoy = -p.hiy;
    }
    handleMoved = true;
}

void WaveformCanvas::dragPointTo (juce::Point<float> m, bool shift)
{
    double t = m.x / static_cast<double> (getWidth());
    double v = std::clamp (valueForY (m.y), minValue, maxValue);
    if (shift)
    {
        // Shift snaps to the grid: with range -1..1 and 8 rows the step is 0.25, so 0.3 becomes
        // 0.25. A row or column count of 0 is treated as 1.
        const double step = (maxValue - minValue) / std::max (1, gridRows);
        v = std::clamp (minValue + std::round ((v - minValue) / step) * step, minValue, maxValue);
        const double n = std::max (1, gridColumns);
        t = std::clamp (std::round (t * n) / n, 0.0, 1.0);
    }
    const int last = static_cast<int> (points.size()) - 1;
    auto& p = points[static_cast<size_t> (selectedIndex)];
    // End points move in value only, which holds the curve's time span; tied ends move together.
    if (selectedIndex == 0 || selectedIndex == last)
    {
        p.v = v;
        if (tiedEndpoints && last >= 1)
            points[selectedIndex == 0 ? static_cast<size_t> (last) : 0].v = v;
        return;
    }
    // A gap of 0.005 to both neighbours keeps the list sorted, so selectedIndex still names the
    // same point.
    const double lo = points[static_cast<size_t> (selectedIndex - 1)].t + 0.005;
    const double hi = points[static_cast<size_t> (selectedIndex + 1)].t - 0.005;
    // Neighbours closer than 0.01 make lo exceed hi, which std::clamp does not allow; here lo
    // wins.
    p.t = std::max (lo, std::min (t, hi));
    p.v = v;
}

void WaveformCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! selectionValid() || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float s = getUiScaleFactor();
    const auto m = e.getPosition().toFloat();

    if (holdMode != 0)
    {
        // A drag event can arrive before the timer does, so the hold is checked here too.
        updateHold();
        if (holdMode != 0)
        {
            // Small jitter does not end the hold; moving further does, fired or not.
            if (distance (m, holdPosition) <= 3.0f * s)
                return;
            // Read before endHold, which clears both fields.
            const bool firedPointHold = holdFired && holdMode == 2;
            endHold();
            if (firedPointHold)
            {
                // The Shift axis is then measured from where the point was held.
                pressPosition = holdPosition;
                pullingHandles = true;
                dragHandle = 1;
                axisLocked = false;
            }
        }
        if (! selectionValid())
            return;
    }

    if (dragHandle != 0)
        dragHandleTo (m, s, e.mods.isShiftDown(), altHeld (e));
    else
        dragPointTo (m, e.mods.isShiftDown());

    repaint();
    changed();
    // changed() may have let the owner shorten the list.
    if (onPointDragged && selectionValid())
    {
        const auto& p = points[static_cast<size_t> (selectedIndex)];
        onPointDragged (selectedIndex, p.t, p.v);
    }
}

void WaveformCanvas::mouseUp (const juce::MouseEvent&)
{
    endHold();
    pullingHandles = false;
    // An Alt or middle click without a drag therefore removes a point's handles, including ones it
    // had before the press.
    if (newHandleGesture && ! handleMoved && selectionValid())
    {
        auto& p = points[static_cast<size_t> (selectedIndex)];
        p.hix = p.hiy = p.hox = p.hoy = 0.0;
        repaint();
        changed();
    }
    dragging = false;
    dragHandle = 0;
    newHandleGesture = false;
    axisLocked = false;
    if (snapGuide != 0)
    {
        snapGuide = 0;
        repaint();
    }
}

void WaveformCanvas::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! selectionValid())
        return;
    // The pointer position is not tested: the selected point loses its handles, or gains a flat
    // pair 0.08 long on each side.
    auto& p = points[static_cast<size_t> (selectedIndex)];
    if (p.hasHandles())
        p.hix = p.hiy = p.hox = p.hoy = 0.0;
    else
        p.hix = -0.08, p.hox = 0.08, p.hiy = p.hoy = 0.0;
    repaint();
    changed();
}

} // namespace tq
