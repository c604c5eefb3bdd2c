/*
 * startTool launches the program with its standard output and standard error redirected into two
 * files in a fresh temporary folder, and returns the process id with that folder. finishTool waits
 * for the process, reads both files back, deletes the folder and parses the output as JSON.
 * runTool does both in turn; calling them separately lets runs overlap. Finish a PendingRun once:
 * that reaps the process and removes its files.
 */
#pragma once

// Runs the built tonquill-extract program and collects its standard output, standard error
// and exit code.

#include "extract/SketchFixtures.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tq::testextract
{

#ifndef TQ_EXTRACT_EXE
#error "TQ_EXTRACT_EXE must name the built tonquill-extract program"
#endif

struct ToolRun
{
    // Stays -1 when the program could not be started. A run ended by a signal gives 128 plus the
    // signal number, so SIGKILL (9) reads as 137.
    int exitCode = -1;
    std::string out;
    std::string err;
    juce::var json;  // the parsed standard output

    juce::String member(const char* name) const { return json.getProperty(name, juce::var()).toString(); }
    bool has(const char* name) const
    {
        auto* o = json.getDynamicObject();
        return o != nullptr && o->hasProperty(name);
    }
    // Member names in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        if (auto* o = json.getDynamicObject())
            for (const auto& p : o->getProperties())
                result.push_back(p.name.toString().toStdString());
        return result;
    }
};

inline std::string readWhole(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return std::string(static_cast<const char*>(b.getData()), b.getSize());
}

// A started run; finishTool waits for it.
struct PendingRun
{
    pid_t pid = -1;
    juce::File folder;
};

// `runner` (a program and its arguments) starts the tool when given, e.g. as another user.
inline PendingRun startTool(const std::vector<std::string>& args, const std::vector<std::string>& runner = {})
{
    PendingRun pending;
    pending.folder = tq::test::makeUniqueTempFolder("tq_extract_run_");
    const juce::File outFile = pending.folder.getChildFile("stdout"), errFile = pending.folder.getChildFile("stderr");

    std::vector<char*> argv;
    std::string tool = TQ_EXTRACT_EXE;
    std::vector<std::string> copies(runner);
    copies.push_back(tool);
    copies.insert(copies.end(), args.begin(), args.end());
    // The runner's program when one is given, otherwise the tool itself. posix_spawn does not
    // search PATH, so a runner has to be given with its path.
    std::string exe = copies.front();
    // argv points into the strings of copies, so copies must not change from here until the spawn.
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes the child can write any amount while nobody reads.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int rc = posix_spawn(&pending.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << exe;
    if (rc != 0)
        pending.pid = -1;
    return pending;
}

inline ToolRun finishTool(const PendingRun& pending)
{
    ToolRun run;
    if (pending.pid > 0)
    {
        int status = 0;
        // A signal arriving in this process can interrupt the wait, which is then simply repeated.
        while (waitpid(pending.pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = readWhole(pending.folder.getChildFile("stdout"));
    run.err = readWhole(pending.folder.getChildFile("stderr"));
    pending.folder.deleteRecursively();
    // Output that is not JSON leaves json void: has() is then false and member() gives an empty
    // string.
    run.json = juce::JSON::parse(juce::String::fromUTF8(run.out.data(), static_cast<int>(run.out.size())));
    return run;
}

inline ToolRun runTool(const std::vector<std::string>& args, const std::vector<std::string>& runner = {})
{
    return finishTool(startTool(args, runner));
}

}  // namespace tq::testextract
