// The real standalone program on a private X server with a window manager: the video window,
// kept on top, stands below Tonquill's own dialogs while they are up (the Save Sketch chooser,
// the New Workspace question) and a click on the question's button lands on it; once a dialog
// is gone the video window is on top again.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;

class StandaloneDialogStacking : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneDialogStacking() : StandaloneUnderManagerTest ("tq-dialog-stacking-", "standalone-dialog-stacking") {}
};

TEST_F (StandaloneDialogStacking, TheVideoWindowStandsBelowOurDialogs)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });
    // A film to open: a real one when ffmpeg is there, else a file of that name (the window
    // opens either way and says what it could not read).
    const auto clip = dir.child ("clip.mp4");
    {
        juce::ChildProcess ffmpeg;
        const bool made = ffmpeg.start (juce::StringArray { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                            "testsrc=size=320x240:rate=25", "-t", "1", "-pix_fmt", "yuv420p",
                                                            clip.getFullPathName() })
                          && ffmpeg.waitForProcessToFinish (60000) && clip.getSize() > 0;
        if (! made)
        {
            ASSERT_TRUE (clip.replaceWithText ("not a film"));
        }
    }

    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, desk.environment (dir), dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
    ASSERT_NE (main.window, 0u) << "openbox did not start or the main window did not settle";
    const auto titled = [&] (const juce::String& title) { return tq::test::windowTitled (input.windowsOf (pid), title); };
    // The File menu: a tall window of the program other than the main window and the video
    // window (once open, the video window is a tall window of the program too).
    Window videoWindow = 0;
    const auto fileMenu = [&]
    {
        XTestInput::Found menu;
        for (const auto& f : input.windowsOf (pid))
            if (f.window != main.window && f.window != videoWindow && f.bounds.getHeight() > 400)
                menu = f;
        return menu;
    };
    const auto menuShown = [&] { return fileMenu().window != 0; };

    // A new user is asked for the output mode first: its MPE card is chosen.
    {
        const auto card = tq::test::outputModeMpeCardOf (main.bounds) + main.bounds.getPosition();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            input.moveTo (card.getCentre());
            XTestInput::pause();
            input.click (card.getCentre());
        }
        input.moveTo (main.bounds.getCentre());
    }

    // The File menu: the header button left of the playlist, mixer and view buttons (the
    // header's layout at scale 1 with room for all of them); it opens a tall menu.
    const auto fileButton = tq::test::gearOf (main.bounds) - juce::Point<int> (222, 0);
    {
        keepPicture (x, main.window, "0-main");
        bool opened = false;
        for (int attempt = 0; attempt < 3 && ! opened; ++attempt)
        {
            input.click (fileButton);
            opened = waitFor (menuShown, 5000, program);
        }
        ASSERT_TRUE (opened) << "no File menu from the File button at " << fileButton.toString();
        input.press (XK_Escape);
        ASSERT_TRUE (waitFor ([&] { return ! menuShown(); }, kStepWaitMs, program));
    }
    const auto fileMenuItem = [&] (int downs)
    {
        // The keys go to the window that has the focus: the main window's, through its title bar.
        input.click ({ main.bounds.getCentreX(), main.bounds.getY() - 10 });
        bool opened = false;
        for (int attempt = 0; attempt < 3 && ! opened; ++attempt)
        {
            input.click (fileButton);
            opened = waitFor (menuShown, 5000, program);
        }
        if (! opened)
            return false;
        // The first Down highlights the first item once the menu takes keys: pressed until
        // the menu's picture shows it, then the rest.
        const auto menu = fileMenu();
        if (menu.window == 0)
            return false;
        const auto look = [&] { const auto p = x.grab (menu.window); return p ? p->rgb : std::vector<std::uint32_t>(); };
        const auto plain = look();
        bool lit = false;
        for (int attempt = 0; attempt < 5 && ! lit; ++attempt)
        {
            input.press (XK_Down);
            lit = waitFor ([&] { const auto now = look(); return ! now.empty() && now != plain; }, 2000, program);
        }
        if (! lit)
            return false;
        for (int i = 1; i < downs; ++i)
            input.press (XK_Down);
        input.press (XK_Return);
        return true;
    };

    // "Import Video...": the twelfth item a key reaches (the tenth without templates).
    XTestInput::Found chooser;
    for (const int downs : { 12, 10 })
    {
        ASSERT_TRUE (fileMenuItem (downs));
        waitFor ([&] { return input.windowsOf (pid).size() > 1; }, 5000, program);
        chooser = titled ("Import Video");
        if (chooser.window != 0)
            break;
        input.press (XK_Escape);
        waitFor ([&] { return input.windowsOf (pid).size() == 1; }, 5000, program);
    }
    ASSERT_NE (chooser.window, 0u) << "no Import Video chooser";
    chooser = tq::test::settledWindow (
        input, program, [&] (const std::vector<XTestInput::Found>&) { return titled ("Import Video"); }, kStepWaitMs);
    ASSERT_NE (chooser.window, 0u) << "the chooser did not settle";
    // The path typed into its file name box (just above the buttons at its bottom); Return
    // takes it, a second Return opens it when the first only filled the box.
    input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
    input.type (clip.getFullPathName().toStdString());
    keepPicture (x, chooser.window, "1-path-typed");
    input.press (XK_Return);
    XTestInput::Found video;
    // Titled "Video - Tonquill", or after the film's name once the film is open.
    const auto videoShown = [&]
    {
        video = titled ("Video - Tonquill");
        if (video.window == 0)
            video = titled (clip.getFileName() + " - Tonquill");
        return video.window != 0;
    };
    if (! waitFor (videoShown, 3000, program) && titled ("Import Video").window != 0)
        input.press (XK_Return);
    ASSERT_TRUE (waitFor (videoShown, kStepWaitMs, program)) << "no video window";
    videoWindow = video.window;
    ASSERT_TRUE (waitFor ([&] { return titled ("Import Video").window == 0; }, kStepWaitMs, program));
    keepPicture (x, video.window, "2-video");
    ASSERT_TRUE (waitFor ([&] { return input.stacksAbove (video.window, main.window); }, kStepWaitMs, program))
        << "the video window (ON TOP) is not above the main window";
    ASSERT_TRUE (main.bounds.intersects (video.bounds));

    // The Save Sketch chooser ("Save Sketch", the File menu's third item), found by its title:
    // the menu that opened it may still be up for a moment after its Return.
    ASSERT_TRUE (fileMenuItem (3));
    XTestInput::Found save;
    ASSERT_TRUE (waitFor ([&] { save = titled ("Save Sketch"); return save.window != 0; }, kStepWaitMs, program))
        << "no save chooser";
    const bool chooserOnTop = waitFor ([&] { return input.stacksAbove (save.window, video.window)
                                                    && input.stacksAbove (main.window, video.window); },
                                       kStepWaitMs, program);
    keepPicture (x, save.window, "3-save-chooser");
    EXPECT_TRUE (chooserOnTop) << "the video window covers the save chooser (" << save.name << "): above the chooser "
                               << ! input.stacksAbove (save.window, video.window) << ", above the main window "
                               << ! input.stacksAbove (main.window, video.window);
    input.press (XK_Escape);
    ASSERT_TRUE (waitFor ([&] { return input.windowsOf (pid).size() == 2; }, kStepWaitMs, program)) << "the chooser stayed";
    EXPECT_TRUE (waitFor ([&] { return input.stacksAbove (video.window, main.window); }, 5000, program))
        << "the video window is not on top again after the chooser";

    // New Workspace: its question covers the main window; its Cancel button takes the click.
    ASSERT_TRUE (fileMenuItem (1));
    const bool questionOnTop = waitFor ([&] { return input.stacksAbove (main.window, video.window); }, 5000, program);
    keepPicture (x, main.window, "4-new-workspace");
    EXPECT_TRUE (questionOnTop) << "the video window covers the New Workspace question";
    const float w = static_cast<float> (main.bounds.getWidth()), h = static_cast<float> (main.bounds.getHeight());
    const juce::Rectangle<float> card ((w - 380.0f) * 0.5f, (h - 150.0f) * 0.45f, 380.0f, 150.0f);
    const juce::Rectangle<float> confirm (card.getRight() - 18.0f - 108.0f, card.getBottom() - 52.0f, 108.0f, 32.0f);
    const auto cancel = juce::Rectangle<float> (confirm.getX() - 8.0f - 90.0f, confirm.getY(), 90.0f, 32.0f).getCentre().toInt();
    ASSERT_TRUE (video.bounds.contains (main.bounds.getPosition() + cancel)) << "the video window lies over the question's buttons";
    // The video window stays below while the question is up: it is on top again only once the
    // click on Cancel has answered it.
    input.click (main.bounds.getPosition() + cancel);
    const bool answered = waitFor ([&] { return input.stacksAbove (video.window, main.window); }, 5000, program);
    keepPicture (x, main.window, "5-cancelled");
    EXPECT_TRUE (answered) << "the click on Cancel did not answer the question";

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
