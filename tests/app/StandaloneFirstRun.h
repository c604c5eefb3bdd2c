#pragma once

// The settings of a user who has seen the start-up help and the news once, for tests that
// want a yes or no (StandaloneUser.h holds the rest).

#include "StandaloneUser.h"

namespace tq::test
{

// As writeSeenUserSettings; false when the file could not be written.
inline bool writeSeenOnceSettings (const juce::File& home)
{
    writeSeenUserSettings (home);
    return home.getChildFile (".Tonquill/Tonquill.settings").existsAsFile();
}

} // namespace tq::test
