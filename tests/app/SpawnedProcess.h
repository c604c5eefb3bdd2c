/*
 * Lays the caller's variables over the inherited environment, spawns the program, and from then on
 * follows the child through its pid and a stored exit code. The child counts as running until
 * wait() has collected its exit status, even if it has already ended by itself. Signals, stack
 * dumps and the kill in the destructor all go by that state.
 */
#pragma once

// A program started by a test with its own environment and output file (and working folder,
// when one is given); killed at the end if still running.

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tq::test
{

class Process
{
public:
    Process (const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const juce::File& output,
             const juce::File& workingFolder = {})
    {
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            // Only the first '=' splits, so "A=b=c" gives the name A and the value "b=c".
            const auto eq = entry.find ('=');
            if (eq != std::string::npos)
                merged[entry.substr (0, eq)] = entry.substr (eq + 1);
        }
        for (const auto& [k, v] : env)
        {
            // An empty value removes the variable, an inherited one too, so the child can't be
            // given a variable that is set but empty.
            if (v.empty())
                merged.erase (k);
            else
                merged[k] = v;
        }

        std::vector<std::string> envStrings, argStrings { program };
        for (const auto& [k, v] : merged)
            envStrings.push_back (k + "=" + v);
        argStrings.insert (argStrings.end(), args.begin(), args.end());

        // These arrays point into the strings above, so neither string vector may change from here
        // until the spawn.
        std::vector<char*> argv, envp;
        for (auto& s : argStrings)
            argv.push_back (s.data());
        argv.push_back (nullptr);
        for (auto& s : envStrings)
            envp.push_back (s.data());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const auto out = output.getFullPathName().toStdString();
        // Descriptor 1 has to be opened before it is copied to 2; appending keeps what the file
        // already holds.
        posix_spawn_file_actions_addopen (&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        const auto folder = workingFolder.getFullPathName().toStdString();
        if (! folder.empty())
            posix_spawn_file_actions_addchdir_np (&actions, folder.c_str());
        // A failed spawn leaves pid unspecified, so it is set back to -1, on which started() and
        // running() rely.
        if (::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Process()
    {
        // SIGKILL can't be caught, so the blocking waitpid ends soon and leaves no zombie.
        if (running())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }
    bool running() const { return pid > 0 && exitCode == notExited; }

    // The exit code (128 + signal when killed), or notExited after the timeout.
    int wait (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (running())
        {
            int status = 0;
            // WNOHANG gives 0 while the child runs, which leads to the deadline check and the
            // sleep.
            const auto r = ::waitpid (pid, &status, WNOHANG);
            // Exit code 3 is stored as 3, death by SIGKILL (9) as 137. Storing it makes running()
            // false, so later calls return it at once.
            if (r == pid)
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            else if (juce::Time::getMillisecondCounter() > end)
                break;
            else
                juce::Thread::sleep (20);
        }
        return exitCode;
    }

    void signal (int sig) { if (running()) ::kill (pid, sig); }

    // Every thread's stack of the running program (through gdb), for a failure message when it
    // does not end as asked.
    std::string threadStacks() const
    {
        if (! running())
            return "(not running)";
        juce::ChildProcess gdb;
        if (! gdb.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-nx",
                                             "-ex", "thread apply all bt 40" }))
            return "(gdb did not start)";
        const auto text = gdb.readAllProcessOutput();
        return text.toStdString();
    }

    // Lies outside what wait() can store, as exit codes are 0 to 255.
    static constexpr int notExited = -1000;

private:
    pid_t pid = -1;
    int exitCode = notExited;
};

} // namespace tq::test
