#pragma once

// For a test whose windows must keep the input focus. On the X server that the tests running
// beside it share, another test's window can take the focus, and the framework then closes a menu
// of ours as if the user had switched programs. Such a test runs itself again in a child process
// on a private X server, and passes or fails with it.

#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

namespace tq::test
{

inline bool inPrivateDisplayChild()
{
    return juce::SystemStats::getEnvironmentVariable ("TQ_PRIVATE_DISPLAY_CHILD", {}) == "1";
}

// Runs the current test alone in a child process on a private X server.
inline void runCurrentTestOnAPrivateDisplay()
{
    if (! programExists ("Xvfb"))
        GTEST_SKIP() << "needs Xvfb (scripts/setup.sh installs it)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String filter = juce::String (info->test_suite_name()) + "." + info->name();
    PrivateXServer x (false);
    ASSERT_TRUE (x.ok()) << "could not start a private X server: " << x.failure();
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "-u", "GTEST_SHARD_INDEX", "-u", "GTEST_TOTAL_SHARDS",
                                                  "DISPLAY=" + x.display(), "TQ_PRIVATE_DISPLAY_CHILD=1", exe,
                                                  "--gtest_filter=" + filter }));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

} // namespace tq::test

// At the top of such a test: the rest of its body runs in the child.
#define TQ_RUN_ON_A_PRIVATE_DISPLAY()                      \
    do                                                     \
    {                                                      \
        if (! ::tq::test::inPrivateDisplayChild())         \
        {                                                  \
            ::tq::test::runCurrentTestOnAPrivateDisplay(); \
            return;                                        \
        }                                                  \
    } while (false)
