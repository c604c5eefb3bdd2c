#pragma once

// Running the independent writers (python3 with mido or Pillow, csvmidi) that make the
// files these tests read.

#include "support/PythonWith.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tq::test
{

// The folder of test data files.
inline juce::File testDataFile(const juce::String& relative)
{
    const char* dir = std::getenv("TQ_TEST_DATA");
    return dir == nullptr ? juce::File() : juce::File(dir).getChildFile(relative);
}

// Runs a command; true when it ended with exit code 0. Output goes to `output`.
inline bool runCommand(const juce::StringArray& args, juce::String* output = nullptr)
{
    juce::ChildProcess p;
    if (!p.start(args))
        return false;
    const auto text = p.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return p.waitForProcessToFinish(60000) && p.getExitCode() == 0;
}

}  // namespace tq::test
