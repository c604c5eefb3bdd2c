#pragma once

// The "VoiceRoutes" element of the sketch state: per route its switch, destination and amount
// (from the tracker), the panel's row order and per-route print spacing, and the tracker's pitch
// output (MPE or plain notes, with the plain notes' switch distance, grid and legato).

#include "voice/engine/VoiceTracker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tq
{

struct VoiceRoutes
{
    juce::String routeSlots;    // route indices in row order, comma-separated
    juce::String routeSpacing;  // per route print spacing in milliseconds, comma-separated
    std::atomic<bool> routesChanged{ false };  // raised by read, for the editor
    bool pitchOutputRead = false;  // the last read carried the pitch output; set before routesChanged

    std::unique_ptr<juce::XmlElement> write(VoiceTracker& tracker) const;
    void read(VoiceTracker& tracker, const juce::XmlElement& element);
    void clear();

private:
    void readPitchOutput(VoiceTracker& tracker, const juce::XmlElement& element);
};

}  // namespace tq
