#pragma once

// A private X server (and window manager) for a test's child processes, so that their windows
// and synthetic input neither see nor disturb the windows of tests running beside them.

#include <juce_core/juce_core.h>

#include <memory>

namespace tq::test
{

inline bool programExists (const char* name)
{
    return juce::File::createFileWithoutCheckingPath ("/usr/bin").getChildFile (name).existsAsFile();
}

class PrivateXServer
{
public:
    explicit PrivateXServer (bool withManager)
    {
        for (int attempt = 0; attempt < 8 && number < 0; ++attempt)
        {
            const int n = 300 + juce::Random::getSystemRandom().nextInt (600);
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                continue;
            server = std::make_unique<juce::ChildProcess>();
            if (! server->start (juce::StringArray { "Xvfb", ":" + juce::String (n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, 0))
            {
                juce::Thread::sleep (100);
                continue;
            }
            // A loaded machine can take seconds to bring a server up.
            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (n));
            for (int i = 0; i < 400 && ! socket.exists() && server->isRunning(); ++i)
                juce::Thread::sleep (50);
            // A second server started for a display another test took a moment earlier finds its
            // lock and ends: only a server still running half a second after its socket shows is
            // ours, not one beside us.
            for (int i = 0; i < 10 && socket.exists() && server->isRunning(); ++i)
                juce::Thread::sleep (50);
            if (socket.exists() && server->isRunning())
                number = n;
            else
                server->kill();
        }
        if (number >= 0 && withManager)
        {
            manager = std::make_unique<juce::ChildProcess>();
            if (! manager->start (juce::StringArray { "env", "DISPLAY=" + display(), "openbox", "--sm-disable" }, 0))
                number = -1;
        }
    }

    ~PrivateXServer()
    {
        for (auto* p : { manager.get(), server.get() })
            if (p != nullptr && p->isRunning())
            {
                p->kill();
                p->waitForProcessToFinish (2000);
            }
    }

    bool ok() const { return number >= 0; }
    juce::String display() const { return ":" + juce::String (number); }

private:
    int number = -1;
    std::unique_ptr<juce::ChildProcess> server, manager;
};

} // namespace tq::test
