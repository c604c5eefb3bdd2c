/*
 * Checks that the hooks go in with the first registered window and come out with the last, using
 * plain numbers as handles.
 */
#include "platform/PluginWindowHooks.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq::platform;

TEST (PluginWindowHooks, HooksExistExactlyWhileWindowsAreRegistered)
{
    EXPECT_FALSE (arePluginWindowHooksInstalled());
    addHookedPluginWindow (0);
    EXPECT_FALSE (arePluginWindowHooksInstalled());

    // The second 7 adds nothing: the list keeps first-registration order, and one removal clears
    // 7.
    addHookedPluginWindow (7);
    addHookedPluginWindow (7);
    addHookedPluginWindow (3);
    EXPECT_TRUE (arePluginWindowHooksInstalled());
    EXPECT_EQ (getHookedPluginWindows(), (std::vector<NativeWindowHandle> { 7, 3 }));

    removeHookedPluginWindow (7);
    EXPECT_TRUE (arePluginWindowHooksInstalled());
    removeHookedPluginWindow (3);
    EXPECT_FALSE (arePluginWindowHooksInstalled());
    EXPECT_TRUE (getHookedPluginWindows().empty());
}

} // namespace
