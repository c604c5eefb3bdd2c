#pragma once

// The list of tunings every chooser offers: 23 built-in tunings in a fixed order, then the
// user's own tunings, small JSON files (".tqtune") in the "tunings" folder of the program's
// application data folder. A tuning is chosen by its index in that combined list.
// Message thread only; all file work is synchronous.

#include "tuning/Tuning.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tq
{

// What writeTuningFile did.
struct TuningFileWrite
{
    bool written = false;
    juce::File file;     // the file written, or the one that could not be
    juce::String error;  // why nothing was written
};

class TuningLibrary
{
public:
    static constexpr int numPresets = 23;
    static constexpr const char* fileExtension = ".tqtune";

    static std::vector<Tuning> buildPresets();
    // The user tunings folder, created (with its parents) on every call; an empty File when
    // the system names no application data folder.
    static juce::File getTuningsFolder();
    // Writes the tuning as a user file. A file holding a tuning of the same name is replaced;
    // one holding a tuning of another name is kept and "<name> (2).tqtune" (the next free
    // number) is written instead.
    static TuningFileWrite writeTuningFile (const Tuning& tuning);
    // One tuning for each readable file of the folder, in the order the folder lists them.
    static std::vector<Tuning> loadUserTunings();
    // Built-ins followed by the user tunings.
    static std::vector<Tuning> buildCombinedList();
    // Deletes the file a user tuning was read from; refuses built-ins and tunings without a
    // file inside the tunings folder.
    static juce::Result deleteUserTuning (const Tuning& tuning);

    // ---- Parts of the above, for callers and tests ----
    // The file name (without extension) for a tuning's name.
    static juce::String fileNameForName (const juce::String& name);
    // The single-line JSON text of a tuning file.
    static juce::String toFileText (const Tuning& tuning);
    // The tuning a file's text holds; nothing when the text is not JSON.
    static std::optional<Tuning> fromFileText (const juce::String& text);
};

}  // namespace tq
