#pragma once

// Runs a third-party host's plug-in scanner as a child process, the way it runs in a host:
// with the sanitizer runtimes of this test preloaded (a sanitized plug-in needs them, the
// scanner is not built with them), a time limit and its standard output collected.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tq::test
{

struct ScannerRun
{
    juce::File program;
    std::vector<std::string> arguments;  // after the program name
    juce::String standardInput;          // written to the child's stdin
    std::vector<std::string> environment;  // extra NAME=value entries
    int seconds = 60;
};

// The child's standard output; empty when it could not be started.
juce::String runScannerProcess (const ScannerRun& run);

} // namespace tq::test
