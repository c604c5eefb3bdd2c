#pragma once

// The editor shown on the desktop at the default window size, with its voice window opened as a
// user opens it (a right click on the mic button).

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/header/HeaderTestSupport.h"
#include "support/SettleUntil.h"

namespace tq::test
{

// The voice window once it shows, or null when the editor or the window did not show.
inline juce::DocumentWindow* showVoiceWindow (TonquillAudioProcessorEditor& e)
{
    e.setSize (1400, 850);
    e.addToDesktop (0);
    e.setVisible (true);
    if (! settleUntil ([&] { return e.isShowing(); }))
        return nullptr;
    e.micButton.mouseUp (mouseAtCentre (e.micButton, kRight));
    auto* window = e.voiceSettingsWindow.get();
    if (window == nullptr || ! settleUntil ([&] { return window->isShowing(); }))
        return nullptr;
    return window;
}

} // namespace tq::test
