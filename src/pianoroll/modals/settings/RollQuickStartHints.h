#pragma once

// The Quick Start panel's hint texts: seven tabs of up to nine one-line hints, some composed
// from the current key bindings, rebuilt at every paint.

#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

class ToolRegistry;

inline constexpr std::array<const char*, 7> kQuickStartTabs { "Notes", "Curves", "Select", "Navigate", "Synth", "More", "Trackpad" };

// The hints of a tab (clamped to 0..6) up to, not including, its first empty slot.
juce::StringArray quickStartHints (int tab, const ToolRegistry& keys, int rightClickMode);

} // namespace tq
