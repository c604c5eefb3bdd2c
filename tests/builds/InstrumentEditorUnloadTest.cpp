// A Linux host's quit with the instrument's editor open, in the order Ardour takes: the host's
// GUI thread drives the editor through the run loop it offers the view (so the plug-in takes
// that thread for its message thread), closes the view, and then, on the same thread, frees
// the controller, the component and the module; by then the plug-in's own message thread runs
// again. A child process does it with its error output in a file: the framework's debug
// assertions (a default look-and-feel reset, a running timer destroyed, off the message thread)
// show there, beside a sanitizer report or a signal.

#include "support/Vst3RawEditor.h"
#include "support/XTestWindow.h"

#include "platform/NativeWindows.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

constexpr const char* closedMark = "tq-test: editor closed";

struct QuitCase
{
    const char* name;
    int pumpAfterCloseMs;  // the host's loop runs on after the close before it quits (0: at once)
};

void PrintTo (const QuitCase& c, std::ostream* os) { *os << c.name; }

class InstrumentEditorUnload : public ::testing::TestWithParam<QuitCase>
{
};

void note (const char* text)
{
    std::fprintf (stderr, "%s\n", text);
    std::fflush (stderr);
}

// The child's whole life; never returns.
[[noreturn]] void openCloseAndQuit (int pumpAfterCloseMs)
{
    tq::test::XTestDisplay x;
    if (! x.ok())
        ::_exit (2);
    const auto window = x.create (0, 40, 40, 1000, 700);
    auto* host = new tq::test::Vst3RawHost (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    if (! host->ok() || ! host->start (48000.0, 512, false))
        ::_exit (3);
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out (2, std::vector<float> (512));
    for (int b = 0; b < 10; ++b)
        if (! host->process (in, out))
            ::_exit (4);
    auto* editor = new tq::test::Vst3RawEditor (*host);
    if (! editor->ok() || ! editor->open (window))
        ::_exit (5);
    editor->loop.pump (2500);  // the editor settles in: its ticks, paints and pointer reads
    editor->close();
    editor->loop.pump (pumpAfterCloseMs);
    note (closedMark);
    delete editor;
    delete host;
    ::_exit (0);
}

TEST_P (InstrumentEditorUnload, NothingRunsOffTheMessageThreadAtTheUnload)
{
    if (! tq::platform::nativeWindowsAvailable())
        GTEST_SKIP() << "needs an X server";
    const auto home = juce::File::createTempFile ("tq-editor-unload-home");
    ASSERT_TRUE (home.createDirectory());
    constexpr int runs = 2;
    for (int run = 0; run < runs; ++run)
    {
        const auto errors = home.getChildFile ("stderr-" + juce::String (run) + ".txt");
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
                ::setenv (name, home.getFullPathName().toRawUTF8(), 1);
            const int fd = ::open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2 (fd, 2) < 0)
                ::_exit (6);
            openCloseAndQuit (GetParam().pumpAfterCloseMs);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        const auto output = errors.loadFileAsString();
        ASSERT_TRUE (WIFEXITED (status)) << "run " << run << " ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0)
                                         << "\n" << output;
        ASSERT_EQ (WEXITSTATUS (status), 0) << "run " << run << "\n" << output;
        const int mark = output.indexOf (closedMark);
        ASSERT_GE (mark, 0) << output;
        EXPECT_FALSE (output.substring (0, mark).contains ("JUCE Assertion failure")) << "at the editor's close, run " << run << "\n"
                                                                                      << output;
        EXPECT_FALSE (output.substring (mark).contains ("JUCE Assertion failure")) << "at the unload, run " << run << "\n" << output;
    }
    home.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Quits, InstrumentEditorUnload,
                          ::testing::Values (QuitCase { "RightAfterTheClose", 0 }, QuitCase { "AWhileAfterTheClose", 500 }),
                          [] (const ::testing::TestParamInfo<QuitCase>& info) { return std::string (info.param.name); });

} // namespace
