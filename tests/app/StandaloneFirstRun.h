#pragma once

// What tests of the real standalone program share: a fixture that needs the program, a display,
// Xvfb and openbox, polling while the program runs, and the settings of a user who has seen the
// start-up help and the news once.

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>

#include <functional>
#include <initializer_list>
#include <utility>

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

// Polls until the condition holds or the time is up; true when it held.
inline bool waitFor (const std::function<bool()>& condition, juce::uint32 timeoutMs, Process& program)
{
    const auto end = juce::Time::getMillisecondCounter() + timeoutMs;
    while (! condition())
    {
        program.wait (0);
        if (! program.running() || juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::Thread::sleep (100);
    }
    return true;
}

// The settings file of a user who has seen the start-up help and the news once, at scale 1,
// without autosave; nothing of the sketch is seeded. Written in the settings file's own layout
// (a PropertiesFile wants a message loop). False when it could not be written.
inline bool writeSeenOnceSettings (const juce::File& home)
{
    juce::XmlElement settings ("PROPERTIES");
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int>> {
             { "showQuickStartOnOpen", 0 }, { "showWhatsNewOnStartup", 0 }, { "pillCalloutDismissed", 1 },
             { "uiScale", 100 }, { "uiScaleChosen", 1 }, { "autosaveEnabled", 0 } })
    {
        auto* e = settings.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        e->setAttribute ("val", value);
    }
    return home.getChildFile (".Tonquill").createDirectory().wasOk()
           && settings.writeTo (home.getChildFile (".Tonquill/Tonquill.settings"));
}

} // namespace tq::test
