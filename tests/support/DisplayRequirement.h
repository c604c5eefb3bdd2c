#pragma once

// Tests that open windows need an X display. Without one they are skipped with the reason,
// instead of crashing inside the window system: plain `ctest` on a machine without a display
// runs everything else. The README's test command provides a display through xvfb-run.

#include <gtest/gtest.h>

#include <string>

namespace tq::test
{

// Empty when an X display can be opened; otherwise why not, for the skip message.
std::string missingDisplayReason();

} // namespace tq::test

// Skips the current test when no X display can be opened. Use at the top of a test body or
// of SetUp().
#define TQ_SKIP_WITHOUT_DISPLAY()                                              \
    do                                                                         \
    {                                                                          \
        const std::string tqMissingDisplay = ::tq::test::missingDisplayReason(); \
        if (! tqMissingDisplay.empty())                                        \
            GTEST_SKIP() << tqMissingDisplay;                                  \
    } while (false)
