#pragma once

// What tests of the real standalone program share: polling while the program runs, and the
// settings of a user who has seen the start-up help and the news once.

#include "SpawnedProcess.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace tq::test
{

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
