#pragma once

// What the window benchmarks share: the framework's GUI side with the settings read from a
// private folder, and a 20,000-note sketch.

#include "model/NoteData.h"
#include "platform/AppFolders.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <dlfcn.h>

namespace tq::bench
{

// The framework unloads the X library when its GUI side shuts down, and what the library keeps
// for the process then reads as leaked to the leak checker. Loaded once more here and never
// closed, the library stays (the tests' display check holds it the same way).
struct XLibraryHeld
{
    XLibraryHeld()
    {
        static void* const held = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        (void) held;
    }
};

// The settings the windows read at construction come from a private folder, not the user's.
struct GuiBenchEnvironment
{
    explicit GuiBenchEnvironment(const char* prefix) : folder(prefix) { folder.getFile().createDirectory(); }
    ~GuiBenchEnvironment() { folder.getFile().deleteRecursively(); }

    XLibraryHeld xLibrary;
    juce::TemporaryFile folder;
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, folder.getFile() };
    juce::ScopedJuceInitialiser_GUI gui;
};

// `count` notes a 16th apart on keys 36..95, with a short pitch curve each.
inline NoteList makeShortCurveNotes(int count = 20000)
{
    NoteList notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.id = i + 1;
        n.nn = 36 + i % 60;
        n.start = i * 0.25;
        n.len = 0.5;
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, std::sin(i * 0.1) } };
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back(n);
    }
    return notes;
}

}  // namespace tq::bench
