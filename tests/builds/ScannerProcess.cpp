/*
 * Starts a program with posix_spawn, feeds it prepared input and hands back what it printed,
 * within a time limit. Input and output go through files in a fresh temporary folder, so a child
 * that prints a lot cannot block on a full pipe while the parent only polls. The child's
 * environment is the parent's with the sanitizer entries replaced, and the libraries to preload
 * are read from the parent's own memory map.
 */
#include "ScannerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace tq::test
{

namespace
{

// The sanitizer runtimes loaded into this process, the main one first.
juce::String sanitizerPreload()
{
    juce::StringArray libs;
    std::ifstream maps ("/proc/self/maps"); // reports no size, so read it as a stream
    for (std::string text; std::getline (maps, text);)
    {
        // The path is the text from the first slash on; a mapping with no file behind it gives an
        // empty name and matches nothing below.
        const auto path = juce::String (text).fromFirstOccurrenceOf ("/", true, false).trim();
        const auto name = juce::File (path).getFileName();
        if (name.startsWith ("libasan.so") || name.startsWith ("libtsan.so"))
            libs.insert (0, path);
        else if (name.startsWith ("libubsan.so"))
            libs.add (path);
    }
    // The loader maps a library in several segments, each with its own line, so the same path
    // turns up repeatedly.
    libs.removeDuplicates (false);
    return libs.joinIntoString (" ");
}

} // namespace

juce::String runScannerProcess (const ScannerRun& run)
{
    const auto dir = juce::File::createTempFile ("tq-scan");
    dir.createDirectory();
    const auto in = dir.getChildFile ("in.txt");
    const auto out = dir.getChildFile ("out.txt");
    in.replaceWithText (run.standardInput);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, in.getFullPathName().toRawUTF8(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    // The inherited entries of these two names are dropped, so those added below do not end up as
    // second ones.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "LD_PRELOAD=", 11) != 0 && std::strncmp (*e, "ASAN_OPTIONS=", 13) != 0)
            env.emplace_back (*e);
    if (const auto preload = sanitizerPreload(); preload.isNotEmpty())
        env.push_back ("LD_PRELOAD=" + preload.toStdString());
    env.emplace_back ("ASAN_OPTIONS=detect_leaks=0");
    for (const auto& e : run.environment)
        env.push_back (e);
    // These pointers lead into the strings of env, so env has to be complete by now: a later
    // push_back could move them.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string path = run.program.getFullPathName().toStdString();
    std::vector<std::string> args { path };
    args.insert (args.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
    {
        dir.deleteRecursively();
        return {};
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (run.seconds);
    // With WNOHANG the result is 0 while the child runs; its pid, or -1 on an error, ends the
    // loop.
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            // Reaps the killed child, which leaves no zombie and means its output has ended before
            // the file is read.
            waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    const auto text = out.loadFileAsString();
    dir.deleteRecursively();
    return text;
}

} // namespace tq::test
