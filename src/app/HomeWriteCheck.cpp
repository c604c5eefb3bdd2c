/*
 * Tries each folder through the platform check, collects the failing paths and their reasons, and
 * sends one combined text to both the startup notice and stderr.
 */
#include "app/HomeWriteCheck.h"

#include "app/StartupNotices.h"
#include "platform/FolderWriteCheck.h"

#include <cstdio>

namespace tq
{

bool tellWhenHomeTakesNoFiles (const juce::Array<juce::File>& folders)
{
    juce::StringArray unwritable, reasons;
    for (const auto& folder : folders)
    {
        // A path that has already failed is not tried or named twice.
        if (folder == juce::File() || unwritable.contains (platform::pathForNotice (folder)))
            continue;
        if (const int error = platform::folderWriteError (folder); error != 0)
        {
            unwritable.add (platform::pathForNotice (folder));
            // Folders that fail for the same reason share one mention of it, so the text reads "A
            // and B: reason".
            reasons.addIfNotAlreadyThere (platform::writeErrorText (error));
        }
    }
    if (unwritable.isEmpty())
        return false;
    const juce::String title ("Settings and the session cannot be saved");
    const auto text = unwritable.joinIntoString (" and ") + ": " + reasons.joinIntoString (", ")
                      + ". Save the sketch elsewhere with File > Save Sketch As before you quit";
    postStartupNotice (title, text);
    std::fprintf (stderr, "Tonquill: %s: %s\n", title.toRawUTF8(), text.toRawUTF8());
    std::fflush (stderr);
    return true;
}

} // namespace tq
