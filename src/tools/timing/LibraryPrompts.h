#pragma once

// The chooser, question, warning and folder reveal that the library save and load flows ask
// for. Implemented by LibraryPromptsWindow (tools/library) with the framework's asynchronous
// file chooser and message boxes; tests pass a fake and call the completions themselves.

#include <juce_core/juce_core.h>

#include <functional>

namespace tq
{

struct FileChooserRequest
{
    juce::String title;
    juce::File startFolder;
    juce::String pattern;  // "*.tqlfop"
    bool save = false;     // save (the flow asks about replacing); else open one existing file
};

class LibraryPrompts
{
public:
    virtual ~LibraryPrompts() = default;

    // Asynchronous; `done` runs later with the chosen file, or File() when cancelled.
    virtual void chooseFile (const FileChooserRequest& request, std::function<void (const juce::File&)> done) = 0;
    // Asynchronous question with OK and Cancel; `done` gets true for OK.
    virtual void askOkCancel (const juce::String& title, const juce::String& message,
                              std::function<void (bool)> done) = 0;
    // Asynchronous warning with one OK button.
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
    // Shows the folder in the system's file browser.
    virtual void revealFolder (const juce::File& folder) = 0;
};

} // namespace tq
