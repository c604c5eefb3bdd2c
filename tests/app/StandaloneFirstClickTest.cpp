// The real standalone program on a private X server with a window manager: a click on a header
// button opens its menu every time, the first click after start, after a menu closed with
// Escape, after the pointer rested in the roll and after it came in from outside the window.
//
// A click used to be missed now and then: a query of the X server made by a timer (the roll
// clock's button check) read the click into Xlib's queue, where the message loop did not see
// it until the next input (XEventDrain).

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

namespace
{

using tq::test::XTestInput;

using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly

TEST (StandaloneFirstClick, EveryClickOnTheGearOpensItsMenu)
{
#ifndef TQ_STANDALONE_TONQUILL_PROGRAM
    GTEST_SKIP() << "the standalone program is not built";
#else
    TQ_SKIP_WITHOUT_DISPLAY();
    if (! tq::test::programExists ("Xvfb") || ! tq::test::programExists ("openbox"))
        GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup.sh installs both)";
    tq::test::TempFolder dir ("tq-first-click-");
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    const auto& home = desk.home;
    tq::test::writeSeenUserSettings (home, { { "showModeOnboarding", 0 } });
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {},
                               tq::test::userEnvironment (home, desk.runtime, dir.get(), desk.server.display()),
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kWindowWaitMs, program)) << "openbox did not start";

    XTestInput::Found w;
    const auto mainWindow = [&]
    {
        w = tq::test::mainWindowOf (input.windowsOf (pid));
        return w.window != 0 && w.bounds.getHeight() > 600;
    };
    ASSERT_TRUE (waitFor (mainWindow, kWindowWaitMs, program)) << dir.child ("program.out").loadFileAsString();
    juce::Thread::sleep (4000);  // the first ticks replace the window once (the native title bar)
    ASSERT_TRUE (mainWindow());

    // The output mode question covers the window first: its left card is chosen (the pointer
    // rests on it before the click, as the window is new).
    {
        const auto card = tq::test::outputModeMpeCardOf (w.bounds) + w.bounds.getPosition();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            input.moveTo (card.getCentre() - juce::Point<int> (6, 6));
            juce::Thread::sleep (300);
            input.moveTo (card.getCentre());
            juce::Thread::sleep (1500);
            input.click (card.getCentre());
            juce::Thread::sleep (1500);
        }
        input.moveTo (w.bounds.getCentre());
        juce::Thread::sleep (1000);
    }

    // A picture of the window as the clicks start, kept next to the test program.
    if (const auto picture = x.grab (w.window))
        tq::test::savePicture (*picture, juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                             .getSiblingFile ("standalone-first-click.png"));

    // The gear: the right-most header button left of the full-screen button.
    const auto gear = [&] { return tq::test::gearOf (w.bounds); };
    const auto roll = [&] { return w.bounds.getPosition() + juce::Point<int> (w.bounds.getWidth() / 2, w.bounds.getHeight() / 2); };
    const auto menuShown = [&] { return input.windowsOf (pid).size() > 1; };

    // Before each click: a rest in the roll, a return from outside the window, or nothing
    // after the last menu closed; rests of several lengths.
    int missed = 0, tried = 0;
    std::vector<int> missedTrials;
    const int rests[] = { 0, 150, 600, 1500 };
    for (int trial = 0; trial < 48 && program.running(); ++trial)
    {
        ASSERT_TRUE (waitFor ([&] { return ! menuShown(); }, 5000, program)) << "a menu stayed open";
        mainWindow();
        switch (trial % 3)
        {
            case 1: input.moveTo (roll()); break;
            case 2: input.moveTo ({ 2, 2 }); break;
            default: break;
        }
        juce::Thread::sleep (rests[trial % 4]);
        input.click (gear());
        ++tried;
        // A loaded machine can take seconds to show the menu of a click it took; one it missed
        // shows none however long it is given.
        if (! waitFor (menuShown, 15000, program))
        {
            ++missed;
            missedTrials.push_back (trial);
            if (const auto picture = x.grab (w.window))
                tq::test::savePicture (*picture, juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                                     .getSiblingFile ("standalone-first-click-missed-" + juce::String (trial) + ".png"));
            input.press (XK_Escape);
            continue;
        }
        input.press (XK_Escape);
    }
    ASSERT_TRUE (program.running()) << "the program ended (exit " << program.wait (0) << ") after " << tried << " clicks";
    std::string which;
    for (const int t : missedTrials)
        which += " " + std::to_string (t);
    if (missed > 0)
        std::cerr << dir.child ("program.out").loadFileAsString() << "\n";
    EXPECT_EQ (missed, 0) << missed << " of " << tried << " clicks opened nothing (trials" << which << ")";
    EXPECT_GE (tried, 48);

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
