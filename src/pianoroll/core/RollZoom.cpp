// Zoom around an anchor (pinch, modified wheel, zoom drag) with its limits and the view clamp
// after it, the scroll amount of a wheel step, and the Preferences input-speed sliders.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void PianoRollEditor::clampViewAfterZoom()
{
    // At `zoomX` 1 the whole timeline is visible. With 64 beats at zoom 4 the view holds 16, so
    // the start may run from 0 to 48, or from -4 when the setting allows room before bar one.
    const float visible = static_cast<float> (timelineBeats) / zoomX;
    const float m = AppSettings::getInstance().viewBeforeBarOne ? visible * 0.25f : 0.0f;
    if (viewStartBeat < -m)
        viewStartBeat = -m;
    else
        viewStartBeat = std::min (std::max (std::max (static_cast<float> (timelineBeats) - visible, 0.0f), -m), viewStartBeat);
}

void PianoRollEditor::clampRowsAfterZoom()
{
    const float rows = rowsFolded ? static_cast<float> (rowNoteTable.size()) : 128.0f;
    const float v = 128.0f / zoomY;
    // A quarter of the view may stay blank at either end: 128 rows at `zoomY` 4 show 32, so the
    // scroll runs from -8 to 104.
    float lo = -v / 4.0f, hi = rows - v + v / 4.0f;
    // With fewer rows than half the view the limits cross, and `jlimit` needs them in order. Their
    // midpoint centres the rows: 12 rows in a view of 64 give -26, which leaves 26 blank on both
    // sides.
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;
    scrollRows = juce::jlimit (lo, hi, scrollRows);
}

void PianoRollEditor::zoomXAround (float x, float factor)
{
    if (timelineBeats <= 0)
        timelineBeats = getTimelineLengthBeats();
    const float T = static_cast<float> (timelineBeats);
    const float kw = static_cast<float> (keyboardWidth);
    const float W = static_cast<float> (getWidth()) - kw;
    const float f = juce::jlimit (0.0f, 1.0f, (x - kw) / std::max (W, 1.0f));
    // The beat under the anchor has to be taken before `zoomX` changes; the new start then puts it
    // back at fraction `f` of the width. With 64 beats, start 0 and the anchor halfway, zooming
    // from 1 to 2 keeps beat 32 in place by starting at 16.
    const float b = (x - kw) / (W / (T / zoomX)) + viewStartBeat;
    const float limit = std::max (T, 128.0f);
    zoomX = zoomX * factor < 1.0f ? 1.0f : std::min (limit, zoomX * factor);
    viewStartBeat = b - f * T / zoomX;

    if (! AppSettings::getInstance().autoExpandTimeline && T > 0.0f)
    {
        const int L = getTimelineLengthBeats();
        if (static_cast<float> (L) != T)
        {
            timelineBeats = L;
            // Scaling the zoom with the length keeps the visible beats equal: going from 64 to 128
            // beats at zoom 2 gives zoom 4, 32 beats in view both times. The start is then worked
            // out again for the case where a limit changed the zoom.
            const float z = static_cast<float> (L) * zoomX / T;
            zoomX = z < 1.0f ? 1.0f : std::min (limit, z);
            viewStartBeat = b - f * static_cast<float> (L) / zoomX;
        }
    }
    clampViewAfterZoom();
}

void PianoRollEditor::zoomYAround (float y, float factor)
{
    const float H = static_cast<float> (getHeight() - headerHeight);
    // `e` is the anchor's distance from the top in rows at `zoomY` 1, so dividing it by the old
    // and then the new zoom holds the same row under `y`.
    const float e = (y - static_cast<float> (headerHeight)) / std::max (H, 1.0f) * 128.0f;
    const float row = e / zoomY + scrollRows;
    zoomY = juce::jlimit (0.5f, 42.0f, zoomY * factor);
    scrollRows = row - e / zoomY;
    clampRowsAfterZoom();
}

void PianoRollEditor::zoomDragHorizontal (float delta)
{
    const float T = static_cast<float> (timelineBeats), oldZoom = zoomX;
    const float kw = static_cast<float> (keyboardWidth);
    const float W = static_cast<float> (getWidth()) - kw;
    const float anchorX = zoomDragAnchor.x;
    // Uses the old zoom and the old timeline length, so it must come before both are replaced
    // below.
    const float beat = (anchorX - kw) / (W / (T / oldZoom)) + viewStartBeat;
    zoomX = juce::jlimit (1.0f, std::max (T, 128.0f), (delta + 1.0f) * zoomX);
    timelineBeats = getTimelineLengthBeats();
    const float f = juce::jlimit (0.0f, 1.0f, (anchorX - kw) / W);
    viewStartBeat = beat - f * static_cast<float> (timelineBeats) / zoomX;
    clampViewAfterZoom();
}

void PianoRollEditor::zoomDragVertical (float delta)
{
    // Read before `zoomY` changes. It is a whole note number, so the row's edge, not the exact
    // point inside the row, is placed at the anchor.
    const int note = yToNoteNumber (zoomDragAnchor.y);
    const float H = static_cast<float> (getHeight() - headerHeight);
    zoomY = juce::jlimit (0.5f, 42.0f, (delta + 1.0f) * zoomY);
    scrollRows = static_cast<float> (pitchToRow (note))
                 - (128.0f / zoomY) * juce::jlimit (0.0f, 1.0f, (zoomDragAnchor.y - static_cast<float> (headerHeight)) / H);
    clampRowsAfterZoom();
}

float trackpadScrollCurve (const juce::MouseWheelDetails& wheel, float delta, float wheelSpeed, float trackpadSpeed)
{
    if (! wheel.isSmooth)
        return delta * wheelSpeed;
    const float size = std::abs (delta);
    const float sign = delta > 0.0f ? 1.0f : (delta < 0.0f ? -1.0f : 0.0f);
    // Smooth input grows faster than linearly: at speed 1 a delta of 0.02 gives 0.026 and 0.1
    // gives 0.25. The sign is put back because the curve works on the size alone.
    return sign * trackpadSpeed * (15.0f * size + 1.0f) * size;
}

void PianoRollEditor::setInputSpeedFromSlider (int slider, float v)
{
    auto& settings = AppSettings::getInstance();
    const float u = juce::jlimit (0.0f, 1.0f, v);
    if (slider == 0)
    {
        settings.trackpadScrollSpeed = juce::jlimit (1.0f, 5.0f, 1.0f + 4.0f * u);
        return;
    }
    // Exponential, so the middle is neutral: 0 gives 0.25, 0.5 gives 1, 0.75 gives 2 and 1 gives
    // 4. Positions within 0.02 of the middle snap to exactly 1.
    const float s = std::abs (u - 0.5f) < 0.02f ? 1.0f : std::pow (2.0f, 4.0f * u - 2.0f);
    if (slider == 1)
        settings.mouseWheelSpeed = juce::jlimit (0.25f, 4.0f, s);
    else if (slider == 2)
        settings.middleDragZoomSpeed = juce::jlimit (0.25f, 4.0f, s);
}

} // namespace tq
