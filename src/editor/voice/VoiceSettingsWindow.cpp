/*
 * A settings window that reports its close button through a callback and does not close itself.
 */
#include "editor/voice/VoiceSettingsWindow.h"

namespace tq
{

VoiceSettingsWindow::VoiceSettingsWindow (juce::Component& ownerToNotify, std::function<void()> onClose)
    : juce::DocumentWindow ("Voice / Input Settings", juce::Colour (0xff050508), juce::DocumentWindow::closeButton, false),
      owner (&ownerToNotify), close (std::move (onClose))
{
    setUsingNativeTitleBar (true);
}

VoiceSettingsWindow::~VoiceSettingsWindow()
{
    owner = nullptr;
    clearContentComponent();
}

void VoiceSettingsWindow::closeButtonPressed()
{
    // Posted so that fn can delete this window after the button's handler has returned; the lambda
    // uses its own copies, not members.
    juce::MessageManager::callAsync ([target = owner, fn = close]
    {
        if (target != nullptr && fn)
            fn();
    });
}

} // namespace tq
