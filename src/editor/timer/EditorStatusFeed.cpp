/*
 * Decides what the editor's status line says, whether its bar shows and where it fits, without
 * touching any component. chooseStatus walks a fixed precedence and advances the pacer only in its
 * playing branch; the pacer's countdown and cached text are the one state carried between calls.
 * The placement functions work on plain rectangles: placeStatusBar derives a bar from the roll's
 * status area, and statusBarYielding shortens a given bar for controls or drops it for dialogs.
 */
#include "editor/timer/EditorStatusFeed.h"
#include "editor/timer/StatusBarYield.h"

namespace tq
{

const juce::String& ChordReadoutPacer::tick (const std::function<juce::String()>& computeChord)
{
    --countdown;
    // From 15 the count reaches 1 on the fourteenth following tick, which recomputes. A fresh
    // pacer starts at 0 and so computes on its first tick.
    if (countdown <= 1)
    {
        countdown = 15;
        text = computeChord ? computeChord() : juce::String();
    }
    return text;
}

StatusChoice chooseStatus (const StatusInputs& in, ChordReadoutPacer& pacer,
                           const std::function<juce::String()>& computeChord)
{
    if (in.hoverHelp.isNotEmpty())
        return { StatusSource::hoverHelp, in.hoverHelp };
    if (in.live.isNotEmpty())
        return { StatusSource::liveInput, in.live };
    if (in.activeTab != 0)
        return { StatusSource::cleared, {} };
    if (in.playing)
    {
        // Ticked before the setting is looked at, so the pace and the cached name go on while the
        // readout is off.
        const auto& chord = pacer.tick (computeChord);
        if (in.showChordReadout && chord.isNotEmpty())
            return { StatusSource::chordReadout, chord };
    }
    return { StatusSource::toolHint, {} };
}

bool isStatusBarVisible (bool showStatusHints, bool rollModalOpen, bool overlayOpen, int activeTab,
                         bool statusAreaEmpty)
{
    return showStatusHints && ! rollModalOpen && ! overlayOpen && activeTab == 0 && ! statusAreaEmpty;
}

std::optional<StatusBarPlacement> placeStatusBar (juce::Rectangle<int> area, juce::Point<int> rollTopLeft, float s,
                                                  int editorWidth)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return std::nullopt;
    const auto k = [s] (double v) { return static_cast<int> (v * static_cast<double> (s)); };
    StatusBarPlacement p;
    const int x = rollTopLeft.x + area.getX();
    // With s = 1, the roll at 0 and an area 30 high at y = 100, this gives 100 + 4 - 20 = 84; the
    // height of 42 then ends the bar at 126.
    const int y = rollTopLeft.y + area.getY() + (area.getHeight() - k (22)) / 2 - k (20);
    p.bounds = { x, y, std::max (k (100), area.getWidth()), k (22) + k (20) };
    p.centringOffset = static_cast<float> (editorWidth) * 0.5f - static_cast<float> (x);
    return p;
}

std::optional<juce::Rectangle<int>> statusBarYielding (juce::Rectangle<int> bar, const std::vector<juce::Rectangle<int>>& dialogs,
                                                       const std::vector<juce::Rectangle<int>>& controls, int gap, int smallestWidth)
{
    for (const auto& d : dialogs)
        if (d.intersects (bar))
            return std::nullopt;
    int right = bar.getRight();
    // The leftmost control in the way decides. The edge may even land left of the bar's start,
    // which the width test below catches before the rectangle is built.
    for (const auto& c : controls)
        if (c.intersects (bar))
            right = std::min (right, c.getX() - gap);
    if (right - bar.getX() < smallestWidth)
        return std::nullopt;
    return bar.withRight (right);
}

} // namespace tq
