#pragma once

// Trigger modulation routes and cues in the sketch document: numbered root attributes, one
// curve child per route and the "TriggerCues" element, plus the two older route forms.

#include "processor/trigger/TriggerRecords.h"

#include <juce_core/juce_core.h>

namespace tq
{

// "triggerModRouteCount" and the eleven attributes of every route.
void writeTriggerRouteAttributes(const TriggerModRouteList& routes, juce::XmlElement& root);
// One "triggerModRoute<i>Curve" child per route whose curve has more than one point.
void writeTriggerRouteCurves(const TriggerModRouteList& routes, juce::XmlElement& root);
// "TriggerCues", when the list is not empty.
void writeTriggerCuesXml(const TriggerCueList& cues, juce::XmlElement& root);

// Empties the list and reads the routes in the current or an older form (at most 16).
void readTriggerRoutes(const juce::XmlElement& root, TriggerModRouteList& routes);
// Appends the cues of "TriggerCues" to the list, up to 16 held; the caller empties the list
// first when the document carries notes.
void readTriggerCues(const juce::XmlElement& root, TriggerCueList& cues);

}  // namespace tq
