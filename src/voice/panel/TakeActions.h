#pragma once

// The file transport's play and monitor buttons, and the take row's "Trash", which moves the
// last take (or the selected scan layer's source file) into the desktop's trash, where it stays
// recoverable. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class VoicePanelHost;
class VoiceSettingsComponent;

class TakeActions
{
public:
    TakeActions (VoiceSettingsComponent& panel, VoicePanelHost& host);

    void moveTakeToTrash();
    // Play / pause of the file source (a pause releases the preview note), and its monitor switch.
    void toggleFilePlayback();
    void toggleSourceMonitor();

    // The move itself; by default the home trash (tests may replace it).
    std::function<bool (const juce::File&, juce::String& error)> moveToTrash;

private:
    VoiceSettingsComponent& panel;
    VoicePanelHost& host;
};

} // namespace tq
