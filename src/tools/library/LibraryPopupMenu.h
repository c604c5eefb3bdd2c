#pragma once

// Turns a library menu's item list into a pop-up menu. The saved-shape rows are custom items
// the caller makes (SavedShapeRow); without a maker they become plain items.

#include "tools/timing/LibraryMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

using LibraryRowMaker = std::function<std::unique_ptr<juce::PopupMenu::CustomComponent> (const LibraryMenuItem&)>;

juce::PopupMenu makeLibraryPopupMenu (const LibraryMenu& items, const LibraryRowMaker& makeRow = {});

} // namespace tq
