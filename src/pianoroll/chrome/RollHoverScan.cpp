// Hover tips of the scan panel: a three-part bubble and a status line per control.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/chrome/RollHintTexts.h"

namespace tq
{

bool PianoRollEditor::hoverScanPanel (const RollPointer& p)
{
    const auto mouse = p.position;
    const auto& r = hover.regions;
    scanPanelState.hoverAt = mouse;
    const bool inViewport = hoverHits (r.scanViewport, mouse);

    // Walk the tip rows; a section control counts only inside the scrolling viewport.
    int winner = -1;
    for (size_t i = 0; i < hints::scanTips.size() && winner < 0; ++i)
        if ((hints::scanTips[i].fixed || inViewport) && hoverHits (r.scanTipRects[i], mouse))
            winner = static_cast<int> (i);

    bool onControl = winner >= 0;
    if (! onControl && inViewport)
        onControl = hoverFirstHit (r.scanOtherControls, mouse) >= 0;
    setHoverCursor (onControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (winner >= 0)
    {
        auto row = hints::scanTips[static_cast<size_t> (winner)];
        if (static_cast<size_t> (winner) == hints::scanTipAnalyze && r.scanClassicEngine)
            row = hints::scanClassicExtractTip;
        const juce::String body = winner == 0 && ! r.scanLevelFromLayer ? hints::scanLevelCurveFrameBody : row.body;
        setHeaderTip (r.scanTipRects[static_cast<size_t> (winner)], row.title, body, row.tip);
        if (hover.clearedTipTexts == juce::String (row.title) + "\n" + body + "\n" + row.tip)
            hoverTip.showAtMs = hover.clearedTipShowAt;  // the same tip on another control: no new delay
        const float s = uiScale();
        hoverTip.placement = { scanPanelRect.getX(), scanPanelRect.getBottom() + 6.0f * s, scanPanelRect.getWidth(),
                               scanPanelRect.getHeight() + 6.0f * s };
        statusText = juce::String (row.title) + "  |  " + body;
    }
    else
    {
        statusText = hints::scanPanel;
    }
    repaint();
    return true;
}

} // namespace tq
