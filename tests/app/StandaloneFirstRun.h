#pragma once

// What tests of the real standalone program share beside StandaloneUser.h: a fixture that needs
// the program, a display, Xvfb and openbox, the seen-once settings as a yes or no, and the
// private X server with XTest input that the program runs on.
//
// Included last: the X headers define macros (KeyPress, None) that clash with names in others.

#include "SpawnedProcess.h"
#include "StandaloneUser.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

#include <iostream>
#include <string>

#include "support/XTestInput.h"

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
    return userConfigFolder (home).getChildFile ("Tonquill/settings.json").existsAsFile();
}

// A private X server with openbox, a connection to it with XTest input, and the user's home and
// runtime folders (private to the user, as a login makes it) in the test's folder.
class PrivateDesk
{
public:
    explicit PrivateDesk (const TempFolder& dir) : home (dir.child ("home")), runtime (dir.child ("run"))
    {
        runtime.createDirectory();
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    }

    // What is missing, empty when the desk is ready.
    std::string fault() const
    {
        if (! server.ok())
            return "could not start a private X server";
        if (! x.ok())
            return "could not open the private X server's display";
        if (! input.ok())
            return "needs the XTest extension (libXtst)";
        return {};
    }

    const juce::File home, runtime;
    PrivateXServer server { true };
    XTestDisplay x { server.display().toRawUTF8() };
    XTestInput input { x };
};

} // namespace tq::test
