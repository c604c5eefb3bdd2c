// A small test program for ctest_runs_test.sh, registered one entry a suite as the test programs
// are: a suite that passes, one with a test that fails only on its first run, one with a test
// that always fails, a skipped test, a crash that ends the process before its suite's last
// test, and a suite whose tests pass in a process that then exits with an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

TEST(Steady, Passes) {}
TEST(Steady, AlsoPasses) {}

// The entry runs in its own folder; the marker is left there by the first run.
TEST(Flaky, PassesOnTheRerun)
{
    if (std::ifstream("first_run_done"))
        return;
    std::ofstream("first_run_done") << "done\n";
    FAIL() << "the first run fails";
}
TEST(Flaky, Passes) {}

TEST(Broken, FailsTwice) { FAIL() << "fails every time"; }
TEST(Broken, Passes) {}

TEST(Window, Skipped) { GTEST_SKIP() << "no display"; }

TEST(Crash, Aborts) { std::abort(); }
TEST(Crash, NeverRuns) {}

// As a leak found at exit would, after the XML report is written.
TEST(ExitFails, Passes)
{
    std::atexit([] { std::_Exit(3); });
}
