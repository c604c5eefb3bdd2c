// The chain of a native window and its parents: class names, screen rectangles, client sizes
// and the cap on its length.

#include "platform/NativeWindows.h"
#include "support/XTestWindow.h"

#include <gtest/gtest.h>

namespace
{

using tq::platform::NativeWindowHandle;
using tq::platform::nativeWindowChain;

// Fixture that gives each test its own X connection, a class-name setter looked up in libX11 at
// run time, and a list of the top-level windows to destroy afterwards.
class NativeWindowChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! tq::platform::nativeWindowsAvailable())
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE (x.ok());
        lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (lib, nullptr);
        setClassHint = reinterpret_cast<decltype (setClassHint)> (dlsym (lib, "XSetClassHint"));
        ASSERT_NE (setClassHint, nullptr);
    }

    // Runs even when SetUp skipped or failed, so lib may still be null and made empty. Destroying
    // a top-level window also destroys its children.
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            x.destroy (*it);
        if (lib != nullptr)
            dlclose (lib);
    }

    // Records only top-level windows (parent 0) for TearDown; a child goes with its parent.
    Window make (Window parent, int px, int py, unsigned w, unsigned h)
    {
        const auto window = x.create (parent, px, py, w, h);
        if (parent == 0)
            made.push_back (window);
        return window;
    }

    // The sync makes the server process the request before the test asks for the chain; left in
    // the client's buffer, the name could be missed.
    void nameWindow (Window w, const char* instance, const char* cls)
    {
        XClassHint hint { const_cast<char*> (instance), const_cast<char*> (cls) };
        setClassHint (x.display, w, &hint);
        x.sync (x.display, False);
    }

    tq::test::XTestDisplay x;
    void* lib = nullptr;
    int (*setClassHint) (Display*, Window, XClassHint*) = nullptr;
    std::vector<Window> made;
};

TEST_F (NativeWindowChain, ListsTheWindowAndItsParentsUpToTheTopLevel)
{
    const auto host = make (0, 30, 40, 500, 400);
    const auto middle = make (host, 10, 20, 300, 200);
    const auto inner = make (middle, 5, 6, 120, 80);
    nameWindow (host, "hostapp", "HostApp");
    nameWindow (middle, "pane", "");  // no class: the instance name stands in

    const auto chain = nativeWindowChain (static_cast<NativeWindowHandle> (inner), 10);
    ASSERT_EQ (chain.size(), 3u) << "the root is not listed";
    EXPECT_EQ (chain[0].window, static_cast<NativeWindowHandle> (inner));
    EXPECT_EQ (chain[0].className, "");
    EXPECT_EQ (chain[1].className, "pane");
    EXPECT_EQ (chain[2].className, "HostApp");

    // Positions are relative to the screen, summed over the nesting: x is 30 + 10 + 5 = 45 and y
    // is 40 + 20 + 6 = 66.
    EXPECT_EQ (chain[0].x, 45);
    EXPECT_EQ (chain[0].y, 66);
    EXPECT_EQ (chain[0].width, 120);
    EXPECT_EQ (chain[0].height, 80);
    EXPECT_EQ (chain[0].clientWidth, 120);
    EXPECT_EQ (chain[0].clientHeight, 80);
    EXPECT_EQ (chain[2].x, 30);
    EXPECT_EQ (chain[2].y, 40);
    EXPECT_EQ (chain[2].width, 500);
    EXPECT_EQ (chain[2].clientHeight, 400);
}

TEST_F (NativeWindowChain, StopsAtTheCap)
{
    Window parent = make (0, 0, 0, 600, 600);
    std::vector<Window> nested { parent };
    // Eleven children under the top-level window make twelve nested windows, indices 0 to 11.
    for (int i = 0; i < 11; ++i)
        nested.push_back (parent = x.create (parent, 1, 1, static_cast<unsigned> (500 - i * 10), 500));

    const auto chain = nativeWindowChain (static_cast<NativeWindowHandle> (nested.back()), 10);
    ASSERT_EQ (chain.size(), 10u);
    EXPECT_EQ (chain.front().window, static_cast<NativeWindowHandle> (nested.back()));
    // The chain starts at the innermost window, so a cap of 10 keeps indices 11 down to 2 and
    // drops the two outermost. A cap of 64 lets all 12 through.
    EXPECT_EQ (chain.back().window, static_cast<NativeWindowHandle> (nested[2]));
    EXPECT_EQ (nativeWindowChain (static_cast<NativeWindowHandle> (nested.back()), 64).size(), 12u);
}

TEST_F (NativeWindowChain, NoWindowGivesNoChain)
{
    EXPECT_TRUE (nativeWindowChain (0, 10).empty());
    const auto gone = make (0, 0, 0, 50, 50);
    x.destroy (gone);
    // The window is already destroyed, so TearDown must not destroy it a second time.
    made.clear();
    EXPECT_TRUE (nativeWindowChain (static_cast<NativeWindowHandle> (gone), 10).empty());
}

} // namespace
