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

// The settings file of a user who has seen the start-up help and the news once, at scale 1,
// with the extra values given; written in the file's own layout (a PropertiesFile wants a
// message loop).
inline void writeSeenUserSettings (const juce::File& home, std::initializer_list<std::pair<const char*, int>> extra = {})
{
    juce::XmlElement settings ("PROPERTIES");
    const auto add = [&settings] (const char* name, int value)
    {
        auto* e = settings.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        e->setAttribute ("val", value);
    };
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int>> {
             { "showQuickStartOnOpen", 0 }, { "showWhatsNewOnStartup", 0 }, { "pillCalloutDismissed", 1 },
             { "uiScale", 100 }, { "uiScaleChosen", 1 }, { "autosaveEnabled", 0 } })
        add (name, value);
    for (const auto& [name, value] : extra)
        add (name, value);
    ASSERT_TRUE (home.getChildFile (".Tonquill").createDirectory().wasOk());
    ASSERT_TRUE (settings.writeTo (home.getChildFile (".Tonquill/Tonquill.settings")));
}

// The environment of the program run as that user: its own home, runtime and temporary folders,
// the X display, and the sanitizer's leak check off (the program is ended by a signal).
inline std::map<std::string, std::string> userEnvironment (const juce::File& home, const juce::File& runtime,
                                                           const juce::File& temporary, const juce::String& display)
{
    const char* asan = std::getenv ("ASAN_OPTIONS");
    return { { "HOME", home.getFullPathName().toStdString() },
             { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
             { "TMPDIR", temporary.getFullPathName().toStdString() },
             { "DISPLAY", display.toStdString() },
             { "ASAN_OPTIONS", std::string (asan != nullptr ? asan : "") + ":detect_leaks=0" } };
}

} // namespace tq::test
