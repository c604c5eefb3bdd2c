#pragma once

// Whether a component stands under one of its parent's full-window overlays (a dialog or a
// modal card shown over the whole parent): the messages it raises are then drawn by the parent,
// above the overlay.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// True when a visible sibling in front of `c` covers the whole of their parent.
bool isUnderFullOverlay (const juce::Component& c);

} // namespace tq
