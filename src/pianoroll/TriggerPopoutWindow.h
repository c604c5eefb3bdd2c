#pragma once

// The window that holds the MIDI trigger dialog while it is popped out of the roll. It shows
// the dialog without owning it; its close button asks for the dialog to be docked again.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class TriggerPopoutWindow : public juce::DocumentWindow
{
public:
    explicit TriggerPopoutWindow (std::function<void()> onCloseButton);
    ~TriggerPopoutWindow() override;

    void closeButtonPressed() override;

    // Shows the component without owning it, resized to fit it.
    void showContent (juce::Component& content);
    // Lets go of the content and hides.
    void dropContent();

private:
    std::function<void()> onClose;
};

} // namespace tq
