#pragma once

// The "Voice / Input Settings" window: a desktop window with only a close button that holds
// the voice panel. Closing posts the editor's removal of the window, so the window is never
// deleted inside its own callback.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class VoiceSettingsWindow : public juce::DocumentWindow
{
public:
    static constexpr int kMinWidth = 440, kMaxWidth = 1000, kMinHeight = 520, kMaxHeight = 1600;

    // close runs on a later message while `owner` still exists.
    VoiceSettingsWindow (juce::Component& owner, std::function<void()> close);
    ~VoiceSettingsWindow() override;

    void closeButtonPressed() override;

private:
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void()> close;
};

} // namespace tq
