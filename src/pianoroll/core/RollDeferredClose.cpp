// Dialogs and scopes closed from their own callbacks: the callback posts the close, which runs
// on a later turn of the message loop and does nothing once the roll is gone. Also the bounds
// of the in-canvas export modal.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportZoom.h"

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

namespace
{
// Every tab in the MIDI tab's box: a tab switch neither moves nor resizes it, so the tab row
// stays under the pointer.
constexpr int kExportModalWidth = 520, kExportModalTallest = 560, kExportModalMargin = 8;
int exportModalHeight (const PianoRollEditor&) { return kExportModalTallest; }

// The room the modal is centred in: the roll's part that stays whether the rows above it show.
juce::Rectangle<int> exportModalArea (const PianoRollEditor& roll)
{
    const auto all = roll.getLocalBounds();
    const auto steady = roll.steadyModalArea.getIntersection (all);
    return steady.isEmpty() ? all : steady;
}
} // namespace

float exportModalZoom (const PianoRollEditor& roll)
{
    const float s = roll.uiScale();
    const auto area = exportModalArea (roll);
    const float room = std::min (static_cast<float> (area.getWidth() - 2 * kExportModalMargin) / kExportModalWidth,
                                 static_cast<float> (area.getHeight() - 2 * kExportModalMargin) / kExportModalTallest);
    // Smaller than 100 % only where the room holds no more.
    return std::max (0.25f, std::min (s, room));
}

juce::Rectangle<float> exportModalDesignBounds (const PianoRollEditor& roll)
{
    const float z = exportModalZoom (roll);
    const auto b = roll.getExportModalBounds();
    return { static_cast<float> (b.getX()) / z, static_cast<float> (b.getY()) / z, static_cast<float> (kExportModalWidth),
             static_cast<float> (exportModalHeight (roll)) };
}

juce::Rectangle<int> PianoRollEditor::getExportModalBounds() const
{
    const auto area = exportModalArea (*this);
    const int w = area.getWidth(), h = area.getHeight();
    const int height = exportModalHeight (*this);
    const float z = exportModalZoom (*this);
    if (z == 1.0f)
        return { area.getX() + w / 2 - kExportModalWidth / 2, area.getY() + h / 2 - height / 2, kExportModalWidth, height };
    const int zw = static_cast<int> (kExportModalWidth * z), zh = static_cast<int> (static_cast<float> (height) * z);
    return { area.getX() + w / 2 - zw / 2, area.getY() + h / 2 - zh / 2, zw, zh };
}

} // namespace tq
