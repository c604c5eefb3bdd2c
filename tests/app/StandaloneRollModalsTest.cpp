// The real standalone program on a private X server with a window manager, driven as a user
// through the roll's modals opened from the menus: the gear's "User Preferences..." left open,
// File > Visualizer (the window stands aside while the modal shows), File > Scan Audio with a WAV
// and its set-up's Scan button (it scans, over the preferences), a press outside closes the
// preferences; then the gear's "Fullscreen" with no framework assertion in the program's output.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace
{

using tq::test::XTestDisplay;
using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;

// The File menu's items below the menu's top (items 22 pixels apart, separators 10).
constexpr int kScanAudioItemY = 275;
constexpr int kVisualizerItemY = 439;

// The gear menu's "User Preferences..." and "Fullscreen (F11)", reached with the Down key.
constexpr int kPreferencesDowns = 1;
constexpr int kFullscreenDowns = 8;

class StandaloneRollModals : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneRollModals() : StandaloneUnderManagerTest ("tq-roll-modals-", "standalone-roll-modals") {}
};

// The pixels of the window below the header that differ between two pictures of it.
int pixelsChanged (const XTestDisplay::Picture& a, const XTestDisplay::Picture& b, int fromY = 60)
{
    return XTestDisplay::pixelsChanged (a, b, 0, fromY);
}

bool isAccentGreen (std::uint32_t rgb)
{
    const int r = static_cast<int> ((rgb >> 16) & 0xFF), g = static_cast<int> ((rgb >> 8) & 0xFF), b = static_cast<int> (rgb & 0xFF);
    return g > r + 60 && g > b + 30;
}

TEST_F (StandaloneRollModals, AScanOverThePreferencesScansAndVisualizersStandAside)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    if (! tq::test::programExists ("sox"))
        GTEST_SKIP() << "needs sox (scripts/setup.sh installs it)";
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });

    const auto wav = dir.child ("chord.wav");
    ASSERT_NO_FATAL_FAILURE (tq::test::writeSoxChord (wav));

    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, desk.environment (dir), dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
    ASSERT_NE (main.window, 0u) << "openbox did not start or the main window did not settle";
    const auto titled = [&] (const juce::String& title) { return tq::test::windowTitled (input.windowsOf (pid), title); };
    const auto picture = [&] { return x.grab (main.window); };
    const auto centre = main.bounds.getCentre();
    const auto inWindow = [&] (juce::Point<int> screen) { return screen - main.bounds.getPosition(); };
    // Where the pointer rests between steps: over the keys' column, outside every panel.
    const auto rest = [&]
    {
        input.moveTo (main.bounds.getPosition() + juce::Point<int> (20, main.bounds.getHeight() - 120));
        juce::Thread::sleep (800);
    };

    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "user",
                                                [this] (XTestDisplay& d, Window w, const juce::String& step) { keepPicture (d, w, step); }));
    rest();
    const auto empty = picture();
    ASSERT_TRUE (empty.has_value());
    keepPicture (*empty, "0-empty-roll");

    const auto menuOpened = [&] (juce::Point<int> button)
    {
        XTestInput::Found menu;
        for (int attempt = 0; attempt < 3 && menu.window == 0; ++attempt)
        {
            input.click (button);
            waitFor ([&]
                     {
                         for (const auto& f : input.windowsOf (pid))
                             if (f.window != main.window && f.bounds.getHeight() > 100)
                                 menu = f;
                         return menu.window != 0;
                     },
                     5000, program);
        }
        juce::Thread::sleep (300);
        return menu;
    };
    const auto gearItem = [&] (int downs)
    {
        if (menuOpened (tq::test::gearOf (main.bounds)).window == 0)
            return false;
        for (int i = 0; i < downs; ++i)
            input.press (XK_Down);
        input.press (XK_Return);
        return waitFor ([&] { return input.windowsOf (pid).size() == 1; }, 5000, program);
    };
    const auto fileButton = tq::test::gearOf (main.bounds) - juce::Point<int> (222, 0);
    const auto fileMenuItem = [&] (int itemY)
    {
        const auto menu = menuOpened (fileButton);
        if (menu.window == 0)
            return false;
        input.click (menu.bounds.getPosition() + juce::Point<int> (60, itemY));
        return waitFor ([&] { return input.windowsOf (pid).size() == 1; }, 5000, program);
    };

    // The gear's User Preferences, left open.
    ASSERT_TRUE (gearItem (kPreferencesDowns)) << "no gear menu";
    rest();
    const auto preferences = picture();
    ASSERT_TRUE (preferences.has_value());
    keepPicture (*preferences, "1-preferences");
    ASSERT_GT (pixelsChanged (*empty, *preferences), 20000) << "the preferences did not show";

    // File > Visualizer: its window waits under the modal, which shows whole.
    ASSERT_TRUE (fileMenuItem (kVisualizerItemY)) << "no File menu";
    rest();
    const auto withVisualizer = picture();
    ASSERT_TRUE (withVisualizer.has_value());
    keepPicture (*withVisualizer, "2-visualizer-opened");
    EXPECT_LT (pixelsChanged (*preferences, *withVisualizer), 2000) << "the visualizer covers the preferences";

    // File > Scan Audio: its dialog's LOAD AUDIO FILE... opens the chooser; the WAV typed in.
    ASSERT_TRUE (fileMenuItem (kScanAudioItemY)) << "no File menu";
    XTestInput::Found chooser;
    for (int attempt = 0; attempt < 5 && chooser.window == 0; ++attempt)
    {
        juce::Thread::sleep (500);
        input.click (centre + juce::Point<int> (132, -98));
        waitFor ([&] { return (chooser = titled ("SCAN AUDIO (Spectrogram)")).window != 0; }, 4000, program);
    }
    keepPicture (x, main.window, "3-scan-dialog");
    ASSERT_NE (chooser.window, 0u) << "no chooser from the Scan Audio dialog";
    chooser = tq::test::settledWindow (
        input, program, [&] (const std::vector<XTestInput::Found>&) { return titled ("SCAN AUDIO (Spectrogram)"); }, kStepWaitMs);
    ASSERT_NE (chooser.window, 0u) << "the chooser did not settle";
    input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
    input.type (wav.getFullPathName().toStdString());
    input.press (XK_Return);
    const auto chooserGone = [&] { return titled ("SCAN AUDIO (Spectrogram)").window == 0; };
    if (! waitFor (chooserGone, 3000, program))
        input.press (XK_Return);
    ASSERT_TRUE (waitFor (chooserGone, kStepWaitMs, program)) << "the chooser stayed";

    // The set-up modal over the preferences: its Scan button shows, and a click on it scans.
    const auto scanButton = centre + juce::Point<int> (275, 263);
    const auto onScanButton = inWindow (scanButton - juce::Point<int> (35, 0));
    const auto setUpShows = [&]
    {
        const auto p = picture();
        return p && isAccentGreen (p->at (onScanButton.x, onScanButton.y));
    };
    ASSERT_TRUE (waitFor (setUpShows, kStepWaitMs, program)) << "no Scan button over the preferences";
    juce::Thread::sleep (1000);
    keepPicture (x, main.window, "4-scan-set-up");
    input.click (scanButton);
    const bool closed = waitFor ([&] { return ! setUpShows(); }, kStepWaitMs, program);
    keepPicture (x, main.window, "5-after-scan-click");
    ASSERT_TRUE (closed) << "the Scan button did not take the click";

    // A press outside the preferences closes them: the layer shows on the roll.
    rest();
    input.click (main.bounds.getPosition() + juce::Point<int> (80, main.bounds.getHeight() / 2));
    std::optional<XTestDisplay::Picture> scanned;
    const bool drew = waitFor ([&]
                               {
                                   scanned = picture();
                                   return scanned && pixelsChanged (*empty, *scanned, 130) > 5000
                                          && pixelsChanged (*preferences, *scanned, 130) > 5000;
                               },
                               kStepWaitMs, program);
    if (scanned)
        keepPicture (*scanned, "6-scan-layer");
    EXPECT_TRUE (drew) << "no scan layer on the roll";

    // The gear's Fullscreen: the window fills the screen with no framework assertion.
    ASSERT_TRUE (gearItem (kFullscreenDowns)) << "no gear menu";
    juce::Thread::sleep (2000);
    keepPicture (x, main.window, "7-fullscreen");
    ASSERT_TRUE (program.running()) << "the program ended: exit code " << program.wait (0);
    const auto output = dir.child ("program.out").loadFileAsString();
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
#endif
}

} // namespace
