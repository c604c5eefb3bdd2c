#pragma once

// Texts and destination tables of the eleven expression routes.

#include <juce_core/juce_core.h>

namespace tq
{

// Per route kind 0..10 (clamped): the row description, the on/off tooltip and the SMOOTH tooltip.
juce::String routeKindDescription (int kind);
juce::String routeToggleTooltip (int kind);
juce::String routeSmoothTooltip (int kind);
// The source dropdown's tooltip: the description, an empty line and what the dropdown does.
juce::String routeRowTooltip (int kind);

// Destination dropdown ids 1..10 and the destination values they store (-1 pressure, 74 slide,
// else a CC). A value without an item shows id 10; an id without a value stores 76.
int routeDestinationIdForCc (int cc);
int routeCcForDestinationId (int id);
// "Pressure (Z)", "CC1 Mod", "CC2 Breath", "CC10 Pan", "Slide CC74 (Y)", else "CC" + n.
juce::String routeDestinationName (int cc);
// A CC destination the learn sweep can move: 0 or more and neither 74 nor 10.
bool isLearnableDestination (int cc);

} // namespace tq
