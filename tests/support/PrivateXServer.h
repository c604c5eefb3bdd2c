#pragma once

// A private X server (and window manager) for a test's child processes, so that their windows
// and synthetic input neither see nor disturb the windows of tests running beside them.
//
// A display number is ours only when the lock file of that number names our own server: two
// tests that pick the same free number at once both start a server, and the one that loses the
// lock can take long to end on a loaded machine (its socket and the winner's look alike).

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tq::test
{

inline bool programExists (const char* name)
{
    return juce::File::createFileWithoutCheckingPath ("/usr/bin").getChildFile (name).existsAsFile();
}

class PrivateXServer
{
public:
    // screen: the X screen's width x height x depth, as Xvfb takes it.
    explicit PrivateXServer (bool withManager, std::string screen = "1280x1024x24") : screenSize (std::move (screen))
    {
        // A loaded machine can take many seconds to bring a server up: tries go on until one
        // holds its display or the time is up, never after a fixed count of quick failures.
        const auto end = juce::Time::getMillisecondCounter() + startTimeoutMs;
        for (int attempt = 0; number < 0 && juce::Time::getMillisecondCounter() < end; ++attempt)
        {
            if (attempt > 0)
                juce::Thread::sleep (juce::jmin (50 * attempt, 500));
            const int n = 300 + juce::Random::getSystemRandom().nextInt (600);
            if (const int owner = lockOwner (n); lockFile (n).exists() && (owner < 0 || isRunningProcess (owner)))
                continue;  // taken, or a lock being written
            if (tryDisplay (n, end))
                number = n;
        }
        if (number < 0)
        {
            if (why.isEmpty())
                why = "no free display in " + juce::String (startTimeoutMs / 1000) + " s";
            return;
        }
        if (withManager)
        {
            manager = std::make_unique<juce::ChildProcess>();
            if (! manager->start (juce::StringArray { "env", "DISPLAY=" + display(), "openbox", "--sm-disable" }, 0))
            {
                why = "openbox did not start";
                number = -1;
            }
        }
    }

    ~PrivateXServer()
    {
        if (manager != nullptr && manager->isRunning())
        {
            manager->kill();
            manager->waitForProcessToFinish (2000);
        }
        // Asked to end, the server removes its lock and socket.
        stop (serverPid);
        log.deleteFile();
    }

    bool ok() const { return number >= 0; }
    juce::String display() const { return ":" + juce::String (number); }

    // Why the server is not there (the last try's end, with the server's own last words); empty
    // when it is.
    juce::String failure() const { return ok() ? juce::String() : why; }

private:
    static constexpr juce::uint32 startTimeoutMs = 180000;

    std::string screenSize;

    static juce::File lockFile (int n) { return juce::File ("/tmp/.X" + juce::String (n) + "-lock"); }
    static juce::File socketFile (int n) { return juce::File ("/tmp/.X11-unix/X" + juce::String (n)); }

    // Whether the server takes connections on its socket yet: the socket's file is there a
    // moment before, and a client opening the display then fails.
    static bool accepting (int n)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile (n).getFullPathName().toStdString();
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        const bool taken = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return taken;
    }

    // The process id a server wrote into its lock file, or -1.
    static int lockOwner (int n)
    {
        const auto text = lockFile (n).loadFileAsString().trim();
        return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getIntValue() : -1;
    }

    static bool isRunningProcess (int pid) { return pid > 0 && (::kill (pid, 0) == 0 || errno == EPERM); }

    // Starts a server for display n; true once its lock names it and its socket is there. A
    // server that finds the display taken ends by itself; it clears a lock and socket that a
    // killed server left behind on its own.
    bool tryDisplay (int n, juce::uint32 end)
    {
        const pid_t pid = spawn (n);
        if (pid <= 0)
        {
            why = "Xvfb could not be started (" + juce::String (std::strerror (errno)) + ")";
            return false;
        }
        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                why = "Xvfb for :" + juce::String (n) + " ended (" + describe (status) + "): " + lastWords();
                return false;
            }
            if (lockOwner (n) == pid && socketFile (n).exists() && accepting (n))
            {
                serverPid = pid;
                return true;
            }
            juce::Thread::sleep (50);
        }
        why = "Xvfb for :" + juce::String (n) + " was not up in time: " + lastWords();
        stop (pid);
        return false;
    }

    pid_t spawn (int n)
    {
        std::vector<std::string> args { "Xvfb", ":" + std::to_string (n), "-screen", "0", screenSize, "-nolisten", "tcp" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        log = juce::File::createTempFile (".xvfb.log");
        const auto logPath = log.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        pid_t pid = -1;
        const int failed = ::posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (failed != 0)
        {
            errno = failed;
            return -1;
        }
        return pid;
    }

    // Ends our own server: asked first, killed when it does not go.
    static void stop (pid_t pid)
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        for (int i = 0; i < 60; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            juce::Thread::sleep (50);
        }
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    static juce::String describe (int status)
    {
        if (WIFEXITED (status))
            return "exit " + juce::String (WEXITSTATUS (status));
        if (WIFSIGNALED (status))
            return "signal " + juce::String (WTERMSIG (status));
        return "status " + juce::String (status);
    }

    juce::String lastWords() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeEmptyStrings();
        lines.removeRange (0, lines.size() - 4);
        return lines.joinIntoString (" | ");
    }

    int number = -1;
    pid_t serverPid = -1;
    juce::File log;
    juce::String why;
    std::unique_ptr<juce::ChildProcess> manager;
};

} // namespace tq::test
