// The real standalone program on a private X server with a window manager: the window is moved
// and resized, the program is closed through the window manager and started again, twice; each
// start opens the window at the place and size it had when it was closed.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <memory>

namespace
{

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

class StandaloneWindowBounds : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneWindowBounds() : StandaloneUnderManagerTest ("tq-window-bounds-") {}
};

TEST_F (StandaloneWindowBounds, ARestartOpensTheWindowWhereAndAsLargeAsItWasClosed)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& input = desk.input;
    const auto& home = desk.home;
    const auto& runtime = desk.runtime;
    const auto& server = desk.server;
    ASSERT_TRUE (tq::test::writeSeenOnceSettings (home));

    const auto start = [&]
    {
        return std::make_unique<tq::test::Process> (
            TQ_STANDALONE_TONQUILL_PROGRAM, std::vector<std::string> {},
            tq::test::userEnvironment (home, runtime, dir.get(), server.display()),
            dir.child ("program.out"));
    };

    const auto settledWindow = [&] (tq::test::Process& program)
    {
        return tq::test::settledWindow (input, program, tq::test::mainWindowOf, kWindowWaitMs);
    };
    const auto closeAndWait = [&] (tq::test::Process& program, Window w)
    {
        input.askToClose (w);
        const auto code = program.wait (static_cast<int> (kStepWaitMs));
        if (code != tq::test::Process::notExited)
            return code;
        // What the failure needs to be told apart: a lost close or a program that cannot end.
        std::string windows;
        for (const auto& f : input.windowsOf (static_cast<long> (program.getPid())))
            windows += juce::String::formatted (" 0x%lx", static_cast<unsigned long> (f.window)).toStdString() + " \""
                       + f.name.toStdString() + "\" " + f.bounds.toString().toStdString() + ";";
        ADD_FAILURE() << "still running " << kStepWaitMs << " ms after the close of 0x" << std::hex << w << std::dec
                      << " (listed by the manager: " << input.managerLists (w) << "); its windows:" << windows
                      << "\nits threads:\n" << program.threadStacks();
        input.askToClose (w);
        ADD_FAILURE() << "a second close " << (program.wait (10000) == tq::test::Process::notExited ? "did not end it either" : "ended it");
        return code;
    };

    auto program = start();
    ASSERT_TRUE (program->started());
    ASSERT_TRUE (tq::test::waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, *program)) << "openbox did not start";
    auto window = settledWindow (*program);
    ASSERT_NE (window.window, 0u) << "no settled window";

    // Moved and resized the way a window tool does it (the manager puts its frame at the place
    // asked for, the window inside it); the program follows the new bounds.
    const auto first = window.bounds;
    const juce::Rectangle<int> asked (170, 110, 1010, 720);
    input.moveResize (window.window, asked);
    ASSERT_TRUE (tq::test::waitFor ([&]
                                    {
                                        const auto found = input.windowsOf (static_cast<long> (program->getPid()));
                                        return ! found.empty() && found.front().bounds.getWidth() == asked.getWidth()
                                               && found.front().bounds.getHeight() == asked.getHeight()
                                               && found.front().bounds.getPosition() != first.getPosition();
                                    },
                                    kStepWaitMs, *program))
        << "the window did not take the bounds asked for";
    window = settledWindow (*program);
    const auto wanted = window.bounds;
    ASSERT_EQ (wanted.getWidth(), asked.getWidth());
    ASSERT_EQ (wanted.getHeight(), asked.getHeight());
    ASSERT_EQ (closeAndWait (*program, window.window), 0) << "the program quits cleanly";

    for (int restart = 1; restart <= 2; ++restart)
    {
        SCOPED_TRACE ("restart " + std::to_string (restart));
        program = start();
        ASSERT_TRUE (program->started());
        window = settledWindow (*program);
        ASSERT_NE (window.window, 0u) << "no settled window";
        EXPECT_EQ (window.bounds, wanted) << "opened at " << window.bounds.toString();
        ASSERT_EQ (closeAndWait (*program, window.window), 0) << "the program quits cleanly";
    }
#endif
}

} // namespace
