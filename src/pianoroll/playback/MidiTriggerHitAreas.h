#pragma once

// The rectangles the MIDI trigger dialog paints its controls in (pixels, dialog coordinates).
// Every paint rebuilds them; the mouse code and the tooltips test against the last paint's.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

struct TriggerRowHits
{
    juce::Rectangle<float> row, mute, name, learn, remove, note, oct, start, end, loopBack, sync;
};

struct TriggerRouteHits
{
    juce::Rectangle<float> source, target, curve, mode, rest, remove;
};

struct MidiTriggerHitAreas
{
    juce::Rectangle<float> close, popOut, loopSwitch, tieSwitch, monoPoly;
    juce::Rectangle<float> listViewport, addTrigger, bottomFade;  // bottomFade: empty while none is drawn
    juce::Rectangle<float> modHeader, addRoute, routeBand;
    std::vector<TriggerRowHits> rows;
    std::vector<TriggerRouteHits> routes;
};

} // namespace tq
