#pragma once

// The file choosers of the file commands: titles, patterns and start folders in one place.
// The caller owns and launches the chooser; launching a new one replaces the previous.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

struct FileChooserSpec
{
    juce::String title;
    juce::File start;
    juce::String patterns;  // "*" when none were given
};

// "*" for an empty or blank pattern string, else the string itself.
juce::String chooserPatterns(const juce::String& patterns);

FileChooserSpec importMidiChooserSpec(const juce::File& start);
FileChooserSpec mergeMidiChooserSpec(const juce::File& start);

// A file chooser that shows the platform's own dialog where there is one; else the framework's
// dialog, in a window of its own drawn at the UI scale and kept inside the screen.
// Message thread.
class ScaledFileChooser
{
public:
    explicit ScaledFileChooser(const juce::String& title, const juce::File& start = {},
                               const juce::String& patterns = {}, bool useNativeDialog = true);
    ~ScaledFileChooser();

    // As juce::FileChooser::launchAsync; the callback may delete this chooser.
    void launchAsync(int flags, std::function<void(const juce::FileChooser&)> callback,
                     juce::FilePreviewComponent* preview = nullptr);

    juce::File getResult() const { return chooser->getResult(); }
    juce::Array<juce::File> getResults() const { return chooser->getResults(); }

    // The window that holds the framework's dialog while it is shown; none otherwise.
    juce::Component* getWindow() const noexcept;

private:
    class Window;
    std::unique_ptr<Window> window;  // before the chooser: its dialog lives in the window
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE(ScaledFileChooser)
};

std::unique_ptr<ScaledFileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns);
std::unique_ptr<ScaledFileChooser> makeImportMidiChooser(const juce::File& start);
std::unique_ptr<ScaledFileChooser> makeMergeMidiChooser(const juce::File& start);

}  // namespace tq
