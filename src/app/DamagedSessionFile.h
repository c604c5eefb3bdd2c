#pragma once

// The standalone's session file (the window's properties file, which holds the last sketch) is
// checked before it is read: one that cannot be read (half-written, damaged) would be replaced
// at the next quit, so it is copied aside first as "<name>.bad" (then .bad2, ...) and the user is
// told once (StartupNotices).

#include <juce_core/juce_core.h>

namespace tq
{

// The copy made, or none when the file is missing, empty or readable.
juce::File keepDamagedSessionFileAside (const juce::File& sessionFile);

} // namespace tq
