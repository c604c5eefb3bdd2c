// The hover test of the EXPRESSION panel's curves, the colour picker's boxes, and the range the
// repeat span follows.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/SelectedIds.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

bool PianoRollEditor::hoverExpressionCurve (const NoteData& note, juce::Rectangle<float> lane, float x, float y)
{
    const CCPointList* curve = expressionLaneTab == kExpressionPressure ? &note.PressP
                               : expressionLaneTab == kExpressionSlide  ? &note.SlideP
                               : expressionLaneTab == kExpressionPan    ? &note.PanP
                                                                        : nullptr;
    const float noteX = beatToX (note.start), noteW = getPixelsPerBeat() * static_cast<float> (note.len);
    // Besides hiding very narrow notes, this keeps noteW away from zero for the division below.
    if (curve == nullptr || ! (noteW > 1.0f))
        return false;
    const auto claim = [&] (const char* hint) {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        statusText = hint;
        repaint();
        return true;
    };
    // Points are tested before the curve: a point's circle overlaps the curve's band, so the
    // segment hint would otherwise hide the point's.
    for (const auto& p : *curve)
        if (std::hypot (noteX + noteW * static_cast<float> (p.t) - x, expressionValueToY (p.v, lane) - y) < 10.0f)
            return claim ("Drag to move  |  Alt+Click: bezier handles  |  RClick: menu");
    if (curve->size() >= 2 && x >= noteX && x <= noteX + noteW)
    {
        const double v = evaluateExpressionCurve (*curve, std::clamp (static_cast<double> ((x - noteX) / noteW), 0.0, 1.0));
        if (std::abs (y - expressionValueToY (v, lane)) <= 12.0f)
            return claim ("Segment  |  Alt+Drag: Bend curve  |  Alt+Click: clear its handles  |  Click: Add point");
    }
    return false;
}

bool PianoRollEditor::isOverFloatingPanel (float x, float y) const
{
    if (! colourPickerOpen)
        return false;
    const auto& boxes = hits.colourPicker;
    // Fixed boxes count wherever they lie; content boxes must also pass the visible box below, so
    // a control scrolled out of view claims nothing.
    if (std::any_of (boxes.fixed.begin(), boxes.fixed.end(), [&] (const auto& r) { return rectHolds (r, x, y); }))
        return true;
    return rectHolds (boxes.visibleContent, x, y)
           && std::any_of (boxes.content.begin(), boxes.content.end(), [&] (const auto& r) { return rectHolds (r, x, y); });
}

void PianoRollEditor::trackRepeatSpanRange()
{
    // These start values keep s < e false when no selected note is in the cache, and the range is
    // then left as it is.
    double s = 1.0e9, e = -1.0e9;
    const SelectedIds selected (selectedNoteIds);
    if (! selected.empty())
        for (const auto& n : noteCache)
            if (selected.contains (n.id))
            {
                s = std::min (s, n.start);
                e = std::max (e, n.start + n.len);
            }

    auto& r = hits.repeatSpan;
    if (selected.ascending() != r.ids)
    {
        r.ids = selected.ascending();
        if (s < e)
            r.start = s, r.end = e;
    }
    else if (s < e && (s != r.lastStart || e != r.lastEnd))
    {
        // With the same selection each end moves by as much as the notes' own end did, so a range
        // wider than the notes keeps its extra length: range 4..12 over notes 4..8 moved to 6..10
        // becomes 6..14.
        r.start += s - r.lastStart;
        r.end += e - r.lastEnd;
        // A range shrunk to nothing or turned round falls back to the notes' own extent.
        if (r.end - r.start < 0.001)
            r.start = s, r.end = e;
    }
    r.lastStart = s;
    r.lastEnd = e;
}

} // namespace tq
