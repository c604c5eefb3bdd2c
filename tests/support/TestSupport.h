#pragma once

// Helpers of the tests: a private temporary folder, a log catcher and the test data folder.

#include "support/ScratchTempFile.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tq::test
{

// A fresh folder under the system temp folder, deleted with its content at the end.
class TempFolder
{
public:
    explicit TempFolder (const juce::String& prefix = "tq-test-")
        : folder (makeUniqueTempFolder (prefix))
    {
    }
    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

// Collects log lines while it exists.
class LogCatcher : public juce::Logger
{
public:
    LogCatcher() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCatcher() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;

private:
    juce::Logger* previous;
};

inline juce::File testDataFile (const juce::String& relative)
{
    const char* base = std::getenv ("TQ_TEST_DATA");
    return juce::File (juce::String (base != nullptr ? base : "")).getChildFile (relative);
}

} // namespace tq::test
