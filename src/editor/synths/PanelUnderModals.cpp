/*
 * Hides a panel while a canvas modal is open and keeps the reason as a property on the panel
 * itself, so repeated calls need no other state.
 */
#include "editor/synths/PanelUnderModals.h"

namespace tq
{
namespace
{
const juce::Identifier coveredKey ("tqCoveredByCanvasModal");
} // namespace

bool isCoveredByCanvasModal (const juce::Component& panel)
{
    return static_cast<bool> (panel.getProperties().getWithDefault (coveredKey, false));
}

void keepPanelUnderCanvasModals (juce::Component* panel, bool modalOpen, bool settingOn,
                                 const std::function<void (bool)>& show)
{
    if (panel == nullptr)
        return;
    // A panel that was already hidden gets no mark, so closing the modal does not open it.
    if (modalOpen && panel->isVisible())
    {
        panel->setVisible (false);
        panel->getProperties().set (coveredKey, true);
    }
    else if (! modalOpen && isCoveredByCanvasModal (*panel))
    {
        panel->getProperties().remove (coveredKey);
        if (settingOn && show)
            show (true);
    }
}

} // namespace tq
