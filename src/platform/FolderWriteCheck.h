#pragma once

// Why a folder takes no new file, as the system says it: for a message after a write failed
// where the writer (the framework's) kept no reason of its own.

#include <juce_core/juce_core.h>

namespace tq::platform
{

// The errno a new file in `folder` meets: EROFS on a read-only file system, ENOSPC when no
// block is free, else what creating and writing a probe file gives (it is removed); 0 when
// that works. A folder that does not exist is looked at where it would be made: the nearest
// folder above it that exists.
int folderWriteError(const juce::File& folder);

// The reason for an errno of a write, in the user's words: "the disk is full" (ENOSPC, EDQUOT),
// "the disk is read-only" (EROFS), else the system's text; empty for 0.
juce::String writeErrorText(int error);

// Why a new file in `folder` could not be written: the folder's own reason (folderWriteError)
// when it gives one, else `writerReason` (what the writer met: a disk that filled during the
// write), else a plain "it could not be written".
juce::String whyFolderTakesNoFile(const juce::File& folder, const juce::String& writerReason);

// The path as a notice gives it: inside the home folder from "~/", else whole.
juce::String pathForNotice(const juce::File& file);

}  // namespace tq::platform
