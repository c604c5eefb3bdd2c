#pragma once

// Damaged and crafted inputs as they reach the readers (texts that crash, hang or fool a parser),
// and a way to run a reader on one in a child process, so that a crash or a hang fails one
// check instead of ending the test program.

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tq::test
{

struct HostileText
{
    const char* name;
    std::string bytes;
    bool readable = false;  // a tolerant reader may read it (the malformed bytes replaced)
};

// Texts that every JSON reader must refuse or read without a crash.
inline std::vector<HostileText> hostileJsonTexts()
{
    std::string random (64 * 1024, '\0');
    std::uint32_t state = 0x2545f491u;
    for (auto& c : random)
    {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char> (state >> 24);
    }
    return {
        { "100,000 open brackets", std::string (100000, '[') },
        { "63,990 open brackets", std::string (63990, '[') },
        { "brackets after a single-quoted quote", "{\"x\": ['\"', " + std::string (100000, '[') },
        // The reader takes the character after a minus as a digit, so no string starts there.
        { "brackets after a minus and a double quote", "[-\"1, " + std::string (100000, '[') },
        { "brackets after a minus and a single quote", "[-'1, " + std::string (100000, '[') },
        { "a C0 80 pair inside a long string", "{\"name\":\"\xc0\x80" + std::string (200000, 'A') + "\"}" },
        { "64 KB of random bytes", random },
    };
}

// Texts that every XML reader must refuse or read without a crash or a hang.
inline std::vector<HostileText> hostileXmlTexts (const std::string& rootTag)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<" + rootTag + ">";
    for (int i = 0; i < 100000; ++i)
        deep += "</" + rootTag + ">";
    return {
        { "100,000 nested elements", deep },
        { "a processing instruction before text", "<" + rootTag + "><?pi x?>text</" + rootTag + ">" },
        { "a C0 80 pair in an attribute", "<" + rootTag + " a=\"\xc0\x80" + std::string (200000, 'A') + "\"/>", true },
    };
}

inline bool writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

// Runs `body` in a forked child and describes how it ended: "finished" when it returned true,
// otherwise "failed", "crashed (signal N)" or "hung" (killed after `seconds`). The limit is far
// above the time any reader takes; it only ends a real hang. Only code that needs no window
// and no message thread may run in the child.
inline std::string runInChild (const std::function<bool()>& body, int seconds = 60)
{
    const pid_t child = ::fork();
    if (child < 0)
        return "not started";
    if (child == 0)
        ::_exit (body() ? 0 : 1);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    int status = 0;
    for (;;)
    {
        const pid_t done = ::waitpid (child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0)
            return "lost";
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return "hung";
        }
        juce::Thread::sleep (5);
    }
    if (WIFSIGNALED (status))
        return "crashed (signal " + std::to_string (WTERMSIG (status)) + ")";
    if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        return "finished";
    return "failed";
}

} // namespace tq::test
