// The real standalone program as a new user meets it, on a private X server with a window
// manager: synthetic X input picks the output mode, draws three notes with the Pencil and saves
// the sketch for the first time through the save chooser, which names the sketch and the window
// after the file; the extract tool then reads the drawn notes from that file without being told
// the pattern.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include "extract/ToolRunner.h"
#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using tq::test::XTestInput;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

using tq::test::waitFor;

class StandaloneSaveExtract : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneSaveExtract() : StandaloneUnderManagerTest ("tq-save-extract-", "standalone-save-extract") {}

    // The settings of a user who has seen the start-up help and the news once, at scale 1;
    // nothing of the sketch is seeded.
    static void writeSettings (const juce::File& home) { tq::test::writeSeenUserSettings (home); }
};

TEST_F (StandaloneSaveExtract, DrawnNotesSavedThroughTheChooserExtractWithoutAPattern)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    const auto& home = desk.home;
    writeSettings (home);
    // Typed into the chooser: lower case, so the keyboard map needs no Shift for most of it.
    const auto target = dir.child ("sketches").getChildFile ("first-song.tq");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {},
                               tq::test::userEnvironment (home, desk.runtime, dir.get(), desk.server.display()),
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, program)) << "openbox did not start";
    const auto waitForShown = [&] (const std::function<bool()>& condition) { return waitFor (condition, kStepWaitMs, program); };

    // The main window: the largest of the program's. The editor's first ticks replace the
    // window once (the native title bar), so it is looked up again before each step.
    const auto mainWindow = [&] { return tq::test::mainWindowOf (input.windowsOf (pid)); };
    ASSERT_TRUE (waitFor ([&] { return mainWindow().window != 0; }, kWindowWaitMs, program)) << "no window";
    EXPECT_EQ (mainWindow().name, "Tonquill");

    // A new user is asked for the output mode first, and answers MPE.
    const auto keeper = [this] (tq::test::XTestDisplay& d, Window window, const juce::String& step) { keepPicture (d, window, step); };
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "start", keeper));
    XTestInput::Found w = mainWindow();
    // Green pixels in the area of the window's picture; -1 while there is no picture (the window
    // is being replaced).
    const auto greenIn = [&] (juce::Rectangle<int> area)
    {
        w = mainWindow();
        const auto picture = w.window != 0 ? x.grab (w.window) : std::nullopt;
        if (! picture)
            return -1;
        area = area.getIntersection ({ picture->width, picture->height });
        int count = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
            {
                const auto c = picture->at (px, py);
                const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
                if (g > 140 && g > r + 40 && g > b + 40)
                    ++count;
            }
        return count;
    };

    // Three notes with the Pencil (the tool a new user starts with), one click each, one above
    // the other and apart in time; each shows in green where it was placed.
    for (int i = 0; i < 3; ++i)
    {
        const juce::Point<int> at (w.bounds.getWidth() * (45 + 6 * i) / 100, w.bounds.getHeight() * (40 + 7 * i) / 100);
        input.click (w.bounds.getPosition() + at);
        const bool shown = waitForShown ([&] { return greenIn (juce::Rectangle<int> (60, 30).withCentre (at)) > 30; });
        keepPicture (x, w.window, "4-note-" + juce::String (i + 1));
        ASSERT_TRUE (shown) << "note " << i + 1 << " did not show";
        juce::Thread::sleep (600);  // past the double-click time before the next click
    }

    // The first save asks for a file: Ctrl+S opens the save chooser, a window of its own. The
    // path is typed into its file name box (just above the buttons at its bottom); Return
    // takes the path, a second Return saves.
    input.press (XK_s, { XK_Control_L });
    XTestInput::Found chooser;
    const bool opened = waitForShown ([&]
                                      {
                                          for (const auto& f : input.windowsOf (pid))
                                              if (f.window != mainWindow().window && f.bounds.getWidth() >= 200)
                                                  chooser = f;
                                          return chooser.window != 0;
                                      });
    keepPicture (x, mainWindow().window, "5-save-pressed");
    ASSERT_TRUE (opened) << "no save chooser";

    // What the user waits for before typing: the chooser drawn (two pictures alike, with more
    // than its background in them), then its name box taking the click (the box's picture
    // changes: the focus outline and the caret) while the chooser has the keys.
    const int boxY = chooser.bounds.getHeight() - 61;
    const auto boxRows = [&]() -> std::vector<std::uint32_t>
    {
        const auto picture = x.grab (chooser.window);
        if (! picture || boxY - 14 < 0 || boxY + 14 > picture->height)
            return {};
        return { picture->rgb.begin() + (boxY - 14) * picture->width, picture->rgb.begin() + (boxY + 14) * picture->width };
    };
    std::vector<std::uint32_t> unfocused;
    const bool chooserDrawn = waitForShown ([&]
                                     {
                                         const auto first = boxRows();
                                         juce::Thread::sleep (300);
                                         const auto second = boxRows();
                                         const bool inked = ! first.empty() && std::any_of (first.begin(), first.end(),
                                                                                            [&] (std::uint32_t c) { return c != first.front(); });
                                         unfocused = second;
                                         return inked && first == second;
                                     });
    keepPicture (x, chooser.window, "6-chooser-drawn");
    ASSERT_TRUE (chooserDrawn) << "the save chooser was not drawn";
    const bool focused = waitForShown ([&]
                                       {
                                           input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
                                           return waitFor ([&]
                                                           {
                                                               const auto now = boxRows();
                                                               return ! now.empty() && now != unfocused && input.focusedWindow() == chooser.window;
                                                           },
                                                           2000, program);
                                       });
    keepPicture (x, chooser.window, "6-name-box-focused");
    ASSERT_TRUE (focused) << "the chooser's name box did not take the keys";
    input.type (target.getFullPathName().toStdString());
    keepPicture (x, chooser.window, "6-typed");
    input.press (XK_Return);
    // The chooser takes a typed path on the first or the second Return.
    const auto chooserGone = [&]
    {
        for (const auto& f : input.windowsOf (pid))
            if (f.window == chooser.window)
                return false;
        return true;
    };
    if (! waitFor (chooserGone, 3000, program))
        input.press (XK_Return);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (waitForShown ([&]
                               {
                                   bytes.reset();
                                   return target.loadFileAsData (bytes) && bytes.getSize() > 8;
                               }))
        << "the sketch was not saved to " << target.getFullPathName();
    keepPicture (x, mainWindow().window, "7-saved");

    // The first save names the sketch after its file, in the file and in the window's title.
    const auto saved = tq::readSketchContainerXml (bytes.getData(), bytes.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("displayName"), "first-song");
    EXPECT_TRUE (waitForShown ([&] { return mainWindow().name == "first-song - Tonquill"; }))
        << "the window's title is \"" << mainWindow().name << "\"";

    // Extracted without a pattern: the bound one, holding the three drawn notes.
    const auto sha = tq::sha256Hex (bytes.getData(), bytes.getSize()).toStdString();
    const auto out = dir.child ("drawn.tqnotes");
    const auto run = tq::testextract::runTool (
        { "extract", target.getFullPathName().toStdString(), "--source-sha256", sha, "--out", out.getFullPathName().toStdString() });
    ASSERT_EQ (run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ (static_cast<int> (run.json["notes"]), 3) << run.out;
    EXPECT_EQ (run.member ("pattern_name"), "Pattern 1") << run.out;

    const auto document = juce::parseXML (out);
    ASSERT_NE (document, nullptr);
    const auto* notes = document->getChildByName ("Notes");
    ASSERT_NE (notes, nullptr);
    auto drawn = tq::readNoteListXml (*notes);
    ASSERT_EQ (drawn.size(), 3u);
    std::sort (drawn.begin(), drawn.end(), [] (const auto& a, const auto& b) { return a.nn > b.nn; });
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_GT (drawn[i].len, 0.0) << i;
        if (i > 0)
        {
            EXPECT_LT (drawn[i].nn, drawn[i - 1].nn) << "one note per row drawn";
        }
    }

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
