#pragma once

// Helpers of the tests that drive the real standalone program as a user: waiting on the
// running program, and the settings of a user who has seen the start-up help and the news.

#include "SpawnedProcess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace tq::test
{

// Polls until the condition holds, the program ends or the time is up; true when it held.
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

// The user's configuration folder in the home (the environment below names it), where the
// program keeps its settings file.
inline juce::File userConfigFolder (const juce::File& home) { return home.getChildFile (".config"); }

// The settings of a user who has seen the start-up help and the news once, at scale 1, with
// autosave off and the extra values given, written where the program reads them (its settings
// file in the configuration folder; the window's own file in the home holds no such keys).
inline void writeSeenUserSettings (const juce::File& home, std::initializer_list<std::pair<const char*, int>> extra = {})
{
    juce::DynamicObject::Ptr settings (new juce::DynamicObject());
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int>> {
             { "showQuickStartOnOpen", 0 }, { "showWhatsNewOnStartup", 0 }, { "pillCalloutDismissed", 1 },
             { "uiScale", 100 }, { "uiScaleChosen", 1 }, { "autosaveEnabled", 0 } })
        settings->setProperty (name, value);
    for (const auto& [name, value] : extra)
        settings->setProperty (name, value);
    const auto folder = userConfigFolder (home).getChildFile ("Tonquill");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("settings.json").replaceWithText (juce::JSON::toString (juce::var (settings.get()))));
}

// The environment of the program run as that user: its own home, configuration, runtime and
// temporary folders, the X display, and the sanitizer's leak check off (the program is ended by
// a signal).
inline std::map<std::string, std::string> userEnvironment (const juce::File& home, const juce::File& runtime,
                                                           const juce::File& temporary, const juce::String& display)
{
    const char* asan = std::getenv ("ASAN_OPTIONS");
    return { { "HOME", home.getFullPathName().toStdString() },
             { "XDG_CONFIG_HOME", userConfigFolder (home).getFullPathName().toStdString() },
             { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
             { "TMPDIR", temporary.getFullPathName().toStdString() },
             { "DISPLAY", display.toStdString() },
             { "ASAN_OPTIONS", std::string (asan != nullptr ? asan : "") + ":detect_leaks=0" } };
}

} // namespace tq::test
