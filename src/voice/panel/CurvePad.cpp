/*
 * Edits a curve of points with x and y in 0..1, where each point also carries the bend of the
 * segment to its right. A mouse press picks one target, a point, a segment's bend or one of two
 * outside handle values, and records it in an index that dragging then acts on and release clears.
 * Changes to the curve end in publishCurve, which updates the bound list and passes a sampled
 * curve to the callback; handle drags go to setHandleValue instead. Drawing and hit tests share
 * one pixel mapping, and a timer keeps a decaying input peak.
 */
#include "voice/panel/CurvePad.h"

#include <algorithm>
#include <cmath>

namespace tq
{

CurvePad::CurvePad()
{
    const float diagonal[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    setPoints (diagonal, diagonal);
    startTimer (50);
}

CurvePad::~CurvePad()
{
    stopTimer();
}

void CurvePad::setPoints (const float (&xs)[5], const float (&ys)[5])
{
    points.clear();
    for (int i = 0; i < 5; ++i)
        points.push_back ({ xs[i], ys[i], 0.0f });
    publishCurve();
    repaint();
}

// The list is not owned: it must outlive the binding, which a null pointer ends. An empty list
// receives the pad's points and the curve stays as it was; a filled one is repaired in place and
// replaces them.
void CurvePad::bindPoints (PadPointList* list)
{
    boundPoints = list;
    if (list == nullptr)
        return;
    if (list->empty())
    {
        *list = points;
        return;
    }
    restorePadPointInvariants (*list);
    points = *list;
    publishCurve();
    repaint();
}

void CurvePad::publishCurve()
{
    // The list is written before the callback runs, so a callback that reads it sees the new
    // points.
    if (boundPoints != nullptr)
        *boundPoints = points;
    if (onCurveChanged)
    {
        // A stack array, valid for the callback only; a receiver that needs it later must copy it.
        float samples[kPadCurveSamples];
        samplePadCurve (points, samples);
        onCurveChanged (samples, kPadCurveSamples);
    }
}

// ---- pixel mapping ---------------------------------------------------------------------------

juce::Rectangle<float> CurvePad::plotArea() const noexcept
{
    // Takes 9 pixels off the bottom and, with axes shown, 11 more there and 12 on the left: 200 x
    // 120 with axes leaves 188 x 100 at x = 12. The minimums stop a tiny component from giving
    // negative sizes.
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    float plotH = h - std::min (h, 9.0f);
    float m = 0.0f;
    if (showAxes)
    {
        plotH -= std::min (plotH, 11.0f);
        m = std::min (w, 12.0f);
    }
    return { m, 0.0f, w - m, plotH };
}

// Leaves a 6 pixel margin inside the plot and turns y upwards. In a 188 x 100 plot at x = 12, the
// point (0.5, 0.25) lands on (106, 72). pixelToX and pixelToY are its inverse, so the margins must
// change together.
juce::Point<float> CurvePad::toPixel (float x, float y) const noexcept
{
    const auto a = plotArea();
    return { (a.getWidth() - 12.0f) * x + a.getX() + 6.0f, a.getHeight() - 6.0f - (a.getHeight() - 12.0f) * y };
}

float CurvePad::pixelToX (float px) const noexcept
{
    const auto a = plotArea();
    const float span = a.getWidth() - 12.0f;
    // A plot 12 pixels wide or less has no span to divide by and gives 0.
    return span > 0.0f ? std::clamp ((px - a.getX() - 6.0f) / span, 0.0f, 1.0f) : 0.0f;
}

float CurvePad::pixelToY (float py) const noexcept
{
    const auto a = plotArea();
    const float span = a.getHeight() - 12.0f;
    return span > 0.0f ? std::clamp ((a.getHeight() - 6.0f - py) / span, 0.0f, 1.0f) : 0.0f;
}

namespace
{

// Compares squared distances, strictly: a position exactly on the radius is a miss, and of two
// equally near the lower index wins. Returns -1 when nothing is near enough.
template <typename PositionOf>
int nearestWithin (int count, juce::Point<float> pos, float radius, PositionOf positionOf)
{
    int best = -1;
    float bestD = radius * radius;
    for (int i = 0; i < count; ++i)
    {
        const float d = positionOf (i).getDistanceSquaredFrom (pos);
        if (d < bestD)
        {
            best = i;
            bestD = d;
        }
    }
    return best;
}

} // namespace

int CurvePad::hitPoint (juce::Point<float> pos, float radius) const noexcept
{
    return nearestWithin (static_cast<int> (points.size()), pos, radius, [this] (int i) {
        return toPixel (points[static_cast<size_t> (i)].x, points[static_cast<size_t> (i)].y);
    });
}

int CurvePad::hitSegmentHandle (juce::Point<float> pos, float radius) const noexcept
{
    if (points.size() < 2)
        return -1;
    // The last point starts no segment, hence one handle fewer than points.
    return nearestWithin (static_cast<int> (points.size()) - 1, pos, radius,
                          [this] (int i) { return segmentHandlePosition (i); });
}

juce::Point<float> CurvePad::segmentHandlePosition (int segment) const noexcept
{
    const auto& a = points[static_cast<size_t> (segment)];
    const auto& b = points[static_cast<size_t> (segment) + 1];
    return toPixel ((a.x + b.x) * 0.5f, a.y + bendShape (0.5f, a.bend) * (b.y - a.y));
}

juce::Rectangle<float> CurvePad::snapButtonArea() const noexcept
{
    const auto a = plotArea();
    return { a.getRight() - 34.0f, a.getBottom() - 14.0f, 32.0f, 12.0f };
}

// ---- editing ---------------------------------------------------------------------------------

void CurvePad::movePointTo (float mx, float my)
{
    const int n = static_cast<int> (points.size());
    if (draggedPoint < 0 || draggedPoint >= n)
        return;
    auto& p = points[static_cast<size_t> (draggedPoint)];
    p.y = pixelToY (my);
    // The end points move in height only, so the curve keeps its full width.
    if (draggedPoint > 0 && draggedPoint < n - 1)
    {
        float x = pixelToX (mx);
        if (snapToGrid)
            x = std::round (8.0f * x) / 8.0f;  // halves away from zero
        // The gap of 0.02 keeps the points in order and is applied after snapping, so it wins over
        // the grid: beside a left neighbour at 0.25, a snapped 0.25 becomes 0.27. Neighbours less
        // than 0.04 apart leave no room, and x then stays put, since std::clamp needs its bounds
        // in order.
        const float lo = points[static_cast<size_t> (draggedPoint) - 1].x + 0.02f;
        const float hi = points[static_cast<size_t> (draggedPoint) + 1].x - 0.02f;
        if (lo <= hi)
            p.x = std::clamp (x, lo, hi);
    }
    publishCurve();
    repaint();
}

void CurvePad::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    hoverPosition = e.getPosition();
    draggedPoint = bendSegment = draggedHandle = -1;

    if (snapButtonArea().contains (pos))
    {
        snapToGrid = ! snapToGrid;
        repaint();
        return;
    }

    const int n = static_cast<int> (points.size());
    if (e.mods.isRightButtonDown())
    {
        const int i = hitPoint (pos, 9.0f);
        // End points cannot be removed; a right click on one goes on to the bend reset below.
        if (i > 0 && i < n - 1)
        {
            points.erase (points.begin() + i);
            publishCurve();
            repaint();
            return;
        }
        const int j = hitSegmentHandle (pos, 12.0f);
        if (j >= 0)
        {
            points[static_cast<size_t> (j)].bend = 0.0f;
            publishCurve();
            repaint();
        }
        return;
    }

    if (handlesBound())
    {
        for (int k = 0; k < 2; ++k)
        {
            // The labels are tested before the points, so a label lying over a point can still be
            // grabbed.
            if (handleLabelAreas[static_cast<size_t> (k)].contains (pos))
            {
                draggedHandle = k;
                return;
            }
        }
    }

    int i = hitPoint (pos, 9.0f);
    if (i < 0)
    {
        const int j = hitSegmentHandle (pos, 8.0f);
        if (j >= 0)
        {
            bendSegment = j;
            // The drag is measured from this bend and height, so the curve does not jump when
            // pressed.
            bendAtDragStart = points[static_cast<size_t> (j)].bend;
            bendDragStartY = pos.y;
            return;
        }
        if (handlesBound())
        {
            for (int k = 0; k < 2; ++k)
            {
                const float v = std::clamp (getHandleValue (k), 0.0f, 1.0f);
                // The handle is grabbed by height alone, within 5 pixels of its level and at
                // whatever x.
                if (std::abs (toPixel (0.0f, v).y - pos.y) < 5.0f)
                {
                    draggedHandle = k;
                    return;
                }
            }
        }
        // The huge radius makes a press on empty space take the nearest point, which jumps to the
        // mouse; -1 then means there are no points.
        i = hitPoint (pos, 1000000.0f);
        if (i < 0)
            return;
    }
    draggedPoint = i;
    movePointTo (pos.x, pos.y);
}

void CurvePad::mouseMove (const juce::MouseEvent& e)
{
    hoverPosition = e.getPosition();
    if (getHandleValue)
        repaint();
}

void CurvePad::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void CurvePad::mouseExit (const juce::MouseEvent&)
{
    hoverPosition.reset();
    if (getHandleValue)
        repaint();
}

void CurvePad::mouseDrag (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    hoverPosition = e.getPosition();
    if (draggedHandle >= 0 && setHandleValue)
    {
        setHandleValue (draggedHandle, pixelToY (pos.y));
        repaint();
        return;
    }
    const int s = bendSegment;
    // Checked again on each drag, as the points may have been replaced since the press.
    if (s >= 0 && s + 1 < static_cast<int> (points.size()))
    {
        const auto& a = points[static_cast<size_t> (s)];
        const float d = points[static_cast<size_t> (s) + 1].y >= a.y ? 1.0f : -1.0f;
        // 70 pixels make a full bend of 1. Dragging down 35 pixels adds 0.5 on a rising or level
        // segment and takes 0.5 off on a falling one.
        points[static_cast<size_t> (s)].bend = std::clamp (bendAtDragStart + (pos.y - bendDragStartY) * d / 70.0f, -1.0f, 1.0f);
        publishCurve();
        repaint();
        return;
    }
    movePointTo (pos.x, pos.y);
}

void CurvePad::mouseUp (const juce::MouseEvent&)
{
    draggedPoint = bendSegment = draggedHandle = -1;
}

void CurvePad::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    const auto pos = e.position;
    const int i = hitPoint (pos, 9.0f);
    if (i >= 0)
    {
        auto& p = points[static_cast<size_t> (i)];
        // Double-clicking a point puts it back on the diagonal and straightens the segment to its
        // right.
        p.y = p.x;
        p.bend = 0.0f;
    }
    else
    {
        const int n = static_cast<int> (points.size());
        if (n > kPadMaxPoints - 1 || n < 1)
            return;
        // Kept inside the end points, so the ends stay the ends of a repaired list too.
        const float x = std::clamp (pixelToX (pos.x), points.front().x, points.back().x);
        int j = 0;
        for (int k = 0; k < n; ++k)
            if (points[static_cast<size_t> (k)].x <= x)
                j = k;
        // The new point goes after the last one at or left of x, but before the end point. With
        // points at 0, 0.25, 0.5, 0.75 and 1, x = 0.6 goes in at index 3 and x = 1 at index 4.
        const int d = std::min (j + 1, n - 1);
        points.insert (points.begin() + d, PadPoint { x, pixelToY (pos.y), 0.0f });
        draggedPoint = d;
    }
    publishCurve();
    repaint();
}

void CurvePad::timerCallback()
{
    if (! isVisible() || ! getInputLevel)
        return;
    // Rises at once and falls by 6 percent a tick; at 20 ticks a second a peak of 1 is down to
    // about 0.29 after one second of silence.
    inputPeak = std::max (inputPeak * 0.94f, std::clamp (getInputLevel(), 0.0f, 1.0f));
    repaint();
}

int padReadoutValue (float v) noexcept
{
    // Maps 0..1 to 0..127. In the default rounding mode halves go to the even number, unlike
    // std::round in the grid snap: 0.5 gives 63.5 and reads 64.
    return static_cast<int> (std::nearbyint (v * 127.0f));
}

} // namespace tq
