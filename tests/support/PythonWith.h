#pragma once

// The python3 that can import a module (the system one first: a user's own interpreter may
// lack Debian's python3-mido or python3-pil), or an empty string.

#include <juce_core/juce_core.h>

namespace tq::test
{

inline juce::String findPythonWith (const juce::String& module)
{
    for (const auto* candidate : { "/usr/bin/python3", "python3" })
    {
        juce::ChildProcess p;
        if (p.start (juce::StringArray { candidate, "-c", "import " + module }) && p.waitForProcessToFinish (20000)
            && p.getExitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace tq::test
