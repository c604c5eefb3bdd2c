#pragma once

// Shared pieces of the hosting tests: the message loop, a private application-data folder
// per test, and settings whose scan paths hold the built test plug-ins.

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "hosting/PluginBreadcrumbs.h"
#include "platform/AppFolders.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace tq::test
{

inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until the condition holds or the time is up; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

// Runs the tests of this program that match the filter in a new process, with the given
// environment entries ("NAME=value") added or replaced; returns its wait status. A quiet child
// writes nothing to the error stream.
inline int runThisProgram (const juce::String& filter, const juce::StringArray& environment, bool quiet)
{
    std::map<std::string, std::string> entries;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        entries[entry.substr (0, entry.find ('='))] = entry;
    }
    for (const auto& e : environment)
        entries[e.upToFirstOccurrenceOf ("=", false, false).toStdString()] = e.toStdString();

    std::vector<std::string> strings;
    for (auto& [name, entry] : entries)
        strings.push_back (entry);
    std::vector<char*> envp;
    for (auto& entry : strings)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    std::string self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::string filterArgument = ("--gtest_filter=" + filter).toStdString();
    char* argv[] = { self.data(), filterArgument.data(), nullptr };

    const pid_t child = ::fork();
    if (child == 0)
    {
        if (quiet)
        {
            const int devNull = ::open ("/dev/null", O_WRONLY);
            if (devNull >= 0)
                ::dup2 (devNull, 2);
        }
        ::execve (argv[0], argv, envp.data());
        ::_exit (127);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}

// Tests whose code faults on purpose run in a child process of their own (the faulted code is
// abandoned halfway, with whatever it had allocated, so the leak check is off there).
inline constexpr const char* faultChildVariable = "TQ_HOSTING_FAULT_CHILD";

inline bool isFaultChild()
{
    return std::getenv (faultChildVariable) != nullptr;
}

// A fresh application-data folder for one test (nothing reaches the user's own folders) and
// settings of its own.
class ScopedHostingFolders
{
public:
    ScopedHostingFolders()
        : root (makeRoot()),
          appData (platform::UserFolder::applicationData, root.getChildFile ("config")),
          settings (root.getChildFile ("settings.json"), registry)
    {
    }

    ~ScopedHostingFolders() { root.deleteRecursively(); }

    juce::File getRoot() const { return root; }
    juce::File appFolder() const { return platform::getApplicationDataFolder(); }
    juce::String readLog() const { return getPluginBreadcrumbFile().loadFileAsString(); }

    static juce::File makeRoot()
    {
        const auto folder = makeUniqueTempFolder ("tq-hosting-test-");
        folder.getChildFile ("config").createDirectory();
        return folder;
    }

    juce::File root;
    platform::ScopedFolderOverride appData;
    ToolRegistry registry;
    AppSettings settings;
};

} // namespace tq::test
