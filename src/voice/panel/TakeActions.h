#pragma once

// The take row's "Trash": moves the last take (or the selected scan layer's source file) into
// the desktop's trash, where it stays recoverable. Message thread only.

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

    // The move itself; by default the home trash (tests may replace it).
    std::function<bool (const juce::File&, juce::String& error)> moveToTrash;

private:
    VoiceSettingsComponent& panel;
    VoicePanelHost& host;
};

} // namespace tq
