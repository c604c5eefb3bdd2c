// The real standalone program on a private X server with openbox, driven as a user with
// synthetic input: one click on the header's FILE button, on the gear and on the roll's Grid
// settings button opens its menu, and the menu stays open, after a scan, editing in the roll, an
// Escape over the roll, a dialog, a menu or a panel; one click on the output mode card at the
// first start, on the open chooser's Cancel and on the scan's buttons does its work; after a
// dialog or the open chooser is cancelled the roll's shortcuts work at once; Return answers the
// New Workspace confirmation; the floating navigator and the record-arm panel take their
// presses over the Quick Start strip; one click on FILE after a save or open chooser closed,
// cancelled or done, opens its menu.
//
// A click counts as missed when nothing answers it while the test sends no further input: a
// click left unread in the program (in Xlib's queue) waited for the next key or click.
//
// After each first click the test also sends what openbox sends when it activates the window on
// a press: a synthetic ConfigureNotify that repeats the window's place. The framework took it
// for a drag of the title bar and closed the menu the press had just opened (XConfigureEcho).
//
// TQ_FIRST_CLICK_ROUNDS sets the rounds of the sequence (1 by default, which a sanitizer build
// on a loaded machine runs within a suite's time; 50 for the long run in scripts/first_clicks.sh).
// The sequence is a suite of its own for that time.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 20000;

// The FILE menu's rows below the menu's top (rows 22 pixels apart, separators 10).
constexpr int kNewWorkspaceRowY = 13, kOpenSketchRowY = 35, kScanAudioRowY = 275, kClearAllScansRowY = 297;

class StandaloneFirstClicks : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneFirstClicks() : StandaloneUnderManagerTest ("tq-first-clicks-", "standalone-first-clicks") {}

    // Starts the program for a user who has seen the start-up help (or, with quickStart, for one
    // who gets it at the start) and picks the output mode the new sketch asks for with one click;
    // false (with a failure) when it does not come up or the click did nothing.
    bool start (bool quickStart = false)
    {
        desk = std::make_unique<tq::test::PrivateDesk> (dir);
        EXPECT_EQ (desk->fault(), "");
        if (! desk->fault().empty())
            return false;
        tq::test::writeSeenUserSettings (desk->home, { { "showQuickStartOnOpen", quickStart ? 1 : 0 } });
        program = std::make_unique<tq::test::Process> (TQ_STANDALONE_TONQUILL_PROGRAM, std::vector<std::string> {},
                                                       tq::test::userEnvironment (desk->home, desk->runtime, dir.get(),
                                                                                  desk->server.display()),
                                                       dir.child ("program.out"));
        EXPECT_TRUE (program->started());
        pid = static_cast<long> (program->getPid());
        EXPECT_TRUE (waitFor ([&] { return desk->input.managerRuns(); }, kWindowWaitMs, *program)) << "openbox did not start";
        w = tq::test::settledWindow (desk->input, *program, [] (const auto& found) { return tq::test::mainWindowOf (found); },
                                     kWindowWaitMs);
        EXPECT_NE (w.window, 0u) << "the main window did not settle";
        return w.window != 0 && chooseOutputMode();
    }

    void TearDown() override
    {
        if (program != nullptr)
        {
            program->signal (SIGTERM);
            program->wait (20000);
        }
        StandaloneUnderManagerTest::TearDown();
    }

    // The output mode question covers a new sketch's window: one click on its "Select MPE"
    // button, once the window has stopped changing, picks the left card.
    bool chooseOutputMode()
    {
        const auto card = tq::test::outputModeMpeCardOf (w.bounds);
        const auto green = [&] { return greenIn (card); };
        if (! waitFor ([&] { return green() > 100; }, kWindowWaitMs, *program))
        {
            ADD_FAILURE() << "the output mode question did not show";
            return false;
        }
        waitUntilStill (w.window);
        desk->input.click (onScreen ({ card.getCentreX(), card.getBottom() - 30 }));
        const bool chosen = waitFor ([&] { return green() < 20; }, kStepWaitMs, *program);
        keepPicture (desk->x, w.window, "0-mode-chosen");
        EXPECT_TRUE (chosen) << "one click on Select MPE left the output mode question";
        return chosen;
    }

    // Waits until two pictures of the window half a second apart are the same (a new window or
    // dialog is done with its first paints); gives up quietly after a while.
    void waitUntilStill (Window window)
    {
        std::optional<tq::test::XTestDisplay::Picture> last;
        waitFor ([&]
                 {
                     auto now = desk->x.grab (window);
                     const bool same = now && last && now->width == last->width && now->height == last->height
                                       && now->rgb == last->rgb;
                     last = std::move (now);
                     juce::Thread::sleep (400);
                     return same;
                 },
                 kStepWaitMs, *program);
    }

    juce::Point<int> onScreen (juce::Point<int> inWindow) const { return w.bounds.getPosition() + inWindow; }

    std::vector<std::uint32_t> pixels (juce::Rectangle<int> area)
    {
        std::vector<std::uint32_t> out;
        if (const auto picture = desk->x.grab (w.window))
        {
            area = area.getIntersection ({ picture->width, picture->height });
            for (int py = area.getY(); py < area.getBottom(); ++py)
                for (int px = area.getX(); px < area.getRight(); ++px)
                    out.push_back (picture->at (px, py));
        }
        return out;
    }

    int greenIn (juce::Rectangle<int> area)
    {
        int count = 0;
        for (const auto c : pixels (area))
        {
            const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
            count += g > 140 && g > r + 40 && g > b + 40 ? 1 : 0;
        }
        return count;
    }

    int whiteIn (juce::Rectangle<int> area)
    {
        int count = 0;
        for (const auto c : pixels (area))
            count += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200 ? 1 : 0;
        return count;
    }

    // The program's windows other than the main one (menus, choosers), largest first.
    std::vector<XTestInput::Found> others()
    {
        std::vector<XTestInput::Found> found;
        for (const auto& f : desk->input.windowsOf (pid))
            if (f.window != w.window && f.bounds.getWidth() >= 100 && f.bounds.getHeight() >= 40)
                found.push_back (f);
        return found;
    }

    bool noOtherWindow() { return others().empty(); }

    // For a missed click: where the main window is now, if it moved since it settled, and which
    // window has the keyboard focus (the framework closes a menu when its program loses it).
    std::string whereAndFocus()
    {
        const auto focus = desk->input.focusedWindow();
        std::string focused = "a window not the program's, " + juce::String::toHexString (static_cast<juce::int64> (focus)).toStdString();
        std::string moved;
        for (const auto& f : desk->input.windowsOf (pid))
        {
            if (f.window == focus)
                focused = f.window == w.window ? "the main window" : "another window of the program";
            if (f.window == w.window && f.bounds != w.bounds)
                moved = "; the window at " + f.bounds.toString().toStdString() + ", settled at " + w.bounds.toString().toStdString();
        }
        return " (focus on " + focused + moved + ")";
    }

    // The program's window of that title (a chooser; the menu that opened it may still be going).
    bool waitForWindowNamed (const juce::String& title, XTestInput::Found& found)
    {
        return waitFor ([&]
                        {
                            found = {};
                            for (const auto& o : others())
                                if (o.name == title)
                                    found = o;
                            return found.window != 0;
                        },
                        kStepWaitMs, *program);
    }

    bool waitForOther (XTestInput::Found& found)
    {
        return waitFor ([&]
                        {
                            const auto o = others();
                            found = o.empty() ? XTestInput::Found {} : o.front();
                            return found.window != 0;
                        },
                        kStepWaitMs, *program);
    }

    // Header and roll controls, in the window's coordinates at scale 1.
    juce::Point<int> fileButton() const { return { w.bounds.getWidth() - 278, 24 }; }
    juce::Point<int> gear() const { return tq::test::gearOf (w.bounds) - w.bounds.getPosition(); }
    juce::Point<int> gridSettings() const { return { 19, 68 }; }

    // The confirmation card's Cancel button (ConfirmDialog's layout at scale 1).
    juce::Point<int> confirmCancel() const
    {
        const int cardX = (w.bounds.getWidth() - 380) / 2;
        const int cardY = static_cast<int> (static_cast<float> (w.bounds.getHeight() - 150) * 0.45f);
        const int confirmX = cardX + 380 - 18 - 108, buttonY = cardY + 150 - 52;
        return { confirmX - 8 - 45, buttonY + 16 };
    }

    // Opens the FILE menu and picks the row at that height below its top; false when the menu
    // did not open.
    bool fileMenuItem (int rowY)
    {
        desk->input.click (onScreen (fileButton()));
        XTestInput::Found menu;
        if (! waitForOther (menu))
            return false;
        juce::Thread::sleep (400);  // a menu takes no click in its first 250 ms
        desk->input.click ({ menu.bounds.getX() + 60, menu.bounds.getY() + rowY });
        return true;
    }

    // Whether the shortcut (with Ctrl) opens a chooser, which is closed again.
    bool shortcutOpensChooser (KeySym key)
    {
        desk->input.moveTo (onScreen ({ w.bounds.getWidth() / 3, w.bounds.getHeight() / 2 }));
        desk->input.press (key, { XK_Control_L });
        XTestInput::Found chooser;
        const bool opened = waitFor ([&]
                                     {
                                         const auto o = others();
                                         chooser = o.empty() ? XTestInput::Found {} : o.front();
                                         return chooser.window != 0;
                                     },
                                     10000, *program);
        desk->input.press (XK_Escape);
        waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program);
        return opened;
    }

    static int pixelsChanged (const tq::test::XTestDisplay::Picture& a, const tq::test::XTestDisplay::Picture& b)
    {
        return tq::test::XTestDisplay::pixelsChanged (a, b);
    }

    // The New Workspace confirmation dims the whole window, the logo's green leaf included.
    int logoGreen() { return greenIn ({ 8, 6, 34, 36 }); }
    bool confirmationShown() { return waitFor ([&] { return logoGreen() < 5; }, kStepWaitMs, *program); }
    bool confirmationGone() { return waitFor ([&] { return logoGreen() > 20; }, kStepWaitMs, *program); }

    std::unique_ptr<tq::test::PrivateDesk> desk;
    std::unique_ptr<tq::test::Process> program;
    long pid = 0;
    XTestInput::Found w;
};

int roundsWanted()
{
    const char* text = std::getenv ("TQ_FIRST_CLICK_ROUNDS");
    const int rounds = text != nullptr ? std::atoi (text) : 0;
    return rounds > 0 ? rounds : 1;
}

using StandaloneFirstClickRounds = StandaloneFirstClicks;

TEST_F (StandaloneFirstClickRounds, EveryFirstClickOnAMenuButtonOpensAMenuThatStays)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    // A new user's start: the output mode question over the editor, the Quick Start panel open.
    ASSERT_TRUE (start (true));
    auto& input = desk->input;
    int tried = 1;  // the output mode card's Select MPE
    std::vector<std::string> missed;

    // The Quick Start panel: its white title over the roll's dark lower right (or, with a panel
    // of the roll there such as the scan's, in the room left of it), its close button 517 px
    // right of the title's box (which begins a pixel before its first letter).
    const juce::Rectangle<int> titleRow (60, w.bounds.getHeight() - 278, w.bounds.getWidth() - 412, 24);
    juce::Rectangle<int> quickStartTitle (w.bounds.getWidth() - 552, titleRow.getY(), 200, 24);
    // The title's place on one picture (true when found): right of the keys, the leftmost run of
    // white columns with gaps under 32 px between its words and 50 white pixels or more (the
    // strip's buttons right of the title are smaller).
    const auto findQuickStart = [&]
    {
        const auto row = pixels (titleRow);
        const int width = titleRow.getWidth();
        if (row.size() != static_cast<size_t> (width * titleRow.getHeight()))
            return false;
        std::vector<int> whiteColumns (static_cast<size_t> (width), 0);
        for (size_t i = 0; i < row.size(); ++i)
        {
            const auto c = row[i];
            whiteColumns[i % static_cast<size_t> (width)] += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200 ? 1 : 0;
        }
        for (int left = 0; left < width; ++left)
        {
            if (whiteColumns[static_cast<size_t> (left)] == 0)
                continue;
            int right = left, white = 0;
            for (int x = left, gap = 0; x < width && gap < 32; ++x)
            {
                const int here = whiteColumns[static_cast<size_t> (x)];
                gap = here > 0 ? 0 : gap + 1;
                if (here > 0)
                    right = x, white += here;
            }
            if (white > 50)
            {
                quickStartTitle = quickStartTitle.withX (titleRow.getX() + left - 1);
                return true;
            }
            left = right;  // a run too faint: on to the next one right of it
        }
        return false;
    };
    const auto quickStartClose = [&] { return onScreen ({ quickStartTitle.getX() + 517, titleRow.getY() + 9 }); };
    ASSERT_TRUE (waitFor (findQuickStart, kStepWaitMs, *program)) << "no Quick Start at the start";

    // What the user did before the click, each ending with nothing of it left open.
    struct Step
    {
        const char* name;
        std::function<bool()> run;
    };
    int note = 0;
    // A short tone, scanned as a user does: FILE > Scan Audio, the dialog's LOAD AUDIO FILE...,
    // the file's name typed into the chooser (which opens in the user's Music folder), the
    // set-up modal's Scan. The round's first scan clears the layers of the round before first
    // (FILE > Clear All Scans).
    const auto tone = desk->home.getChildFile ("Music/tone.wav");
    ASSERT_TRUE (tone.getParentDirectory().createDirectory().wasOk());
    {
        juce::ChildProcess sox;
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", tone.getFullPathName(), "synth", "1.5",
                                                    "sine", "440", "gain", "-6" }))
            << "needs sox (scripts/setup.sh installs it)";
        ASSERT_TRUE (sox.waitForProcessToFinish (60000));
        ASSERT_GT (tone.getSize(), 100000);
    }
    const auto centre = [&] { return w.bounds.getCentre(); };
    int layers = 0;
    std::string stepFault;  // what went wrong in a step that failed
    const auto fault = [&] (const char* what)
    {
        stepFault = what;
        return false;
    };
    const auto scanTone = [&]
    {
        if (layers == 3)
        {
            layers = 0;
            if (! fileMenuItem (kClearAllScansRowY))
                return fault ("no FILE menu for Clear All Scans");
            if (! confirmationShown())
                return fault ("no confirmation of Clear All Scans");
            input.press (XK_Return);
            if (! confirmationGone())
                return fault ("the confirmation of Clear All Scans stayed");
        }
        if (! fileMenuItem (kScanAudioRowY))
            return fault ("no FILE menu for Scan Audio");
        waitUntilStill (w.window);  // the Scan Audio dialog
        ++tried;
        input.click (centre() + juce::Point<int> (132, -98));  // LOAD AUDIO FILE...
        XTestInput::Found chooser;
        if (! waitForWindowNamed ("SCAN AUDIO (Spectrogram)", chooser))
        {
            keepPicture (desk->x, w.window, "missed-load-audio-" + juce::String (tried));
            missed.push_back ("the Scan Audio dialog's LOAD AUDIO FILE...");
            input.press (XK_Escape);
            return fault ("no chooser");
        }
        // Its place once the window manager has put it there.
        chooser = tq::test::settledWindow (
            input, *program, [] (const auto& found) { return tq::test::windowTitled (found, "SCAN AUDIO (Spectrogram)"); },
            kStepWaitMs);
        if (chooser.window == 0)
            return fault ("the chooser did not settle");
        input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });  // its file name box
        input.type (tone.getFileName().toStdString());
        input.press (XK_Return);
        if (! waitFor ([&] { return noOtherWindow(); }, 3000, *program))
            input.press (XK_Return);  // the first Return may only fill the box
        if (! waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program))
            return fault ("the chooser stayed");
        waitUntilStill (w.window);  // the set-up modal
        const auto setUp = desk->x.grab (w.window);
        if (! setUp)
            return fault ("no picture");
        ++tried;
        input.click (centre() + juce::Point<int> (275, 263));  // its Scan
        const bool layered = waitFor ([&]
                                      {
                                          const auto now = desk->x.grab (w.window);
                                          return now && pixelsChanged (*setUp, *now) > 20000;
                                      },
                                      kStepWaitMs, *program);
        if (! layered)
        {
            keepPicture (desk->x, w.window, "missed-scan-" + juce::String (tried));
            missed.push_back ("the scan set-up's Scan");
            return fault ("no layer");
        }
        ++layers;
        return true;
    };

    const std::vector<Step> steps {
        { "a short tone scanned", scanTone },
        { "a note drawn in the roll",
          [&]
          {
              const int row = note++ % 8;
              input.click (onScreen ({ w.bounds.getWidth() * (30 + 4 * (row % 4)) / 100, w.bounds.getHeight() * (30 + 5 * row) / 100 }));
              return true;
          } },
        { "a note dragged out in the roll",
          [&]
          {
              const int h = w.bounds.getHeight(), width = w.bounds.getWidth();
              input.drag (onScreen ({ width / 2, h * 20 / 100 }), onScreen ({ width * 62 / 100, h * 24 / 100 }));
              return true;
          } },
        { "Escape pressed over the roll",
          [&]
          {
              input.moveTo (onScreen ({ w.bounds.getWidth() * 45 / 100, w.bounds.getHeight() / 2 }));
              input.press (XK_Escape);
              return true;
          } },
        { "the New Workspace confirmation cancelled",
          [&]
          {
              if (! fileMenuItem (kNewWorkspaceRowY) || ! confirmationShown())
                  return false;
              input.click (onScreen (confirmCancel()));
              return confirmationGone();
          } },
        { "the FILE menu closed with Escape",
          [&]
          {
              input.click (onScreen (fileButton()));
              XTestInput::Found menu;
              if (! waitForOther (menu))
                  return false;
              input.press (XK_Escape);
              return waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program);
          } },
        { "the Quick Start panel opened and closed",
          [&]
          {
              input.click (onScreen ({ w.bounds.getWidth() - 22, w.bounds.getHeight() - 23 }));
              if (! waitFor (findQuickStart, kStepWaitMs, *program))
                  return false;
              input.click (quickStartClose());
              return waitFor ([&] { return whiteIn (quickStartTitle) < 5; }, kStepWaitMs, *program);
          } },
        { "Open Sketch's chooser cancelled",
          [&]
          {
              XTestInput::Found chooser;
              if (! fileMenuItem (kOpenSketchRowY) || ! waitForWindowNamed ("Open Sketch", chooser))
                  return false;
              waitUntilStill (chooser.window);
              ++tried;
              input.click ({ chooser.bounds.getRight() - 147, chooser.bounds.getBottom() - 25 });  // its Cancel
              if (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program))
                  return true;
              keepPicture (desk->x, chooser.window, "missed-cancel-" + juce::String (tried));
              missed.push_back ("Open Sketch's Cancel");
              input.press (XK_Escape);
              return waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program);
          } },
    };
    struct Target
    {
        const char* name;
        std::function<juce::Point<int>()> at;
    };
    const std::vector<Target> targets { { "FILE", [&] { return fileButton(); } },
                                        { "the gear", [&] { return gear(); } },
                                        { "Grid settings", [&] { return gridSettings(); } } };

    // Each target once right after the Quick Start shown at the start is closed, then the rounds.
    bool startPanelOpen = true;
    const Step closeStartPanel { "the Quick Start panel shown at the start closed",
                                 [&]
                                 {
                                     if (! std::exchange (startPanelOpen, false))
                                         return true;
                                     input.click (quickStartClose());
                                     return waitFor ([&] { return whiteIn (quickStartTitle) < 5; }, kStepWaitMs, *program);
                                 } };
    const int rounds = roundsWanted();
    int clicks = 0;
    for (int round = -1; round < rounds && program->running(); ++round)
    {
        if (round > 0)  // a long run's progress, for a run cut short
            std::printf ("[ rounds   ] %d of %d: %d first clicks, %zu missed\n", round, rounds, tried, missed.size());
        std::fflush (stdout);
        for (const auto& step : round < 0 ? std::vector<Step> { closeStartPanel } : steps)
            for (const auto& target : targets)
            {
                ASSERT_TRUE (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program)) << "a window stayed open";
                const std::string what = std::string (target.name) + " after " + step.name + " (round " + std::to_string (round + 1) + ")";
                if (! step.run())
                {
                    keepPicture (desk->x, w.window, "step-failed-" + juce::String (tried));
                    ADD_FAILURE() << "the step failed: " << what << (stepFault.empty() ? "" : ": ") << std::exchange (stepFault, {});
                    continue;
                }
                ++tried;
                ++clicks;
                input.click (onScreen (target.at()));
                // A click the program has not read waits as long as no other input comes.
                const bool opened = waitFor ([&] { return ! others().empty(); }, kStepWaitMs, *program);
                bool shown = opened;
                if (shown)
                {
                    // The window manager's answer to the press repeats the window's place.
                    input.tellPlace (w.window, w.bounds);
                    juce::Thread::sleep (600);  // a menu that the answer closes is gone by then
                    shown = ! others().empty();
                }
                if (! shown)
                {
                    keepPicture (desk->x, w.window, "missed-" + juce::String (tried));
                    missed.push_back (what + (opened ? ": the menu opened and closed" : ": no menu") + whereAndFocus());
                    std::printf ("[ missed   ] click %d, %s\n", tried, missed.back().c_str());
                }
                input.press (XK_Escape);
            }
    }
    ASSERT_TRUE (program->running()) << "the program ended (exit " << program->wait (0) << ")";
    std::string list;
    for (const auto& m : missed)
        list += "\n  " + m;
    EXPECT_TRUE (missed.empty()) << missed.size() << " of " << tried << " first clicks left no menu open:" << list;
    EXPECT_EQ (clicks, static_cast<int> ((1 + rounds * static_cast<int> (steps.size())) * targets.size()));
#endif
}

// A cancelled chooser or confirmation leaves the keyboard focus where the shortcuts work: Ctrl+S
// opens the save chooser at once, without a click on the window first.
TEST_F (StandaloneFirstClicks, ShortcutsWorkAtOnceAfterADialogIsCancelled)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    ASSERT_TRUE (start());
    auto& input = desk->input;

    // Open Sketch's chooser, cancelled with its Cancel button.
    ASSERT_TRUE (fileMenuItem (kOpenSketchRowY)) << "the FILE menu did not open";
    XTestInput::Found chooser;
    ASSERT_TRUE (waitForOther (chooser)) << "no open chooser";
    juce::Thread::sleep (500);  // the chooser lists its folder
    keepPicture (desk->x, chooser.window, "1-open-chooser");
    input.click ({ chooser.bounds.getRight() - 147, chooser.bounds.getBottom() - 25 });
    ASSERT_TRUE (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program)) << "the chooser stayed";
    EXPECT_TRUE (shortcutOpensChooser (XK_s)) << "Ctrl+S opened no chooser after Open Sketch was cancelled";

    // The New Workspace confirmation, cancelled with its Cancel button.
    ASSERT_TRUE (fileMenuItem (kNewWorkspaceRowY)) << "the FILE menu did not open";
    ASSERT_TRUE (confirmationShown()) << "no confirmation";
    input.click (onScreen (confirmCancel()));
    ASSERT_TRUE (confirmationGone()) << "the confirmation stayed";
    EXPECT_TRUE (shortcutOpensChooser (XK_s)) << "Ctrl+S opened no chooser after New Workspace was cancelled";
#endif
}

// One click on FILE right after a save or open chooser closed, whichever way it closed (Escape,
// its Cancel button, a typed name and Return), opens the FILE menu and the menu stays.
// A suite of its own for its time.
using StandaloneFirstClicksAfterChoosers = StandaloneFirstClicks;

TEST_F (StandaloneFirstClicksAfterChoosers, TheFirstClickAfterASaveOrOpenChooserOpensTheFileMenu)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    ASSERT_TRUE (start());
    auto& input = desk->input;
    constexpr int kSaveSketchAsRowY = 79;
    const auto folder = dir.child ("sketches");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // A note drawn, so that a save has something to write.
    input.click (onScreen ({ w.bounds.getWidth() * 40 / 100, w.bounds.getHeight() * 45 / 100 }));
    juce::Thread::sleep (600);  // past the double-click time

    // The chooser of that title, opened from the FILE menu (the menu tried again when it did not
    // open: that click is not the one this test is about).
    // Row 0: Ctrl+S, with the pointer over the roll (a sketch never saved asks where to).
    const auto openChooser = [&] (int rowY, const juce::String& title, XTestInput::Found& chooser)
    {
        const auto opened = [&]
        {
            if (rowY != 0)
                return fileMenuItem (rowY);
            input.moveTo (onScreen ({ w.bounds.getWidth() / 3, w.bounds.getHeight() / 2 }));
            input.press (XK_s, { XK_Control_L });
            return true;
        };
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (opened() && waitForWindowNamed (title, chooser))
            {
                chooser = tq::test::settledWindow (
                    input, *program, [&] (const auto& found) { return tq::test::windowTitled (found, title); }, kStepWaitMs);
                waitUntilStill (chooser.window);
                return chooser.window != 0;
            }
            input.press (XK_Escape);
            waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program);
        }
        return false;
    };
    const auto typeAndReturn = [&] (const XTestInput::Found& chooser, const juce::File& file)
    {
        input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });  // its file name box
        input.type (file.getFullPathName().toStdString());
        input.press (XK_Return);
        if (! waitFor ([&] { return noOtherWindow(); }, 3000, *program))
            input.press (XK_Return);  // the first Return may only fill the box
    };
    const auto cancelWithEscape = [&] (const XTestInput::Found&) { input.press (XK_Escape); };
    const auto cancelWithItsButton = [&] (const XTestInput::Found& chooser)
    { input.click ({ chooser.bounds.getRight() - 147, chooser.bounds.getBottom() - 25 }); };

    struct Case
    {
        const char* name;
        int rowY;
        const char* title;
        std::function<void (const XTestInput::Found&)> close;
        bool saves;
        bool asksWhatToOpen = false;  // the card over the window that asks what to take from the file
    };
    int saved = 0;
    juce::File last;
    // First, while the sketch has no file, the save chooser of Ctrl+S, cancelled and then done.
    const std::vector<Case> firstCases {
        { "Ctrl+S's chooser cancelled with Escape", 0, "Save Sketch", cancelWithEscape, false },
        { "Ctrl+S's chooser cancelled with its Cancel", 0, "Save Sketch", cancelWithItsButton, false },
        { "Ctrl+S's chooser done", 0, "Save Sketch",
          [&] (const XTestInput::Found& chooser)
          {
              last = folder.getChildFile ("saved-" + juce::String (++saved) + ".tq");
              typeAndReturn (chooser, last);
          },
          true },
    };
    const std::vector<Case> cases {
        { "Save Sketch As cancelled with Escape", kSaveSketchAsRowY, "Save Sketch", cancelWithEscape, false },
        { "Save Sketch As cancelled with its Cancel", kSaveSketchAsRowY, "Save Sketch", cancelWithItsButton, false },
        { "Save Sketch As done", kSaveSketchAsRowY, "Save Sketch",
          [&] (const XTestInput::Found& chooser)
          {
              last = folder.getChildFile ("saved-" + juce::String (++saved) + ".tq");
              typeAndReturn (chooser, last);
          },
          true },
        { "Open Sketch cancelled with Escape", kOpenSketchRowY, "Open Sketch", cancelWithEscape, false },
        { "Open Sketch cancelled with its Cancel", kOpenSketchRowY, "Open Sketch", cancelWithItsButton, false },
        { "Open Sketch done", kOpenSketchRowY, "Open Sketch", [&] (const XTestInput::Found& chooser) { typeAndReturn (chooser, last); },
          false, true },
    };

    std::vector<std::string> missed;
    int tried = 0;
    const int rounds = std::max (3, roundsWanted());
    for (int round = -1; round < rounds && program->running(); ++round)
        for (const auto& c : round < 0 ? firstCases : cases)
        {
            const std::string what = std::string (c.name) + " (round " + std::to_string (round + 1) + ")";
            XTestInput::Found chooser;
            ASSERT_TRUE (openChooser (c.rowY, c.title, chooser)) << "no chooser: " << what;
            c.close (chooser);
            ASSERT_TRUE (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program)) << "the chooser stayed: " << what;
            if (c.asksWhatToOpen)
            {
                ASSERT_TRUE (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program)) << "the chooser stayed: " << what;
                ASSERT_TRUE (confirmationShown()) << "no question what to open: " << what;
                                input.press (XK_Return);  // everything
                ASSERT_TRUE (confirmationGone()) << "the question what to open stayed: " << what;
            }
            if (c.saves)
            {
                ASSERT_TRUE (waitFor ([&] { return last.getSize() > 8; }, kStepWaitMs, *program)) << "not saved: " << what;
            }
            ++tried;
            input.click (onScreen (fileButton()));
            // A click the program has not read waits as long as no other input comes.
            const bool opened = waitFor ([&] { return ! others().empty(); }, 5000, *program);
            bool shown = opened;
            if (shown)
            {
                input.tellPlace (w.window, w.bounds);  // the window manager's answer to the press
                juce::Thread::sleep (600);
                shown = ! others().empty();
            }
            if (! shown)
            {
                keepPicture (desk->x, w.window, "missed-" + juce::String (tried));
                missed.push_back (what + (opened ? ": the menu opened and closed" : ": no menu") + whereAndFocus());
                std::printf ("[ missed   ] %s\n", missed.back().c_str());
            }
            input.press (XK_Escape);
            ASSERT_TRUE (waitFor ([&] { return noOtherWindow(); }, kStepWaitMs, *program)) << "the menu stayed: " << what;
        }
    ASSERT_TRUE (program->running()) << "the program ended (exit " << program->wait (0) << ")";
    std::string list;
    for (const auto& m : missed)
        list += "\n  " + m;
    EXPECT_TRUE (missed.empty()) << missed.size() << " of " << tried << " first clicks on FILE after a chooser opened no menu:" << list;
#endif
}

// Return answers the New Workspace confirmation as its "Enter" hint says: the drawn note goes.
TEST_F (StandaloneFirstClicks, ReturnConfirmsNewWorkspace)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    ASSERT_TRUE (start());
    auto& input = desk->input;

    const juce::Point<int> at (w.bounds.getWidth() * 40 / 100, w.bounds.getHeight() * 45 / 100);
    const auto noteArea = juce::Rectangle<int> (60, 30).withCentre (at);
    input.click (onScreen (at));
    ASSERT_TRUE (waitFor ([&] { return greenIn (noteArea) > 30; }, kStepWaitMs, *program)) << "the note did not show";
    juce::Thread::sleep (600);  // past the double-click time

    ASSERT_TRUE (fileMenuItem (kNewWorkspaceRowY)) << "the FILE menu did not open";
    ASSERT_TRUE (confirmationShown()) << "no confirmation";
    keepPicture (desk->x, w.window, "1-confirmation");
    input.press (XK_Return);
    const bool cleared = waitFor ([&] { return greenIn (noteArea) == 0 && logoGreen() > 20; }, kStepWaitMs, *program);
    keepPicture (desk->x, w.window, "2-after-return");
    EXPECT_TRUE (cleared) << "Return left the confirmation or the note";
#endif
}

// In a shorter window the Quick Start strip, kept at the bottom, reaches up under the floating
// navigator and the record-arm panel, kept at the top and drawn over it: a press on either where
// it lies over the strip reaches it, not the strip under it.
TEST_F (StandaloneFirstClicks, TheNavigatorAndTheRecordArmPanelOverTheQuickStartStripTakeTheirPresses)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    ASSERT_TRUE (start (true));
    auto& input = desk->input;
    input.moveResize (w.window, w.bounds.withHeight (600));
    w = tq::test::settledWindow (input, *program, [] (const auto& found) { return tq::test::mainWindowOf (found); }, kWindowWaitMs);
    ASSERT_EQ (w.bounds.getHeight(), 600) << "the window kept its height";
    const int width = w.bounds.getWidth();
    const juce::Rectangle<int> quickStartTitle (width - 552, 600 - 278, 200, 24);

    const auto picture = [&] { return desk->x.grab (w.window); };
    const auto changedIn = [] (const auto& a, const auto& b, juce::Rectangle<int> area)
    {
        int changed = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
            {
                const auto p = a.at (px, py), q = b.at (px, py);
                int d = 0;
                for (int shift : { 0, 8, 16 })
                    d = std::max (d, std::abs (static_cast<int> ((p >> shift) & 0xFF) - static_cast<int> ((q >> shift) & 0xFF)));
                changed += d > 24 ? 1 : 0;
            }
        return changed;
    };
    // Clicks at `at` and waits for the area to change; false when it stayed the same.
    const auto clickChanges = [&] (juce::Point<int> at, juce::Rectangle<int> area, int least, const juce::String& step)
    {
        waitUntilStill (w.window);
        const auto before = picture();
        if (! before)
            return false;
        input.click (onScreen (at));
        const bool changed = waitFor ([&]
                                      {
                                          const auto now = picture();
                                          return now && now->width == before->width && now->height == before->height
                                                 && changedIn (*before, *now, area) >= least;
                                      },
                                      5000, *program);
        keepPicture (desk->x, w.window, step);
        return changed;
    };

    // The Mixer (open at the first start) closed from the header, the navigator popped out of
    // its strip, recording armed from the header and the REC ARMED chip's panel opened.
    const juce::Rectangle<int> navigator (width - 410, 124, 357, 233), recArmPanel (width - 302, 150, 250, 276);
    ASSERT_TRUE (clickChanges ({ width - 196, 24 }, navigator, 2000, "1-mixer-closed")) << "the Mixer stayed";
    ASSERT_TRUE (waitFor ([&] { return whiteIn (quickStartTitle) > 50; }, kStepWaitMs, *program)) << "no Quick Start";
    ASSERT_TRUE (clickChanges ({ 23, 98 }, navigator, 2000, "2-navigator")) << "no floating navigator";
    ASSERT_TRUE (clickChanges ({ width / 2 - 39, 24 }, { width - 236, 127, 184, 19 }, 200, "3-armed")) << "no REC ARMED chip";
    ASSERT_TRUE (clickChanges ({ width - 144, 136 }, recArmPanel, 5000, "4-record-arm-panel")) << "no record-arm panel";
    ASSERT_GT (whiteIn (quickStartTitle), 50) << "the Quick Start strip closed";

    // Over the strip: a press on the navigator's map moves the view (the key column's names
    // move), and the panel's "+ Mod Wheel" chip adds and arms a lane (the chip goes, the lane's
    // row comes).
    EXPECT_TRUE (clickChanges ({ width - 360, 337 }, { 0, 140, 46, 300 }, 200, "5-view-moved")) << "the navigator's press went to the strip";
    EXPECT_TRUE (clickChanges ({ width - 235, 347 }, recArmPanel, 200, "6-mod-wheel-lane")) << "the chip's press went to the strip";
#endif
}

} // namespace
