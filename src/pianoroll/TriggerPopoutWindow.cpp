// The popped-out MIDI trigger window: native title bar, close button only, not resizable, on
// top when the setting asks for it, never taking keyboard focus.

#include "pianoroll/TriggerPopoutWindow.h"

#include "app/AppSettings.h"

namespace tq
{

TriggerPopoutWindow::TriggerPopoutWindow (std::function<void()> onCloseButton)
    : juce::DocumentWindow ("MIDI Triggers - Tonquill", juce::Colour (0xff0a0e1au), juce::DocumentWindow::closeButton, false),
      onClose (std::move (onCloseButton))
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (AppSettings::getInstance().detachedSynthOnTop);
    addToDesktop (getDesktopWindowStyleFlags());
}

TriggerPopoutWindow::~TriggerPopoutWindow() { dropContent(); }

void TriggerPopoutWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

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
