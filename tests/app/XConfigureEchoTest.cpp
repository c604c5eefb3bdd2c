// A menu over a window with a title bar stays open when the window is told the place it already
// has (what openbox answers an activation with), and still closes when the window is told a new
// place, as when its title bar is dragged.

// The framework's display, to read all it was sent.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XConfigureEcho.h"
#include "app/XEventDrain.h"
#include "support/DisplayRequirement.h"
#include "support/OwnXDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestInput.h"

namespace tq
{
namespace
{

void settle (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool settleUntil (const std::function<bool()>& condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! condition(); waited += 20)
        settle (20);
    return condition();
}

// Reads all the server has sent the framework's connection so far and hands it to the
// framework's handler. A round trip of the framework's own (a resize asks for the frame's
// extents) reads the events that came meanwhile into Xlib's queue, where the message loop,
// waiting on the socket, leaves them until more input arrives: the resize's own ConfigureNotify
// was then handled only once the menu had opened, and closed it.
void handleAllSentSoFar()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    XEventDrain::drainNow();
}

class XConfigureEchoMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE (desk.display.server.ok()) << "could not start an X server of its own: " << desk.display.server.failure();
        window.setWantsKeyboardFocus (true);
        window.setBounds (120, 110, 400, 300);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        handleAllSentSoFar();  // mapped: only a viewable window takes the focus
        window.grabKeyboardFocus();
        ASSERT_TRUE (settleUntil ([this] { return window.hasKeyboardFocus (false) && window.getPeer()->isFocused(); }, 2000))
            << "the window did not take the focus";
        handleAllSentSoFar();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle (100);
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    static bool menuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    // As a press opens it: once the framework has handled everything it was sent before.
    void openMenu()
    {
        handleAllSentSoFar();
        juce::PopupMenu menu;
        menu.addItem (1, "New Workspace");
        menu.addItem (2, "Open Sketch");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window));
    }

    Window nativeWindow() { return static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle())); }

    test::OwnXDesktop desk;
    juce::SharedResourcePointer<XEventDrain> drain;  // as the editor holds it
    juce::Component window;
};

TEST_F (XConfigureEchoMenu, StaysOpenWhenTheSamePlaceIsRepeatedAndClosesOnANewOne)
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok()) << "needs the XTest extension (libXtst)";
    juce::SharedResourcePointer<XConfigureEcho> filter;
    ASSERT_TRUE (settleUntil ([] { return XConfigureEcho::hooked(); }, 2000)) << "the filter did not hook the display";

    const auto place = window.getScreenBounds();
    input.tellPlace (nativeWindow(), place);  // the manager's first word: news, taken
    handleAllSentSoFar();
    const int droppedBefore = XConfigureEcho::droppedCount();

    openMenu();
    ASSERT_TRUE (settleUntil (menuOpen, 2000)) << "the menu did not open";
    input.tellPlace (nativeWindow(), place);
    input.tellPlace (nativeWindow(), place);
    handleAllSentSoFar();
    settle (500);
    EXPECT_TRUE (menuOpen()) << "a repeat of the window's place closed the menu";
    EXPECT_EQ (XConfigureEcho::droppedCount(), droppedBefore + 2);

    input.tellPlace (nativeWindow(), place.translated (40, 0));
    EXPECT_TRUE (settleUntil ([] { return ! menuOpen(); }, 2000)) << "a new place (a drag of the title bar) left the menu open";
    EXPECT_EQ (XConfigureEcho::droppedCount(), droppedBefore + 2);
}

// Windows that come and go (choosers, dialogs), each told its place once by the manager, do not
// push out what the window that stays was told: a repeat of its place still keeps its menu open.
TEST_F (XConfigureEchoMenu, StaysOpenAfterManyOtherWindowsCameAndWent)
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok()) << "needs the XTest extension (libXtst)";
    juce::SharedResourcePointer<XConfigureEcho> filter;
    ASSERT_TRUE (settleUntil ([] { return XConfigureEcho::hooked(); }, 2000)) << "the filter did not hook the display";

    const auto place = window.getScreenBounds();
    input.tellPlace (nativeWindow(), place);
    handleAllSentSoFar();

    for (int i = 0; i < 80; ++i)
    {
        juce::Component chooser;
        chooser.setBounds (200 + i, 150, 300, 200);
        chooser.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        chooser.setVisible (true);
        const auto native = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (chooser.getPeer()->getNativeHandle()));
        input.tellPlace (native, chooser.getScreenBounds());
        handleAllSentSoFar();
        chooser.removeFromDesktop();
    }

    const int droppedBefore = XConfigureEcho::droppedCount();
    openMenu();
    ASSERT_TRUE (settleUntil (menuOpen, 2000)) << "the menu did not open";
    input.tellPlace (nativeWindow(), place);
    handleAllSentSoFar();
    settle (500);
    EXPECT_TRUE (menuOpen()) << "after other windows came and went, a repeat of the window's place closed the menu";
    EXPECT_EQ (XConfigureEcho::droppedCount(), droppedBefore + 1);
}

// A resize of the window's own (as when it fits the screen at the start) that the manager does
// not follow with word of the place: its next word at an activation, the place with the new
// size, tells nothing new and keeps the menu open.
TEST_F (XConfigureEchoMenu, StaysOpenWhenThePlaceIsToldAfterAResizeOfItsOwn)
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok()) << "needs the XTest extension (libXtst)";
    juce::SharedResourcePointer<XConfigureEcho> filter;
    ASSERT_TRUE (settleUntil ([] { return XConfigureEcho::hooked(); }, 2000)) << "the filter did not hook the display";

    input.tellPlace (nativeWindow(), window.getScreenBounds());
    handleAllSentSoFar();
    window.setSize (window.getWidth() - 1, window.getHeight());
    handleAllSentSoFar();  // the resize's own ConfigureNotify

    const int droppedBefore = XConfigureEcho::droppedCount();
    openMenu();
    ASSERT_TRUE (settleUntil (menuOpen, 2000)) << "the menu did not open";
    input.tellPlace (nativeWindow(), window.getScreenBounds());
    handleAllSentSoFar();
    settle (500);
    EXPECT_TRUE (menuOpen()) << "the place with the size the window already has closed the menu";
    EXPECT_EQ (XConfigureEcho::droppedCount(), droppedBefore + 1);

    input.tellPlace (nativeWindow(), window.getScreenBounds().withWidth (window.getWidth() + 30));
    EXPECT_TRUE (settleUntil ([] { return ! menuOpen(); }, 2000)) << "a new size left the menu open";
}

} // namespace
} // namespace tq
