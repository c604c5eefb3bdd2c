#pragma once

// What the user must be told about the start itself, found before a window shows (a settings
// or session file that could not be read and was kept aside): the editor shows each once.

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

struct StartupNotice
{
    juce::String title, text;
};

// Thread-safe.
void postStartupNotice (const juce::String& title, const juce::String& text);
// The notices posted so far, in order; they are not given out again.
std::vector<StartupNotice> takeStartupNotices();

} // namespace tq
