#pragma once

// Moving a file to the desktop's trash, as the freedesktop.org trash layout has it: the file goes
// to "$XDG_DATA_HOME/Trash/files" (~/.local/share without that variable) and a
// "info/<name>.trashinfo" beside it records the original path and the time, so the file
// manager can put it back.

#include <juce_core/juce_core.h>

namespace tq::platform
{

// The home trash folder (holding "files" and "info"); not created here.
juce::File getHomeTrashFolder();

// Moves a regular file into the home trash; false with a reason when it cannot. A name that is
// taken in the trash gets " 2", " 3" ... before its extension. A file on another file system is
// copied and then removed.
bool moveFileToTrash (const juce::File& file, juce::String& error);

} // namespace tq::platform
