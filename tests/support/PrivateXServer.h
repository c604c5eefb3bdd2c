#pragma once

// A private X server (and window manager) for a test's child processes, so that their windows
// and synthetic input neither see nor disturb the windows of tests running beside them.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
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
            const auto lock = lockFile (n);
            if (lock.exists())
            {
                if (isRunningProcess (lockOwner (n)))
                    continue;
                // Left by a server that was killed: its socket would look like ours before ours is up.
                lock.deleteFile();
                socketFile (n).deleteFile();
            }
            else if (socketFile (n).exists())
            {
                socketFile (n).deleteFile();  // a server makes its lock before its socket
            }
            server = std::make_unique<juce::ChildProcess>();
            if (! server->start (juce::StringArray { "Xvfb", ":" + juce::String (n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, 0))
            {
                juce::Thread::sleep (100);
                continue;
            }
            // A loaded machine can take seconds to bring a server up.
            const auto socket = socketFile (n);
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
        if (manager != nullptr && manager->isRunning())
        {
            manager->kill();
            manager->waitForProcessToFinish (2000);
        }
        if (server != nullptr && server->isRunning())
        {
            // Asked to end, the server removes its lock and socket; killed, it leaves them behind.
            const int pid = number >= 0 ? lockOwner (number) : -1;
            if (pid <= 0 || ::kill (pid, SIGTERM) != 0 || ! server->waitForProcessToFinish (3000))
            {
                server->kill();
                server->waitForProcessToFinish (2000);
            }
        }
    }

    bool ok() const { return number >= 0; }
    juce::String display() const { return ":" + juce::String (number); }

private:
    static juce::File lockFile (int n) { return juce::File ("/tmp/.X" + juce::String (n) + "-lock"); }
    static juce::File socketFile (int n) { return juce::File ("/tmp/.X11-unix/X" + juce::String (n)); }

    // The process id a server wrote into its lock file, or -1.
    static int lockOwner (int n)
    {
        const auto text = lockFile (n).loadFileAsString().trim();
        return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getIntValue() : -1;
    }

    static bool isRunningProcess (int pid) { return pid > 0 && (::kill (pid, 0) == 0 || errno == EPERM); }

    int number = -1;
    std::unique_ptr<juce::ChildProcess> server, manager;
};

} // namespace tq::test
