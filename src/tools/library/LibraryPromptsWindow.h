#pragma once

// The library prompts shown for real: the framework's asynchronous file chooser (native where
// there is one), asynchronous message boxes, and the system file browser.

#include "tools/timing/LibraryPrompts.h"

namespace tq
{

class LibraryPromptsWindow : public LibraryPrompts
{
public:
    void chooseFile (const FileChooserRequest& request, std::function<void (const juce::File&)> done) override;
    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    void revealFolder (const juce::File& folder) override;
};

// The process's one instance; it lives for the whole run, so pending prompts may use it.
LibraryPrompts& getLibraryPromptsWindow();

} // namespace tq
