// The popped-out MIDI trigger window: native title bar, close button only, not resizable, on
// top when the setting asks for it, never taking keyboard focus.

#include "pianoroll/playback/TriggerPopoutWindow.h"

#include "app/AppSettings.h"

namespace tq
{

TriggerPopoutWindow::TriggerPopoutWindow (std::function<void()> onCloseButton)
    : FloatingPanelWindow ("MIDI Triggers - Tonquill", juce::DocumentWindow::closeButton,
                           AppSettings::getInstance().detachedSynthOnTop, std::move (onCloseButton))
{
    setResizable (false, false);
}

TriggerPopoutWindow::~TriggerPopoutWindow() { dropContent(); }

void TriggerPopoutWindow::showContent (juce::Component& content)
{
    setContentNonOwned (&content, true);
}

void TriggerPopoutWindow::dropContent()
{
    if (getContentComponent() != nullptr)
        clearContentComponent();
    setVisible (false);
}

} // namespace tq
