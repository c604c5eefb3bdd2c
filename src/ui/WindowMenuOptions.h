#pragma once

// Popup menus attached to the whole window they open over. The framework lets a click that
// closes a menu go on to what lies under it unless it lands on the menu's target component: a
// menu attached to its anchor's top-level component closes on a click anywhere in the window
// and that click does nothing else (the roll draws no note under it, no button acts).

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// Shown at the anchor, attached to its window.
juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor);
// Shown at `screenArea`, attached to the anchor's window.
juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor, juce::Rectangle<int> screenArea);
// Shown at the mouse, attached to the anchor's window.
juce::PopupMenu::Options windowMenuOptionsAtMouse (juce::Component& anchor);

} // namespace tq
