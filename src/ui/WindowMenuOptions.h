#pragma once

// Popup menus whose closing click does nothing else. The framework lets a click that closes a
// menu go on to what lies under it unless it lands on the menu's target component: a menu
// attached to its anchor's top-level component closes on a click anywhere in the window and
// that click does nothing else (the roll draws no note under it, no button acts). Every menu is
// shown through showWindowMenu, which holds the same for the clicks the framework closes a menu
// on at once (outside an open submenu, or outside a menu attached to nothing).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

// Shown at the anchor, attached to its window.
juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor);
// Shown at `screenArea`, attached to the anchor's window.
juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor, juce::Rectangle<int> screenArea);
// Shown at the mouse, attached to the anchor's window.
juce::PopupMenu::Options windowMenuOptionsAtMouse (juce::Component& anchor);

// Shows `menu` and hands its answer to `done`. A submenu is attached to nothing, so a click
// outside an open submenu closes the menus at once and the framework hands that press on to
// what lies under it; until the answer arrives a modal stand-in beneath the menu keeps such a
// press from reaching any component.
void showWindowMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done);

} // namespace tq
