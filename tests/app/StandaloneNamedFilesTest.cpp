// Sketches named on the real standalone program's command line as a user types them in a
// terminal: a name relative to the folder the program starts in opens there, at the first start
// as at a later one, which hands it to the running window and ends; a later start naming a file
// that is not there hands it over too, and the running window says it was not found.

#include "SpawnedProcess.h"
#include "StandaloneSessionFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using tq::test::Process;
using tq::test::waitFor;
using tq::test::XTestInput;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

class StandaloneNamedFiles : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneNamedFiles() : StandaloneUnderManagerTest ("tq-named-files-", "standalone-named-files") {}

    void SetUp() override
    {
        StandaloneUnderManagerTest::SetUp();
        if (IsSkipped())
            return;
        desk = std::make_unique<tq::test::PrivateDesk> (dir);
        ASSERT_EQ (desk->fault(), "");
        tq::test::writeSeenUserSettings (desk->home);
        tq::test::writeSession (desk->home, tq::test::sketchWithNotes (4));
        ASSERT_TRUE (sketches.createDirectory().wasOk());
        const auto state = tq::test::sketchWithNotes (3, sketch);
        ASSERT_TRUE (sketch.replaceWithData (state.getData(), state.getSize()));
    }

    std::unique_ptr<Process> start (const std::vector<std::string>& args, const juce::String& name, const juce::File& folder)
    {
        auto program = std::make_unique<Process> (
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
            TQ_STANDALONE_TONQUILL_PROGRAM,
#else
            std::string(),
#endif
            args, tq::test::userEnvironment (desk->home, desk->runtime, dir.get(), desk->server.display()),
            dir.child (name + ".out"), folder);
        outputs.push_back (dir.child (name + ".out"));
        return program;
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& f : outputs)
                std::cerr << "---- " << f.getFileName() << "\n" << f.loadFileAsString() << "\n";
        StandaloneUnderManagerTest::TearDown();
    }

    XTestInput::Found mainWindow (Process& program)
    {
        return tq::test::deskMainWindow (*desk, program, kStepWaitMs, kWindowWaitMs);
    }

    juce::String titleOf (Process& program)
    {
        return tq::test::mainWindowOf (desk->input.windowsOf (static_cast<long> (program.getPid()))).name;
    }

    // Answers the open question with Return (everything, in place) until the window is named
    // after the sketch; false when it is not in time.
    bool openedAsTheSketch (Process& program)
    {
        return waitFor ([&]
                        {
                            if (titleOf (program) == title)
                                return true;
                            desk->input.press (XK_Return);
                            juce::Thread::sleep (1500);
                            return titleOf (program) == title;
                        },
                        kStepWaitMs, program);
    }

    // A window of the program other than its main window (a message box).
    XTestInput::Found otherWindow (Process& program)
    {
        const auto windows = desk->input.windowsOf (static_cast<long> (program.getPid()));
        const auto main = tq::test::mainWindowOf (windows);
        for (const auto& f : windows)
            if (f.window != main.window && f.bounds.getWidth() >= 200)
                return f;
        return {};
    }

    std::unique_ptr<tq::test::PrivateDesk> desk;
    std::vector<juce::File> outputs;
    const juce::File sketches = dir.child ("sketches"), sketch = sketches.getChildFile ("s1.tq");
    const juce::String title { "s1 - Tonquill" };
};

TEST_F (StandaloneNamedFiles, AFirstStartOpensARelativeName)
{
    auto program = start ({ "s1.tq" }, "first", sketches);
    const auto w = mainWindow (*program);
    ASSERT_NE (w.window, 0u) << "no main window";
    EXPECT_TRUE (openedAsTheSketch (*program)) << "s1.tq did not open; the window is " << titleOf (*program).quoted();
    program->signal (SIGTERM);
    ASSERT_EQ (program->wait (static_cast<int> (kStepWaitMs)), 0);
    EXPECT_EQ (tq::test::notesIn (tq::test::savedSession (desk->home)), 3);
}

TEST_F (StandaloneNamedFiles, ALaterStartHandsOverARelativeOrMissingNameAndEnds)
{
    auto first = start ({}, "first", dir.get());
    ASSERT_NE (mainWindow (*first).window, 0u) << "no main window";

    auto second = start ({ "s1.tq" }, "second", sketches);
    EXPECT_EQ (second->wait (static_cast<int> (kStepWaitMs)), 0) << "the start naming s1.tq did not hand it over and end";
    EXPECT_TRUE (openedAsTheSketch (*first)) << "the running window did not open s1.tq; it is " << titleOf (*first).quoted();

    const auto missing = sketches.getChildFile ("not-there.tq");
    auto third = start ({ missing.getFullPathName().toStdString() }, "third", dir.get());
    EXPECT_EQ (third->wait (static_cast<int> (kStepWaitMs)), 0) << "the start naming a missing file did not hand it over and end";
    XTestInput::Found box;
    EXPECT_TRUE (waitFor ([&] { return (box = otherWindow (*first)).name == "Open Sketch"; }, kStepWaitMs, *first))
        << "the running window said nothing of the missing file";
    if (box.window != 0)
        keepPicture (desk->x, box.window, "not-found");
    EXPECT_EQ (titleOf (*first), title) << "the sketch open before was replaced";

    first->signal (SIGTERM);
    first->wait (static_cast<int> (kStepWaitMs));
}

} // namespace
