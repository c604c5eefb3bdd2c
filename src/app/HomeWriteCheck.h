#pragma once

// The standalone's start checks that the folders it keeps things in take files: the session
// file's folder (the last sketch) and the application folder (settings, autosaves, session
// records). A read-only or full home is said once at the start (StartupNotices), not first at
// the quit that cannot save.

#include <juce_core/juce_core.h>

namespace tq
{

// Posts one notice naming the folders (empty ones are skipped) that take no new file and why;
// true when it did.
bool tellWhenHomeTakesNoFiles (const juce::Array<juce::File>& folders);

} // namespace tq
