/*
 * Builds the pointer record for each gesture step: pressed starts the chain, and following copies
 * the press position and time from the previous record and grows the largest distance, so each
 * event needs the record before it.
 */
#include "pianoroll/core/RollPointer.h"

#include <algorithm>
#include <cmath>

namespace tq
{

RollPointer RollPointer::pressed (const juce::MouseEvent& e, const RollClock& clock)
{
    RollPointer p;
    p.position = p.pressPosition = e.position;
    p.modifiers = e.mods;
    p.globalModifiers = clock.currentModifiers();
    p.clickCount = e.getNumberOfClicks();
    p.timeMs = p.pressTimeMs = clock.highResolutionMs();
    return p;
}

RollPointer RollPointer::following (const juce::MouseEvent& e, const RollClock& clock, const RollPointer& previous)
{
    RollPointer p;
    p.position = e.position;
    p.pressPosition = previous.pressPosition;
    p.modifiers = e.mods;
    p.globalModifiers = clock.currentModifiers();
    const float d = p.distanceFromPress();
    p.roundedDistance = static_cast<int> (std::lround (e.mouseDownPosition.getDistanceFrom (e.position)));
    // A distance that is not finite counts as 0, so it cannot spoil the maximum for later events.
    p.largestDistance = std::max (previous.largestDistance, std::isfinite (d) ? d : 0.0f);
    p.clickCount = e.getNumberOfClicks();
    p.timeMs = clock.highResolutionMs();
    p.pressTimeMs = previous.pressTimeMs;
    return p;
}

} // namespace tq
