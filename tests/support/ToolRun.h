#pragma once

// Running a command-line tool from a test (sox, lame, aubio, espeak-ng).

#include <juce_core/juce_core.h>

namespace tq::test
{

// Runs a program; its standard output, or an empty string when it failed.
inline juce::String runTool (const juce::StringArray& args, bool* ok = nullptr)
{
    juce::ChildProcess p;
    bool good = p.start (args, juce::ChildProcess::wantStdOut);
    const juce::String out = good ? p.readAllProcessOutput() : juce::String();
    good = good && p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
    if (ok != nullptr)
        *ok = good;
    return good ? out : juce::String();
}

} // namespace tq::test
