// Space sent to the outermost window of a nested window, as the editor hands Space to a host.

#include "platform/NativeWindows.h"
#include "support/XTestWindow.h"

#include <gtest/gtest.h>

namespace
{

TEST (NativeWindows, SpaceGoesToTheOutermostWindowOnly)
{
    if (! tq::platform::nativeWindowsAvailable())
        GTEST_SKIP() << "needs an X server";
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    const auto host = x.create (0, 10, 10, 400, 300);
    const auto middle = x.create (host, 0, 0, 300, 200);
    const auto plugin = x.create (middle, 5, 5, 200, 100);
    // Selected and synced before the send, so the server already knows that this connection wants
    // the host's key events when they arrive.
    x.selectInput (x.display, host, KeyPressMask | KeyReleaseMask);
    x.sync (x.display, False);

    using tq::platform::NativeWindowHandle;
    EXPECT_EQ (tq::platform::topLevelWindowOf (static_cast<NativeWindowHandle> (plugin)), static_cast<NativeWindowHandle> (host));
    EXPECT_TRUE (tq::platform::sendSpaceToOutermostWindow (static_cast<NativeWindowHandle> (plugin)));
    EXPECT_FALSE (tq::platform::sendSpaceToOutermostWindow (static_cast<NativeWindowHandle> (host))) << "a window is not its own host";

    // Key events carry keycodes, which depend on the keyboard mapping, so the expected code is
    // looked up from the keysym.
    const auto space = x.keysymToKeycode (x.display, 0x20);
    XEvent press {}, release {};
    bool gotPress = false, gotRelease = false;
    // The check does not block, so each turn syncs first to pull in pending events. Once an event
    // is found its check is skipped, which keeps the stored one from being overwritten.
    for (int i = 0; i < 100 && ! (gotPress && gotRelease); ++i)
    {
        x.sync (x.display, False);
        gotPress = gotPress || x.checkWindowEvent (x.display, host, KeyPressMask, &press);
        gotRelease = gotRelease || x.checkWindowEvent (x.display, host, KeyReleaseMask, &release);
    }
    ASSERT_TRUE (gotPress);
    ASSERT_TRUE (gotRelease);
    EXPECT_EQ (press.xkey.keycode, space);
    EXPECT_EQ (release.xkey.keycode, space);
    // The server sets this flag on events that come from XSendEvent rather than from the keyboard.
    EXPECT_TRUE (press.xany.send_event);
    x.destroy (host);
}

} // namespace
