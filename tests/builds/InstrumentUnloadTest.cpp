// A host's exit with the instrument's VST3 loaded: a child process loads the bundle through
// the bare VST3 interfaces, plays a few blocks, lets the plug-in go (or keeps it to the end,
// as some hosts do) and leaves through exit(), so the module's and the program's static
// destructors run. Every run must end with status 0: a double free or a thread still at work
// while the statics go shows up as a sanitizer report or a signal.

#include "support/Vst3RawHost.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

struct ExitCase
{
    const char* name;
    bool unloadFirst;  // the host frees the plug-in and unloads the module before it exits
};

class InstrumentUnload : public ::testing::TestWithParam<ExitCase>
{
};

// The child's whole life; never returns.
[[noreturn]] void hostAndExit (bool unloadFirst)
{
    auto* host = new tq::test::Vst3RawHost (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    if (! host->ok() || ! host->start (48000.0, 512, false))
        ::_exit (3);
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out (2, std::vector<float> (512));
    for (int b = 0; b < 20; ++b)
        if (! host->process (in, out))
            ::_exit (4);
    if (unloadFirst)
        delete host;
    std::exit (0);
}

TEST_P (InstrumentUnload, TheHostExitsCleanlyEveryTime)
{
    const auto home = juce::File::createTempFile ("tq-unload-home");
    ASSERT_TRUE (home.createDirectory());
    constexpr int runs = 6;
    for (int run = 0; run < runs; ++run)
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
                ::setenv (name, home.getFullPathName().toRawUTF8(), 1);
            hostAndExit (GetParam().unloadFirst);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status)) << "run " << run << " ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        if (WIFEXITED (status))
        {
            EXPECT_EQ (WEXITSTATUS (status), 0) << "run " << run;
        }
    }
    home.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Exits, InstrumentUnload,
                          ::testing::Values (ExitCase { "UnloadedBeforeExit", true }, ExitCase { "StillLoadedAtExit", false }),
                          [] (const ::testing::TestParamInfo<ExitCase>& info) { return std::string (info.param.name); });

} // namespace
