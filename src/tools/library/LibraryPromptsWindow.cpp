/*
 * Shows the library's file, question and warning prompts through JUCE without blocking. Each call
 * returns at once, and the answer arrives later through the callback, so whatever a callback
 * captures must still be valid then. One shared instance is handed out as the LibraryPrompts
 * interface.
 */
#include "tools/library/LibraryPromptsWindow.h"
#include "app/FileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

void LibraryPromptsWindow::chooseFile (const FileChooserRequest& request, std::function<void (const juce::File&)> done)
{
    auto chooser = std::make_shared<tq::ScaledFileChooser> (request.title, request.startFolder, request.pattern, true);
    const int flags = request.save
                          ? juce::FileBrowserComponent::saveMode  // the flows ask about replacing
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The chooser stays alive until its completion has run.
    chooser->launchAsync (flags, [chooser, done = std::move (done)] (const juce::FileChooser& fc)
                          {
                              // A cancelled chooser yields an empty File, so the callback also
                              // runs on cancel and has to test for it.
                              if (done)
                                  done (fc.getResult());
                          });
}

void LibraryPromptsWindow::askOkCancel (const juce::String& title, const juce::String& message,
                                        std::function<void (bool)> done)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("OK")
                       .withButton ("Cancel");
    juce::AlertWindow::showAsync (options, [done = std::move (done)] (int result)
                                  {
                                      // Only result 1, the OK button, counts as consent; any other
                                      // result reports false.
                                      if (done)
                                          done (result == 1);
                                  });
}

void LibraryPromptsWindow::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

void LibraryPromptsWindow::revealFolder (const juce::File& folder)
{
    // An empty File means there is no folder to show. Otherwise the folder is created first, since
    // it may not exist before the first save.
    if (folder == juce::File())
        return;
    (void) folder.createDirectory();
    folder.revealToUser();
}

LibraryPrompts& getLibraryPromptsWindow()
{
    // Built on the first call and never destroyed before the program ends its static objects.
    static LibraryPromptsWindow prompts;
    return prompts;
}

} // namespace tq
