#pragma once

// Shortcut texts the roll's menus show beside Tune and Free Transform: Ctrl+T is listed only
// beside the one it reaches (the roll's keys try Free Transform's shortcut first).

#include <juce_core/juce_core.h>

namespace tq
{

class ToolRegistry;

// Tune's own key, and Ctrl with it unless that is Ctrl+T while the Free Transform shortcut is
// on: "  (T / Ctrl+T)" or "  (T)"; empty while Tune has no key.
juce::String tuneKeysSuffix (const ToolRegistry& keys);
// "Free Transform...", with "  (Ctrl+T)" while the shortcut is on.
juce::String freeTransformItemText();

} // namespace tq
