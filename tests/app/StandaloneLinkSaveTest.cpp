// The real standalone program's first save, as a user makes it, onto a name in a shared sticky
// folder (as /tmp is) that another user made a link to one of the user's files: the save chooser
// takes the name, nothing is written through the link and the failure box names where it leads.

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/PlantedLink.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

class StandaloneLinkSave : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneLinkSave() : StandaloneUnderManagerTest ("tq-link-save-", "standalone-link-save") {}
};

TEST_F (StandaloneLinkSave, TheFirstSaveOntoALinkAnotherUserPlantedIsRefused)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    const auto victim = dir.child ("home").getChildFile ("thesis.txt");
    ASSERT_TRUE (victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));
    const auto made = tq::test::plantLink (dir.get(), "shared.tq", victim);
    ASSERT_TRUE (made.ok);
    if (! made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";
    const auto& shared = made.shared;
    const auto& planted = made.link;

    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home);
    const auto keeper = [this] (tq::test::XTestDisplay& d, Window win, const juce::String& step) { keepPicture (d, win, step); };

    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, desk.environment (dir), dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, program)) << "openbox did not start";
    const long pid = static_cast<long> (program.getPid());
    const auto main = [&] { return tq::test::mainWindowOf (input.windowsOf (pid)); };
    ASSERT_TRUE (waitFor ([&] { return main().window != 0; }, kWindowWaitMs, program)) << "no main window";
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "link-save", keeper));

    // A note drawn with the Pencil gives the roll the keyboard; Ctrl+S of an unsaved sketch asks
    // for a name.
    const auto b = main().bounds;
    input.click (b.getPosition() + juce::Point<int> (b.getWidth() * 30 / 100, b.getHeight() * 40 / 100));
    juce::Thread::sleep (600);  // past the double-click time
    input.press (XK_s, { XK_Control_L });
    const auto chooserWindow = [&]
    {
        for (const auto& f : input.windowsOf (pid))
            if (f.window != main().window && f.bounds.getWidth() >= 200)
                return f;
        return XTestInput::Found {};
    };
    ASSERT_TRUE (waitFor ([&] { return chooserWindow().window != 0; }, kStepWaitMs, program)) << "no save chooser";
    const auto chooser = chooserWindow();
    juce::Thread::sleep (500);  // the chooser lists its folder
    input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
    input.type (planted.getFullPathName().toStdString());
    input.press (XK_Return);
    // The chooser takes a typed name on the first or the second Return.
    if (! waitFor ([&] { return chooserWindow().window != chooser.window; }, 3000, program))
        input.press (XK_Return);

    XTestInput::Found box;
    const bool said = waitFor ([&]
                               {
                                   box = tq::test::windowTitled (input.windowsOf (pid), "Save Sketch");
                                   return box.window != 0;
                               },
                               kStepWaitMs, program);
    keepPicture (desk.x, main().window, "after-save");
    if (box.window != 0)
        keepPicture (desk.x, box.window, "failure-box");
    EXPECT_TRUE (said) << "no failure box";
    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis") << "the save wrote through the planted link";
    EXPECT_TRUE (planted.isSymbolicLink());
    EXPECT_TRUE (shared.findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty());

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
