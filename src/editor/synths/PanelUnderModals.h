#pragma once

// The editor's panels that float over the roll (the mixer) draw over the roll's in-canvas
// modals, which the roll paints: such a panel stands aside while a modal is open. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

// While a modal is open a shown panel is hidden and marked covered; once none is open a covered
// panel is shown again through `show (true)` when its setting is still on.
void keepPanelUnderCanvasModals (juce::Component* panel, bool modalOpen, bool settingOn,
                                 const std::function<void (bool)>& show);
// Hidden by keepPanelUnderCanvasModals and not yet back.
bool isCoveredByCanvasModal (const juce::Component& panel);

} // namespace tq
