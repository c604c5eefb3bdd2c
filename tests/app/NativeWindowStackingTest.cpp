/*
 * Checks how the native X window lying over a component is found, raised and asked for the
 * keyboard focus. The fixture puts a frame on the desktop with a plain component, slot, at (20,
 * 30), and the tests add real child windows to the frame at chosen places. The functions are given
 * only slot, so a match rests on position, not on any link between the components. The tests need
 * a display and are skipped without one.
 */
#include "app/NativeWindowStacking.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::ForgivingXErrors;
using test::PausedLeakCheck;

class NativeWindowStacking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        if (! platform::nativeWindowsAvailable())
            GTEST_SKIP() << "the X library's window queries are not available";

        frame.setBounds (100, 100, 300, 200);
        frame.addToDesktop (0);
        frame.setVisible (true);
        frame.addAndMakeVisible (slot);
        slot.setBounds (20, 30, 200, 100);
    }

    // Runs after a skipped SetUp too, and some tests add one child or none, hence the isOnDesktop
    // check. The children go while the frame's window still exists, since X destroys child windows
    // along with their parent.
    void TearDown() override
    {
        for (auto* c : { &editor, &other })
            if (c->isOnDesktop())
                c->removeFromDesktop();
    }

    // A native child window of the frame's desktop window, as a hosted editor would make.
    void addNativeChild (juce::Component& c, int x, int y)
    {
        c.setBounds (x, y, 200, 100);
        c.addToDesktop (0, frame.getPeer()->getNativeHandle());
        c.setVisible (true);
        settle();
    }

    // Only for a component that was itself put on the desktop: for one inside another, getPeer
    // gives the window of its ancestor, and with no window at all it gives null.
    static platform::NativeWindowHandle handleOf (juce::Component& c)
    {
        return reinterpret_cast<platform::NativeWindowHandle> (c.getPeer()->getNativeHandle());
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); }

    // The order matters, as members are destroyed from the last to the first: the components go
    // while JUCE is still running, and JUCE shuts down while the two helpers above it are still in
    // place.
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component frame, slot, editor, other;
};

TEST_F (NativeWindowStacking, FindsTheWindowAtTheComponentsCorner)
{
    addNativeChild (editor, 24, 26);  // within 4 pixels both ways
    EXPECT_EQ (getNativeWindowForComponent (slot), handleOf (editor));
}

TEST_F (NativeWindowStacking, KeyboardFocusInsideTheWindowIsSeen)
{
    addNativeChild (editor, 20, 30);
    EXPECT_FALSE (hasNativeKeyboardFocus (slot));

    // Without a window manager JUCE does not move the X focus itself; do it directly.
    juce::DynamicLibrary x11;
    // A second connection to the same display serves here, because the input focus belongs to the
    // X server and not to one connection.
    ASSERT_TRUE (x11.open ("libX11.so.6"));
    auto openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
    auto setFocus = reinterpret_cast<int (*) (void*, unsigned long, int, unsigned long)> (x11.getFunction ("XSetInputFocus"));
    auto sync = reinterpret_cast<int (*) (void*, int)> (x11.getFunction ("XSync"));
    auto closeDisplay = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XCloseDisplay"));
    ASSERT_TRUE (openDisplay != nullptr && setFocus != nullptr && sync != nullptr && closeDisplay != nullptr);
    auto* display = openDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    setFocus (display, handleOf (editor), 2 /* RevertToParent */, 0 /* CurrentTime */);
    // XSetInputFocus only queues a request. XSync waits until the server has handled it, so the
    // query that follows sees the new focus.
    sync (display, 0);
    EXPECT_TRUE (hasNativeKeyboardFocus (slot));

    // The frame is the parent of the editor's window; focus there must not count as focus inside
    // the editor.
    setFocus (display, handleOf (frame), 2, 0);
    sync (display, 0);
    EXPECT_FALSE (hasNativeKeyboardFocus (slot));
    closeDisplay (display);
}

// The corner is 25 - 20 = 5 pixels off across and exact downwards, so one direction out of reach
// is enough to lose the match.
TEST_F (NativeWindowStacking, AWindowFivePixelsAwayIsNotFound)
{
    addNativeChild (editor, 25, 30);
    EXPECT_EQ (getNativeWindowForComponent (slot), 0u);
    EXPECT_FALSE (hasNativeKeyboardFocus (slot));
    bringNativeWindowToTop (slot);  // nothing to raise, no harm
}

TEST_F (NativeWindowStacking, ComponentWithoutDesktopWindowHasNone)
{
    juce::Component loose;
    loose.setBounds (0, 0, 10, 10);
    EXPECT_EQ (getNativeWindowForComponent (loose), 0u);
    EXPECT_FALSE (hasNativeKeyboardFocus (loose));
}

// Both children match slot equally well, so the answer tells their order: once the editor is
// raised, the other window is the lowest and is the one found.
TEST_F (NativeWindowStacking, RaisingPutsTheWindowAboveItsSiblings)
{
    addNativeChild (editor, 20, 30);
    addNativeChild (other, 20, 30);
    // The lowest matching window is found first.
    ASSERT_EQ (getNativeWindowForComponent (slot), handleOf (editor));
    bringNativeWindowToTop (slot);
    settle();
    EXPECT_EQ (getNativeWindowForComponent (slot), handleOf (other));
}

} // namespace
} // namespace tq
