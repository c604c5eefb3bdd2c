// A click that a query of the X server read into Xlib's queue, before the message loop looked
// at the connection, still reaches the component while an XEventDrain lives. The message loop
// waits on the connection's socket only, so such a click used to wait for the next input. The
// same goes for a check of the queue that reads the connection without a request (the framework's
// repaint looks for finished shared-memory paints so).

// The framework's display, for the check below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XEventDrain.h"
#include "support/DisplayRequirement.h"
#include "support/OwnXDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestInput.h"

namespace tq
{
namespace
{

struct ClickCounter : juce::Component
{
    int downs = 0, ups = 0;
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

void settle (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Looks in Xlib's queue for an event that does not come, as the framework's repaint looks for
// its finished shared-memory paints: what waits on the connection is read into the queue, with
// no request made. Tried until something was read (the server may not have sent the press yet).
void checkForAnEventThatDoesNotCome (juce::Component& c)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = reinterpret_cast<::Window> (c.getWindowHandle());
    const int before = XEventDrain::queuedNow();
    for (int tries = 0; tries < 200 && XEventDrain::queuedNow() == before; ++tries)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XEvent unused;
            juce::X11Symbols::getInstance()->xCheckTypedWindowEvent (display, window, SelectionNotify, &unused);
        }
        juce::Thread::sleep (10);
    }
}

// The queries our timers make on the framework's connection, each a round trip.
struct RoundTrip
{
    const char* name;
    std::function<void (juce::Component&)> make;
};

class XEventDrainClick : public ::testing::TestWithParam<RoundTrip>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE (desk.display.server.ok()) << "could not start an X server of its own: " << desk.display.server.failure();
        target.setBounds (120, 110, 240, 160);
        target.addToDesktop (0);
        target.setVisible (true);
        settle (300);
    }

    void TearDown() override
    {
        if (target.isOnDesktop())
            target.removeFromDesktop();
    }

    test::OwnXDesktop desk;
    ClickCounter target;
};

TEST_P (XEventDrainClick, ReachesTheComponent)
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok()) << "needs the XTest extension (libXtst)";
    juce::SharedResourcePointer<XEventDrain> drain;

    const auto centre = target.getScreenBounds().getCentre();
    input.moveTo (centre);
    settle (300);
    ASSERT_EQ (target.downs, 0);

    // The server has sent the press before it answers the query, so the answer's read queues it.
    input.button (true);
    GetParam().make (target);
    ASSERT_GT (XEventDrain::queuedNow(), 0) << "the press did not stay in Xlib's queue: nothing to show";
    input.button (false);
    GetParam().make (target);

    for (int waited = 0; waited < 3000 && target.ups == 0; waited += 20)
        settle (20);
    EXPECT_EQ (target.downs, 1);
    EXPECT_EQ (target.ups, 1);
    EXPECT_EQ (XEventDrain::queuedNow(), 0);
}

// The drain runs only after requests: at rest it wakes nothing; a round trip posts one check.
using XEventDrainAtRest = XEventDrainClick;

TEST_F (XEventDrainAtRest, ChecksOnlyAfterARequest)
{
    juce::SharedResourcePointer<XEventDrain> drain;
    settle (200);
    const int atRest = XEventDrain::checksRun();
    settle (500);
    EXPECT_EQ (XEventDrain::checksRun(), atRest) << "checks ran while nothing was asked of the server";

    juce::ModifierKeys::getCurrentModifiersRealtime();
    settle (50);
    EXPECT_GT (XEventDrain::checksRun(), atRest) << "a round trip posts a check";
    const int afterQuery = XEventDrain::checksRun();
    settle (300);
    EXPECT_EQ (XEventDrain::checksRun(), afterQuery) << "a check posts no further checks";
}

INSTANTIATE_TEST_SUITE_P (
    Queries, XEventDrainClick,
    ::testing::Values (RoundTrip { "ModifierQuery", [] (juce::Component&) { juce::ModifierKeys::getCurrentModifiersRealtime(); } },
                       RoundTrip { "PointerPosition", [] (juce::Component&) { juce::Desktop::getMousePosition(); } },
                       RoundTrip { "MinimisedCheck", [] (juce::Component& c) { c.isShowing(); } },
                       RoundTrip { "EventCheck", [] (juce::Component& c) { checkForAnEventThatDoesNotCome (c); } }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
