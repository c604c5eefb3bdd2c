#pragma once

// Where the roll draws a scan's progress and failure boxes.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// The failure box's size; the progress box with its cancel button spans 280 x 44.
inline constexpr float kScanFailureBoxWidth = 300.0f, kScanFailureBoxHeight = 40.0f;
// How long the failure box stays once it is first shown; then it leaves, as a notice does.
inline constexpr juce::uint32 kScanFailureNoticeMs = 6000;

// The centre of a scan box of w x h: the content area's centre, or, where the scan panel (drawn
// over it) would cover the box there, the middle of the room left of the panel, else above it.
juce::Point<float> scanBoxCentre (juce::Rectangle<float> area, juce::Rectangle<float> panel, float w, float h);

} // namespace tq
