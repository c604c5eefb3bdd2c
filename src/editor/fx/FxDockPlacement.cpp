/*
 * Lists eight places for a docked frame and picks the one covering the least obstacle area. The
 * first place steps with the slot, so frames opened one after another are staggered; the others
 * are corners and edge centres.
 */
#include "editor/fx/FxDockPlacement.h"

#include <limits>

namespace tq
{

std::vector<juce::Point<int>> dockCandidates (int slot, juce::Point<int> hostSize, juce::Point<int> frameSize, float s)
{
    // For slot 1, host 800 x 600, frame 300 x 200 and s = 1: m is 16, tMax 484, uMax 384, cx 250,
    // cy 200, and the first candidate is (90, 100). A frame too large for the host gets 0 for tMax
    // or uMax.
    const int m = static_cast<int> (16.0f * s);
    const int tMax = std::max (0, hostSize.x - m - frameSize.x);
    const int uMax = std::max (0, hostSize.y - m - frameSize.y);
    const int cx = std::max (m, hostSize.x / 2 - frameSize.x / 2);
    const int cy = std::max (m, hostSize.y / 2 - frameSize.y / 2);
    const int step = slot * static_cast<int> (30.0f * s);
    return { { std::min (step + static_cast<int> (60.0f * s), tMax), std::min (step + static_cast<int> (70.0f * s), uMax) },
             { m, m }, { tMax, m }, { m, uMax }, { tMax, uMax }, { cx, m }, { m, cy }, { tMax, cy } };
}

juce::Point<int> chooseDockPosition (int slot, juce::Point<int> hostSize, juce::Point<int> frameSize, float s,
                                     const std::vector<juce::Rectangle<int>>& obstacles)
{
    const auto candidates = dockCandidates (slot, hostSize, frameSize, s);
    auto best = candidates.front();
    auto bestOverlap = std::numeric_limits<juce::int64>::max();
    for (const auto& c : candidates)
    {
        const juce::Rectangle<int> placed (c.x, c.y, frameSize.x, frameSize.y);
        juce::int64 overlap = 0;
        for (const auto& o : obstacles)
        {
            const auto cut = placed.getIntersection (o);
            overlap += static_cast<juce::int64> (cut.getWidth()) * static_cast<juce::int64> (cut.getHeight());
        }
        // Strictly less, so the earlier candidate wins a tie. Obstacles that overlap each other
        // count their shared area twice.
        if (overlap < bestOverlap)
        {
            best = c;
            bestOverlap = overlap;
        }
        if (overlap == 0)
            break;
    }
    return best;
}

} // namespace tq
