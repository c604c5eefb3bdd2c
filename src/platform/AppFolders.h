#pragma once

// The one place every subsystem asks for the user's folders. The program was laid out around
// the Windows shell folders; here they map to the XDG locations that JUCE resolves:
//   application data -> $XDG_CONFIG_HOME when it is absolute, else ~/.config
//   documents        -> XDG_DOCUMENTS_DIR (default ~/Documents)
//   desktop          -> XDG_DESKTOP_DIR (default ~/Desktop)
//   music            -> XDG_MUSIC_DIR (default ~/Music)
//   temp             -> $TMPDIR or the system temp folder
// Tests redirect any of them with ScopedFolderOverride so that nothing touches the real
// user's folders.

#include <juce_core/juce_core.h>

namespace tq::platform
{

enum class UserFolder
{
    applicationData,
    documents,
    desktop,
    temp,
    music
};

// The user's folder of that kind; an empty File when the system names none.
juce::File getUserFolder (UserFolder kind);

// The documents folder; the home folder when the system names none.
juce::File getDocumentsOrHomeFolder();

// The program's own folder name inside the user's folders.
inline constexpr const char* applicationFolderName = "Tonquill";

// Application data folder plus "Tonquill" (not created here); empty when the base is unknown.
juce::File getApplicationDataFolder();

// Replaces one folder kind for the life of the object (tests only). Overrides nest.
class ScopedFolderOverride
{
public:
    ScopedFolderOverride (UserFolder kind, const juce::File& folder);
    ~ScopedFolderOverride();

    ScopedFolderOverride (const ScopedFolderOverride&) = delete;
    ScopedFolderOverride& operator= (const ScopedFolderOverride&) = delete;

private:
    UserFolder kind;
    juce::File previous;
    bool hadPrevious = false;
};

} // namespace tq::platform
