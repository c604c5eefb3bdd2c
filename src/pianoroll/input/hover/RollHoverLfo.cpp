// Hover of the add-LFO badges, linked-copy badges, the LFO segments drawn on notes and the
// LFO and Chop buttons beside a selection.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/chrome/RollHintTexts.h"

namespace tq
{

namespace
{

using C = juce::MouseCursor;

float distance (juce::Point<float> a, float x, float y) { return a.getDistanceFrom ({ x, y }); }

} // namespace

bool PianoRollEditor::hoverLfoAndBadges (const RollPointer& p)
{
    const auto mouse = p.position;
    const float x = mouse.x, y = mouse.y;
    auto& r = hover.regions;
    const bool onPitchPoint = findPitchPointAt (x, y) != kNoHit;
    // Both LFO hit tests walk every note: each runs at most once per move.
    std::optional<RollHit> depthHandle, lfoCurve;
    const auto handleUnder = [&] { if (! depthHandle) depthHandle = hitTestLfoDepthHandle (x, y); return *depthHandle; };
    const auto curveUnder = [&] { if (! lfoCurve) lfoCurve = hitTestLfoCurve (x, y); return *lfoCurve; };
    const auto claim = [this] (const C& cursor, const juce::String& text)
    {
        setHoverCursor (cursor);
        status.hoverHint = text;
        return true;
    };

    // 1. Add-LFO badges (hidden by a pitch point under the mouse).
    int badge = -1;
    if (! onPitchPoint)
        for (size_t i = 0; i < r.lfoAddBadges.size() && badge < 0; ++i)
            if (! r.lfoAddBadges[i].isEmpty() && r.lfoAddBadges[i].expanded (4.0f).contains (mouse))
                badge = static_cast<int> (i);
    if (badge != hover.hoveredLfoAddBadge)
    {
        hover.hoveredLfoAddBadge = badge;
        repaint();
    }
    if (badge >= 0)
        return claim (C::UpDownResizeCursor, hints::lfoAddBadge);

    // 2. The group badge of linked copies.
    if (hitTestNoteBadge (x, y) >= 0)
        return claim (C::PointingHandCursor, hints::smartCopyBadge);

    // The active segment, its note and its shape points on screen.
    const auto active = hits.activeLfoSegment;
    const NoteData* activeNote = active != kNoHit ? findCachedNote (active.first) : nullptr;
    const NoteLfo* seg = activeNote != nullptr && active.second >= 0 && active.second < static_cast<int> (activeNote->LFO.size())
                             ? &activeNote->LFO[static_cast<size_t> (active.second)]
                             : nullptr;
    const float segWidth = seg != nullptr ? getPixelsPerBeat() * static_cast<float> ((seg->t1 - seg->t0) * activeNote->len) : 0.0f;
    // A shape point within `pointRadius`, or one of its handles within `handleRadius`;
    // `allHandles` also tests the first point's in-handle and the last point's out-handle.
    const auto nearShapePoint = [&] (float pointRadius, float handleRadius, bool allHandles)
    {
        if (seg == nullptr)
            return false;
        const int n = static_cast<int> (seg->DP.size());
        for (int k = 0; k < n; ++k)
        {
            float px = 0.0f, py = 0.0f;
            if (! getLfoShapePointScreenPos (*activeNote, active.second, k, px, py))
                continue;
            if (distance ({ px, py }, x, y) <= pointRadius)
                return true;
            const auto& sp = seg->DP[static_cast<size_t> (k)];
            if (handleRadius <= 0.0f || (allHandles && ! sp.hasHandles()))
                continue;
            const juce::Point<float> in { px + segWidth * static_cast<float> (sp.hix), py + pitchDeltaToY (sp.hiy * seg->dp) };
            const juce::Point<float> out { px + segWidth * static_cast<float> (sp.hox), py + pitchDeltaToY (sp.hoy * seg->dp) };
            if ((allHandles || k >= 1) && distance (in, x, y) <= handleRadius)
                return true;
            if ((allHandles || k <= n - 2) && distance (out, x, y) <= handleRadius)
                return true;
        }
        return false;
    };

    // 3. The active segment's points and buttons.
    if (seg != nullptr)
    {
        if (onPitchPoint || nearShapePoint (12.0f, 9.0f, false))
            return claim (toolArt.handCursor.get(), {});
        const auto grown = [mouse] (const juce::Rectangle<float>& b) { return ! b.isEmpty() && b.expanded (3.0f).contains (mouse); };
        if (grown (r.lfoSpeedLocks[0]))
            return claim (C::PointingHandCursor, hints::speedLockStart);
        if (grown (r.lfoSpeedLocks[1]))
            return claim (C::PointingHandCursor, hints::speedLockEnd);
        if (grown (r.lfoPhaseButton))
            return claim (C::PointingHandCursor, hints::lfoPhase);
        if (grown (r.lfoShapeButton))
            return claim (C::PointingHandCursor, hints::lfoShape);
        if (grown (r.lfoBounds[0]) || grown (r.lfoBounds[1]))
            return claim (C::LeftRightResizeCursor, hints::lfoBound);
        if (handleUnder() == active)
            return claim (C::LeftRightResizeCursor, hints::lfoSpeedActive);
    }

    // 4. Which depth handle and curve are under the mouse (the drawing highlights them).
    const auto handle = onPitchPoint ? kNoHit : handleUnder();
    if (! onPitchPoint)
    {
        const int h = handle.first;
        const int c = h < 0 ? curveUnder().first : -1;
        if (h != pointMarks.lfoHoverNoteId || c != hover.hoveredLfoCurveNote)
        {
            pointMarks.lfoHoverNoteId = h;
            hover.hoveredLfoCurveNote = c;
            repaint();
        }
    }
    else if (pointMarks.lfoHoverNoteId >= 0 || hover.hoveredLfoCurveNote >= 0)
    {
        pointMarks.lfoHoverNoteId = hover.hoveredLfoCurveNote = -1;
        repaint();
    }

    // 5. A depth handle of another segment.
    if (handle != kNoHit)
        return claim (C::LeftRightResizeCursor, hints::lfoSpeedOther);

    // 6. The active segment's speed strip (grown by 3 pixels vertically).
    const auto& strip = hits.lfoShapeStripBounds;
    if (seg != nullptr && ! strip.isEmpty() && strip.expanded (0.0f, 3.0f).contains (mouse))
    {
        for (const auto& sp : seg->EP)
        {
            const juce::Point<float> at { strip.getX() + strip.getWidth() * static_cast<float> (sp.t),
                                          strip.getBottom() - static_cast<float> (juce::jlimit (0.0, 1.0, sp.v)) * strip.getHeight() };
            if (distance (at, x, y) <= 12.0f)
                return claim (C::PointingHandCursor, hints::speedPoint);
        }
        return claim (C::PointingHandCursor, hints::lfoSpeedStrip);
    }

    // 7. Outside the strip.
    const bool segmentHovered = hits.hoveredLfoSegment != kNoHit;
    if (onPitchPoint && segmentHovered)
    {
        setHoverCursor (C::UpDownResizeCursor);
        return true;
    }
    if (! onPitchPoint)
    {
        const auto curve = curveUnder();
        if (curve != kNoHit || segmentHovered)
        {
            if (p.modifiers.isAltDown() && ! segmentHovered && curve == active)
                return claim (C::PointingHandCursor, hints::lfoEnvelopeAlt);
            return claim (C::UpDownResizeCursor, hints::lfoDepth);
        }
    }
    // 7.3 The LFO and Chop buttons of the selection.
    const int action = hoverHits (r.selectionLfoButton, mouse) ? 0 : (hoverHits (r.selectionChopButton, mouse) ? 1 : -1);
    if (action != hover.hoveredSelectionAction)
    {
        hover.hoveredSelectionAction = action;
        repaint();
    }
    if (action >= 0)
        return claim (C::PointingHandCursor, action == 0 ? hints::selectionLfo : hints::selectionChop);
    // 7.4 Shape points and handles of the active segment, looser.
    if (seg != nullptr && nearShapePoint (11.0f, segWidth > 1.0f ? 8.0f : 0.0f, true))
        return claim (C::PointingHandCursor, hints::dragToShape);
    // While a segment is active and nothing here has a hint of its own, its edit help shows.
    if (seg != nullptr)
        statusText = hints::lfoEnvelopeEdit;
    return false;
}

} // namespace tq
