#pragma once

// What tests of the real standalone program share beside StandaloneUser.h: a fixture that needs
// the program, a display, Xvfb and openbox, and the seen-once settings as a yes or no.

#include "SpawnedProcess.h"
#include "StandaloneUser.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>

namespace tq::test
{

// Skips without the program, a display, Xvfb or openbox; prints the program's output after a
// failure. The program writes it to dir/program.out.
class StandaloneUnderManagerTest : public ::testing::Test
{
protected:
    explicit StandaloneUnderManagerTest (const char* folderPrefix) : dir (folderPrefix) {}

    void SetUp() override
    {
#ifndef TQ_STANDALONE_TONQUILL_PROGRAM
        GTEST_SKIP() << "the standalone program is not built";
#endif
        TQ_SKIP_WITHOUT_DISPLAY();
        if (! programExists ("Xvfb") || ! programExists ("openbox"))
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup.sh installs both)";
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "---- program output\n" << dir.child ("program.out").loadFileAsString() << "\n";
    }

    TempFolder dir;
};

// As writeSeenUserSettings (StandaloneUser.h); false when the file could not be written.
inline bool writeSeenOnceSettings (const juce::File& home)
{
    writeSeenUserSettings (home);
    return home.getChildFile (".Tonquill/Tonquill.settings").existsAsFile();
}

} // namespace tq::test
