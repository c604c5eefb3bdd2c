#pragma once

// The standalone program's session as the editor reaches it: where the editor tells the program
// which file holds the work now and how the program has a second instance's work kept at its
// quit (what the start did is told through StartupNotices). The standalone program fills what the
// editor calls and the editor what the program calls; in the plug-in builds both stay empty.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace tq
{

struct StandaloneSession
{
    // Called by the editor after the sketch was written to or opened from a file: the file
    // that holds the work now, and the sketch's own file (the same one after a save or an open,
    // the file it is saved in or none after an autosave).
    static std::function<void (const juce::File& work, const juce::File& sketch)> workIsIn;

    // Set by the editor: keeps the work in a file now and returns that file (an empty one when
    // there is nothing to keep), or nothing when it could not be written.
    static std::function<std::optional<juce::File>()> keepWork;

    // Set by the standalone program: writes the processor's state into the program's state file
    // now, as a quit does (a second instance's copy is never written). False when it could not be
    // written. The editor calls it when the user has made a choice that lives in the state.
    static std::function<bool()> keepState;
};

} // namespace tq
