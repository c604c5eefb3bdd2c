/*
 * Works out window sizes for hosted editors from plain numbers, without touching a window itself.
 * sizeForHostedEditor and hostFreeSize keep nothing between calls. checkHostFit carries its
 * timing, strike count and note in InstrumentTrackingState, so the same state has to be passed to
 * each check of one editor.
 */
#include "editor/synths/EditorInstrumentTracking.h"

#include <algorithm>
#include <cmath>

namespace tq
{

HostedWindowSize sizeForHostedEditor (int compW, int compH, double displayScale,
                                      std::optional<juce::Rectangle<int>> userArea, int editorW, int editorH,
                                      int maxEditorW, int maxEditorH)
{
    int w = compW, h = compH;
    if (displayScale > 1.0 && (w > 1400 || h > 900))
    {
        // A 1600x1000 editor at scale 2 becomes 800x500; in an 850x500 window the result is
        // 900x629 before the display clamp.
        w = static_cast<int> (w / displayScale);
        h = static_cast<int> (h / displayScale);
    }
    HostedWindowSize r;
    r.width = std::max (editorW, std::max (900, w + 22));
    r.height = std::max (editorH, std::max (400, h + 129));
    if (userArea.has_value())
    {
        // The clamp comes last, so a small display can bring the result below 900x400 and below
        // the editor's present size.
        r.width = std::min (r.width, userArea->getWidth());
        r.height = std::min (r.height, userArea->getHeight());
    }
    r.maxWidth = std::max (maxEditorW, r.width + 200);
    r.maxHeight = std::max (maxEditorH, r.height + 200);
    return r;
}

HostFitResult checkHostFit (InstrumentTrackingState& s, const HostFitInputs& in)
{
    HostFitResult r;
    // Unsigned subtraction survives the counter's wrap: opened at 4294967000 and now 2704 gives
    // 3000 ms.
    if (in.nowMs - in.openedMs < 2500 || in.mouseDown)
    {
        s.fitStrikes = 0;
        return r;
    }
    if (s.fitCheckMs != 0 && in.nowMs - s.fitCheckMs < 500)
        return r;
    s.fitCheckMs = in.nowMs;
    r.checked = true;

    if (! in.hasParent || in.parentArea.getWidth() < 100 || in.parentArea.getHeight() < 100)
        return r;
    int roomW = in.parentArea.getWidth(), roomH = in.parentArea.getHeight();
    if (const auto free = in.hostFreeArea ? in.hostFreeArea() : juce::Rectangle<int>();
        free.getWidth() > 0 && free.getHeight() > 0)
    {
        roomW = std::min (roomW, free.getWidth());
        roomH = std::min (roomH, free.getHeight());
    }

    if (in.editorW <= roomW + 2 && in.editorH <= roomH + 2)
    {
        s.fitStrikes = 0;
        return r;
    }
    // The first strike stays in the state until the next due check, which gives a host in
    // mid-resize time to settle.
    if (++s.fitStrikes < 2)
        return r;
    s.fitStrikes = 0;
    r.shrink = true;
    s.hostFitNote << "fit " << in.editorW << "x" << in.editorH << " -> view " << roomW << "x" << roomH << "; ";
    if (in.hasLimits && (in.minW > roomW || in.minH > roomH))
    {
        r.newLimits = true;
        // Only the side that exceeds the room drops: a 600x400 minimum in a 500x700 room becomes
        // 500x400.
        r.minW = std::min (in.minW, roomW);
        r.minH = std::min (in.minH, roomH);
        r.maxW = in.maxW;
        r.maxH = in.maxH;
    }
    r.width = std::min (in.editorW, roomW);
    r.height = std::min (in.editorH, roomH);
    return r;
}

std::optional<juce::Point<int>> hostFreeSize (int clientWidth, int clientHeight, int originX, int originY, double scale)
{
    // The negated comparison also turns away NaN, which a plain scale <= 0 test would let through.
    if (! (scale > 0.0))
        return std::nullopt;
    const int w = static_cast<int> (std::floor ((clientWidth - originX) / scale));
    const int h = static_cast<int> (std::floor ((clientHeight - originY) / scale));
    if (w < 50 || h < 50)
        return std::nullopt;
    return juce::Point<int> { w, h };
}

} // namespace tq
