// The editor's window helpers: the shared look-and-feel, the z-order listener and the
// built-in instrument shell's hiding.

#include "editor/core/SafeFontLookAndFeel.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

namespace tq
{

void TonquillAudioProcessorEditor::installWindowHelpers()
{
    getSafeFontLookAndFeel();
    smartZOrderListener = std::make_unique<SmartZOrderListener> (*this);
    addMouseListener (smartZOrderListener.get(), true);
}

void TonquillAudioProcessorEditor::removeWindowHelpers()
{
    if (smartZOrderListener != nullptr)
        removeMouseListener (smartZOrderListener.get());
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
