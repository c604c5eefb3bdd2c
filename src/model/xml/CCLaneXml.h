#pragma once

// The "CCLane" element: one controller lane with its "CCP" points and "CCLFO" regions.
// Nothing is clamped on reading; points keep document order.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tq
{

// A new "CCLane" element for the lane; never null.
std::unique_ptr<juce::XmlElement> writeCCLaneXml(const CCAutomationLane& lane);

// The lane held by a lane element (its tag is not looked at).
CCAutomationLane readCCLaneXml(const juce::XmlElement& e);

// A "CCLanes" element with one "CCLane" per lane, in list order.
std::unique_ptr<juce::XmlElement> writeCCLaneListXml(const CCLaneList& lanes);

// The children tagged "CCLane" of a "CCLanes" element, in document order.
CCLaneList readCCLaneListXml(const juce::XmlElement& lanesElement);

}  // namespace tq
