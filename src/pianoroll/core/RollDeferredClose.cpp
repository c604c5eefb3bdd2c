// Dialogs and scopes closed from their own callbacks: the callback posts the close, which runs
// on a later turn of the message loop and does nothing once the roll is gone. Also the fixed
// bounds of the in-canvas export modal.

#include "pianoroll/core/PianoRollEditor.h"

#include "ui/DeferredCalls.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

void PianoRollEditor::closeJoinSettingsDialog()
{
    if (joinSettingsDialog == nullptr)
        return;
    removeChildComponent (joinSettingsDialog.get());
    joinSettingsDialog.reset();
    repaint();
}

void PianoRollEditor::closeScopeWindow (RollScopeWindow* scope)
{
    const auto it = std::find_if (scopeWindows.begin(), scopeWindows.end(), [scope] (const auto& s) { return s.get() == scope; });
    if (it != scopeWindows.end())
    {
        std::unique_ptr<RollScopeWindow> closing = std::move (*it);
        scopeWindows.erase (it);
        closing->setScopeActive (false);
        closing->stopScope();
        closing->setVisible (false);
        removeChildComponent (closing.get());
        closing.reset();
        if (scopeWindows.empty() && processor != nullptr)
            processor->block.meters.captureEnabled.store (false);
    }
    repaint();
}

void PianoRollEditor::postCloseJoinSettingsDialog()
{
    callAsyncIfAlive (*this, [] (PianoRollEditor& roll) { roll.closeJoinSettingsDialog(); });
}

void PianoRollEditor::postCloseScopeWindow (RollScopeWindow* scope)
{
    // Only the address travels: closeScopeWindow compares it with the live list and never
    // touches a scope that is no longer there.
    callAsyncIfAlive (*this, [scope] (PianoRollEditor& roll) { roll.closeScopeWindow (scope); });
}

juce::Rectangle<int> PianoRollEditor::getExportModalBounds() const
{
    const int w = getWidth(), h = getHeight();
    const bool midi = exportModalTab == 0;
    const int height = midi ? 560 : 430;
    return { w / 2 - 260, h / 2 - height / 2, 520, height };
}

} // namespace tq
