#pragma once

// A stand-in "xdg-open" put first on PATH while it exists: it writes its arguments, one per
// line, to a file in its own folder and does nothing else.

#include "support/TestSupport.h"

#include <cstdlib>

namespace tq::test
{

class FakeXdgOpen
{
public:
    FakeXdgOpen() : savedPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        const auto script = folder.child ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record().getFullPathName()
                                + ".part\"\nmv \"" + record().getFullPathName() + ".part\" \"" + record().getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (folder.get().getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    }
    ~FakeXdgOpen() { setenv ("PATH", savedPath.toRawUTF8(), 1); }

    // The arguments of the last run, waiting up to five seconds for it; empty when none came.
    juce::StringArray waitForArguments() const
    {
        for (int i = 0; i < 500 && ! record().existsAsFile(); ++i)
            juce::Thread::sleep (10);
        juce::StringArray lines;
        if (record().existsAsFile())
            lines.addLines (record().loadFileAsString().trimEnd());
        return lines;
    }
    bool ran() const { return record().existsAsFile(); }
    void forget() const { record().deleteFile(); }

private:
    juce::File record() const { return folder.child ("arguments.txt"); }

    TempFolder folder { "tq-fake-xdg-" };
    juce::String savedPath;
};

} // namespace tq::test
