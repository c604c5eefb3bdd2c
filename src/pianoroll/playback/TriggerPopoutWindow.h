#pragma once

// The window that holds the MIDI trigger dialog while it is popped out of the roll. It shows
// the dialog without owning it; its close button asks for the dialog to be docked again. One of
// the floating window family (src/editor/hosted/FloatWindows.h).

#include "hosting/FloatWindows.h"

#include <functional>

namespace tq
{

class TriggerPopoutWindow : public FloatingPanelWindow
{
public:
    explicit TriggerPopoutWindow (std::function<void()> onCloseButton);
    ~TriggerPopoutWindow() override;

    // Shows the component without owning it, resized to fit it.
    void showContent (juce::Component& content);
    // Lets go of the content and hides.
    void dropContent();
};

} // namespace tq
