/*
 * Builds the repaint list from the roll's hover tip and navigation strip, each area clipped to the
 * roll's own bounds, and reads the roll without changing it.
 */
#include "pianoroll/core/RollTimerClosing.h"

#include "pianoroll/chrome/RollNavBar.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

namespace tq
{

juce::Rectangle<int> headerTipArea (const PianoRollEditor& roll)
{
    if (roll.hoverTip.title.isEmpty())
        return {};
    // As drawHeaderTip's shadow: its radius around the box, moved down by its offset.
    const float s = roll.uiScale();
    const int radius = static_cast<int> (std::max (8.0f * s, 4.0f)), drop = static_cast<int> (std::max (2.0f * s, 1.0f));
    const auto box = roll.layoutHeaderTip().bounds.getSmallestIntegerContainer();
    // `withBottom` takes an absolute edge, so only the lower side gains the offset: at scale 1 the
    // box grows by 9 left, right and above, and by 11 below.
    return box.expanded (radius + 1).withBottom (box.getBottom() + radius + drop + 1).getIntersection (roll.getLocalBounds());
}

juce::RectangleList<int> timerClosingAreas (const PianoRollEditor& roll)
{
    juce::RectangleList<int> areas;
    const auto& tip = roll.hoverTip;
    if (tip.title.isNotEmpty() && ! tip.visible && roll.clock->highResolutionMs() >= tip.showAtMs)
        areas.add (headerTipArea (roll));
    const auto& nav = roll.nav;
    // An invalid overview counts at once; one of an older cache version counts only while no view
    // move holds it back.
    if (! nav.overviewValid || (nav.overviewKey.version != roll.cacheVersion && ! navOverviewWaitsForMove (roll)))
        areas.add (nav.stripRect.expanded (2.0f).getSmallestIntegerContainer().getIntersection (roll.getLocalBounds()));
    return areas;
}

} // namespace tq
