// The editor's window helpers: the shared look-and-feel, the z-order listener, the floating
// windows' yield to the editor's dialogs and the built-in instrument shell's hiding.

#include "editor/core/SafeFontLookAndFeel.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/FloatingWindowYield.h"
#include "pianoroll/paint/notes/RollPaintStart.h"
#include "ui/DialogCommon.h"

namespace tq
{

namespace
{
// Editors alive in the process (message thread).
int editorsHoldingSharedUi = 0;
} // namespace

void TonquillAudioProcessorEditor::installWindowHelpers()
{
    ++editorsHoldingSharedUi;
    getSafeFontLookAndFeel();
    smartZOrderListener = std::make_unique<SmartZOrderListener> (*this);
    addMouseListener (smartZOrderListener.get(), true);
    floatingWindowYield = std::make_unique<FloatingWindowYield> (*this, [this] { return isOwnDialogUp(); });
}

void TonquillAudioProcessorEditor::removeWindowHelpers()
{
    floatingWindowYield.reset();
    if (smartZOrderListener != nullptr)
        removeMouseListener (smartZOrderListener.get());
}

void TonquillAudioProcessorEditor::releaseSharedUiIfLast()
{
    // The last editor lets go of what every editor shares, while it is on the message thread:
    // a host may unload the plug-in off it, and the framework's shutdown there must find no
    // default look-and-feel of ours to reset and no timer running.
    if (--editorsHoldingSharedUi > 0)
        return;
    stopPointerTracking();
    releaseSafeFontLookAndFeel();
}

bool TonquillAudioProcessorEditor::isOwnDialogUp() const
{
    if (roll.isAnyModalOpen() || (noticeOverlay != nullptr && noticeOverlay->isVisible()))
        return true;
    for (const juce::Component* parent : { static_cast<const juce::Component*> (this), static_cast<const juce::Component*> (&roll) })
        for (auto* c : parent->getChildren())
            if (dialog::isShownInSlot (*c))
                return true;
    return false;
}

void TonquillAudioProcessorEditor::hideBuiltInSynthShell()
{
    if (isSynthContentFloating && isSynthContentFloating() && closeFloatingSynthContent)
        closeFloatingSynthContent();
    builtInSynthShown = false;
    if (builtInSynthShell != nullptr)
        builtInSynthShell->setVisible (false);
}

} // namespace tq
