// The real standalone program on a private X server with a window manager, driven as a user:
// File > Scan Audio, LOAD AUDIO FILE... and a WAV typed into the chooser, Scan (the layer draws
// on the roll), then File > New Workspace confirmed. The program stays up and the roll is
// painted again without the layer.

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
constexpr int kNewWorkspaceItemY = 13;
constexpr int kScanAudioItemY = 275;

class StandaloneScanWorkspace : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneScanWorkspace() : StandaloneUnderManagerTest ("tq-scan-workspace-", "standalone-scan-workspace") {}
};

// The pixels of the roll (below the header's two rows and the ruler, right of the keys, left of
// the right-hand panels) that differ between two pictures of the main window.
int rollPixelsChanged (const XTestDisplay::Picture& a, const XTestDisplay::Picture& b)
{
    return XTestDisplay::pixelsChanged (a, b, 60, 130, a.width / 2, a.height - 60);
}

TEST_F (StandaloneScanWorkspace, NewWorkspaceAfterAScanKeepsTheProgramPainting)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    if (! tq::test::programExists ("sox"))
        GTEST_SKIP() << "needs sox (scripts/setup.sh installs it)";
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });

    // A chord of three tones, six seconds long.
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

    // A new user is asked for the output mode first: its MPE card is chosen.
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "user",
                                                [this] (XTestDisplay& d, Window w, const juce::String& step) { keepPicture (d, w, step); }));
    input.moveTo (centre);
    juce::Thread::sleep (1000);

    // The File menu from the header's File button, an item clicked at its height in the menu.
    const auto fileButton = tq::test::gearOf (main.bounds) - juce::Point<int> (222, 0);
    const auto fileMenuItem = [&] (int itemY)
    {
        XTestInput::Found menu;
        for (int attempt = 0; attempt < 3 && menu.window == 0; ++attempt)
        {
            input.click (fileButton);
            waitFor ([&]
                     {
                         for (const auto& f : input.windowsOf (pid))
                             if (f.window != main.window && f.bounds.getHeight() > 400)
                                 menu = f;
                         return menu.window != 0;
                     },
                     5000, program);
        }
        if (menu.window == 0)
            return false;
        juce::Thread::sleep (300);
        input.click (menu.bounds.getPosition() + juce::Point<int> (60, itemY));
        return waitFor ([&] { return input.windowsOf (pid).size() == 1; }, 5000, program);
    };

    const auto empty = picture();
    ASSERT_TRUE (empty.has_value());
    keepPicture (*empty, "0-empty-roll");

    // File > Scan Audio: its dialog's LOAD AUDIO FILE... opens the chooser.
    ASSERT_TRUE (fileMenuItem (kScanAudioItemY)) << "no File menu";
    XTestInput::Found chooser;
    for (int attempt = 0; attempt < 5 && chooser.window == 0; ++attempt)
    {
        juce::Thread::sleep (500);
        input.click (centre + juce::Point<int> (132, -98));
        waitFor ([&] { return (chooser = titled ("SCAN AUDIO (Spectrogram)")).window != 0; }, 4000, program);
    }
    keepPicture (x, main.window, "1-scan-dialog");
    ASSERT_NE (chooser.window, 0u) << "no chooser from the Scan Audio dialog";
    chooser = tq::test::settledWindow (
        input, program, [&] (const std::vector<XTestInput::Found>&) { return titled ("SCAN AUDIO (Spectrogram)"); }, kStepWaitMs);
    ASSERT_NE (chooser.window, 0u) << "the chooser did not settle";
    // The path typed into its file name box; the first Return may only fill the box.
    input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
    input.type (wav.getFullPathName().toStdString());
    keepPicture (x, chooser.window, "2-path-typed");
    input.press (XK_Return);
    const auto chooserGone = [&] { return titled ("SCAN AUDIO (Spectrogram)").window == 0; };
    if (! waitFor (chooserGone, 3000, program))
        input.press (XK_Return);
    ASSERT_TRUE (waitFor (chooserGone, kStepWaitMs, program)) << "the chooser stayed";

    // The set-up modal (centred on the roll): its Scan button. The layer draws on the roll.
    juce::Thread::sleep (1500);
    const auto setUp = picture();
    ASSERT_TRUE (setUp.has_value());
    keepPicture (*setUp, "3-scan-set-up");
    input.click (centre + juce::Point<int> (275, 263));
    std::optional<XTestDisplay::Picture> scanned;
    const bool drew = waitFor ([&]
                               {
                                   scanned = picture();
                                   return scanned && rollPixelsChanged (*empty, *scanned) > 5000
                                          && rollPixelsChanged (*setUp, *scanned) > 5000;
                               },
                               kStepWaitMs, program);
    if (scanned)
        keepPicture (*scanned, "4-scan-layer");
    ASSERT_TRUE (drew) << "the scan layer did not draw";
    juce::Thread::sleep (1000);  // the layer's paint settles (its analysis finishes)

    // File > New Workspace, confirmed with Return.
    ASSERT_TRUE (fileMenuItem (kNewWorkspaceItemY));
    juce::Thread::sleep (800);
    keepPicture (x, main.window, "5-new-workspace-question");
    input.press (XK_Return);

    // The program stays up and paints the roll again, without the layer, and keeps answering
    // (its File menu opens).
    std::optional<XTestDisplay::Picture> after;
    const bool cleared = waitFor ([&]
                                  {
                                      after = picture();
                                      return after && rollPixelsChanged (*scanned, *after) > 5000;
                                  },
                                  kStepWaitMs, program);
    if (after)
        keepPicture (*after, "6-after-new-workspace");
    ASSERT_TRUE (program.running()) << "the program ended: exit code " << program.wait (0);
    EXPECT_TRUE (cleared) << "the roll was not painted again after New Workspace";
    juce::Thread::sleep (2000);  // the roll's timer ticks over the cleared list
    ASSERT_TRUE (program.running()) << "the program ended: exit code " << program.wait (0);
    input.click (fileButton);
    EXPECT_TRUE (waitFor ([&] { return input.windowsOf (pid).size() > 1; }, kStepWaitMs, program)) << "no File menu";
    input.press (XK_Escape);
    EXPECT_TRUE (program.running());
#endif
}

} // namespace
