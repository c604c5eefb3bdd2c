#pragma once

// The standalone program's self-check: a short series of checks on a processor, a plain-text
// report ("PASS "/"FAIL " + name + " - " + detail, then "SELFTEST PASS" or "SELFTEST FAIL")
// written to a file with "\r\n" line ends and printed on standard output, and the exit code.

#include "app/SelfTestArgs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq
{

struct SelfTestReport
{
    bool allPassed = true;
    juce::StringArray lines;

    void addLine(const juce::String& name, bool passed, const juce::String& detail);
    // The lines joined with "\n".
    juce::String joined() const { return lines.joinIntoString("\n"); }
};

// "tonquill-selftest.txt" in the user's own folder of the temporary folder ("tonquill-<uid>",
// platform/PrivateFolder.h; empty when there is none), or the path of the last
// "--selftest-out=" parameter with surrounding quotes removed.
juce::File selfTestReportFile(const juce::StringArray& args);

// Runs the checks ("version", "state save / load") on the processor and adds the final line.
SelfTestReport runSelfTestChecks(juce::AudioProcessor& processor);

// Replaces the file's content with the report; false when it cannot be written.
bool writeSelfTestReport(const SelfTestReport& report, const juce::File& file);

// Writes the report file, prints the report and ends the process with 0 or 1.
[[noreturn]] void finishSelfTest(const SelfTestReport& report, const juce::StringArray& args);

}  // namespace tq
