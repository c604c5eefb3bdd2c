// The real standalone program's session across ends that are not a plain quit: SIGTERM saves as
// a quit does, a SIGKILL restarts with the last autosave, a second instance on the same home
// keeps its sketch apart, a session that cannot be written on a full or read-only disk is said
// with its reason and the program stays open, and the temporary files of killed saves are
// cleared at the start. Each program gets a home and runtime folder of the test; two instances
// share them on purpose.

#include "SpawnedProcess.h"
#include "StandaloneSessionFiles.h"
#include "TestSupport.h"
#include "app/VersionText.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{

using tq::test::Process;
using tq::test::waitFor;
using tq::test::XTestInput;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;
constexpr juce::uint32 kAutosaveWaitMs = 180000;  // the shortest interval is a minute

using tq::test::autosaveFiles;
using tq::test::autosavesIn;
using tq::test::notesIn;
using tq::test::savedSession;
using tq::test::sketchWithNotes;
using tq::test::stateFileIn;
using tq::test::writeSession;

class StandaloneSession : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneSession() : StandaloneUnderManagerTest ("tq-session-", "standalone-session") {}

    void SetUp() override
    {
        StandaloneUnderManagerTest::SetUp();
        if (IsSkipped())
            return;
        desk = std::make_unique<tq::test::PrivateDesk> (dir);
        ASSERT_EQ (desk->fault(), "");
    }

    // The built program, or another build's named by TQ_SESSION_TEST_PROGRAM (to compare).
    static std::string programPath()
    {
        if (const char* other = std::getenv ("TQ_SESSION_TEST_PROGRAM"); other != nullptr && other[0] == '/')
            return other;
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
        return TQ_STANDALONE_TONQUILL_PROGRAM;
#else
        return {};
#endif
    }

    std::unique_ptr<Process> start (const juce::String& name)
    {
        auto program = std::make_unique<Process> (programPath(), std::vector<std::string> {},
            tq::test::userEnvironment (desk->home, desk->runtime, dir.get(), desk->server.display()),
            dir.child (name + ".out"));
        outputs.push_back (dir.child (name + ".out"));
        return program;
    }

    void TearDown() override
    {
        while (! mounts.empty())
            unmount (mounts.back());
        if (HasFailure())
            for (const auto& f : outputs)
                std::cerr << "---- " << f.getFileName() << "\n" << f.loadFileAsString() << "\n";
        StandaloneUnderManagerTest::TearDown();
    }

    // The program's main window once it has settled; none when it did not in time.
    XTestInput::Found mainWindow (Process& program)
    {
        if (! waitFor ([&] { return desk->input.managerRuns(); }, kStepWaitMs, program))
            return {};
        return tq::test::settledWindow (desk->input, program, tq::test::mainWindowOf, kWindowWaitMs);
    }

    // Green pixels in the area of the window's picture; -1 without a picture.
    int greenIn (const XTestInput::Found& w, juce::Rectangle<int> area)
    {
        const auto picture = desk->x.grab (w.window);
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
    }

    // Notes drawn with the Pencil, one click each, each seen where it was placed.
    // `from`: the place of the first note in the row of places (places before it are skipped).
    void drawNotes (Process& program, const XTestInput::Found& w, int count, const juce::String& step, int from = 0)
    {
        for (int i = from; i < from + count; ++i)
        {
            const juce::Point<int> at (w.bounds.getWidth() * (45 + 6 * i) / 100, w.bounds.getHeight() * (40 + 7 * i) / 100);
            const auto area = juce::Rectangle<int> (60, 30).withCentre (at);
            const int before = greenIn (w, area);
            desk->input.moveTo (w.bounds.getPosition() + at - juce::Point<int> (4, 4));
            XTestInput::pause();
            desk->input.click (w.bounds.getPosition() + at);
            const bool shown = waitFor ([&] { return greenIn (w, area) > before + 30; }, kStepWaitMs, program);
            keepPicture (desk->x, w.window, step + "-note-" + juce::String (i + 1));
            ASSERT_TRUE (shown) << "note " << i + 1 << " did not show";
            juce::Thread::sleep (600);  // past the double-click time before the next click
        }
    }

    // A window of the program other than its main window (a message box).
    XTestInput::Found otherWindow (Process& program, const XTestInput::Found& main)
    {
        for (const auto& f : desk->input.windowsOf (static_cast<long> (program.getPid())))
            if (f.window != main.window && f.bounds.getWidth() >= 200)
                return f;
        return {};
    }

    // Closes the window as its close button does and waits for the program to end; its exit
    // code, and on a time-out what tells a lost close from a program that cannot end.
    int closeAndWait (Process& program, const XTestInput::Found& w)
    {
        desk->input.askToClose (w.window);
        const int code = program.wait (static_cast<int> (kStepWaitMs));
        if (code != Process::notExited)
            return code;
        std::string windows;
        for (const auto& f : desk->input.windowsOf (static_cast<long> (program.getPid())))
            windows += juce::String::formatted (" 0x%lx", static_cast<unsigned long> (f.window)).toStdString() + " \""
                       + f.name.toStdString() + "\" " + f.bounds.toString().toStdString() + ";";
        keepPicture (desk->x, w.window, "not-closed");
        ADD_FAILURE() << "still running after the close of 0x" << std::hex << w.window << std::dec
                      << " (listed by the manager: " << desk->input.managerLists (w.window) << "); its windows:" << windows
                      << "\nits threads:\n" << program.threadStacks();
        desk->input.askToClose (w.window);
        return program.wait (10000);
    }

    bool outputSays (const juce::String& name, const juce::String& text) const
    {
        return dir.child (name + ".out").loadFileAsString().contains (text);
    }

    // The home on a small file system of its own, unmounted at the end (with what was laid over
    // it), holding seen settings and a session of four notes; false without the right to mount.
    bool homeOnSmallDisk()
    {
        const auto& home = desk->home;
        if (! home.createDirectory().wasOk() || ::mount ("tmpfs", home.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=16m") != 0)
            return false;
        mounts.push_back (home);
        tq::test::writeSeenUserSettings (home);
        writeSession (home, sketchWithNotes (4));
        return true;
    }

    // Asks the program's main window to close; true when a message box came up and the program
    // stayed open.
    bool quitShowsABox (Process& program, const XTestInput::Found& w, const juce::String& step)
    {
        desk->input.askToClose (w.window);
        XTestInput::Found box;
        const bool said = waitFor ([&] { return (box = otherWindow (program, w)).window != 0; }, kStepWaitMs, program);
        keepPicture (desk->x, box.window != 0 ? box.window : w.window, step + "-box");
        return said && program.running();
    }

    // Undoes the newest mount over `at` (from the end: the last one first).
    void unmount (const juce::File& at)
    {
        for (auto i = mounts.size(); i-- > 0;)
            if (mounts[i] == at)
            {
                ::umount2 (at.getFullPathName().toRawUTF8(), MNT_DETACH);
                mounts.erase (mounts.begin() + static_cast<std::ptrdiff_t> (i));
                return;
            }
    }

    juce::ScopedJuceInitialiser_GUI gui;  // the processors that write and read the states
    std::vector<juce::File> mounts;  // newest last
    std::unique_ptr<tq::test::PrivateDesk> desk;
    std::vector<juce::File> outputs;
};

// A logout or shutdown ends the program with SIGTERM: the notes drawn since the start are in the
// session the next start restores, as after a quit.
TEST_F (StandaloneSession, SigtermSavesTheSessionAsAQuitDoes)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home);
    writeSession (home, sketchWithNotes (4));

    auto program = start ("first");
    const auto w = mainWindow (*program);
    ASSERT_NE (w.window, 0u) << "no main window";
    drawNotes (*program, w, 3, "sigterm");

    program->signal (SIGTERM);
    EXPECT_EQ (program->wait (kStepWaitMs), 0) << "SIGTERM did not end the program as a quit";
    EXPECT_EQ (notesIn (savedSession (home)), 7);
}

// A first run killed soon after the user answered the output mode question, long before any
// autosave: the answer was written when it was given, and the next start does not ask again.
TEST_F (StandaloneSession, TheFirstRunsChoiceSurvivesAKillSoonAfter)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home);
    ASSERT_FALSE (stateFileIn (home).exists());
    const auto keeper = [this] (tq::test::XTestDisplay& d, Window win, const juce::String& step) { keepPicture (d, win, step); };
    {
        auto program = start ("first-run");
        ASSERT_TRUE (tq::test::chooseMpeOutputMode (*desk, *program, "first-run", keeper));
        // Written in the click that chose; the wait only covers the file system.
        EXPECT_TRUE (waitFor ([&] { return notesIn (savedSession (home)).has_value(); }, 5000, *program))
            << "the choice was not written when it was made";
        program->signal (SIGKILL);
        ASSERT_EQ (program->wait (kStepWaitMs), 128 + SIGKILL);
    }

    auto again = start ("after-kill");
    const auto w = mainWindow (*again);
    ASSERT_NE (w.window, 0u) << "no main window after the restart";
    // The question comes 600 ms after the editor opens, well before the window has settled; it
    // is looked for a while longer all the same.
    const auto card = tq::test::outputModeMpeCardOf (w.bounds);
    int most = 0;
    const auto end = juce::Time::getMillisecondCounter() + 8000;
    while (again->running() && juce::Time::getMillisecondCounter() < end)
    {
        most = std::max (most, greenIn (w, card));
        juce::Thread::sleep (250);
    }
    keepPicture (desk->x, w.window, "after-kill");
    EXPECT_LT (most, 100) << "the output mode question came back after the kill";
    ASSERT_EQ (closeAndWait (*again, w), 0);
}

// Killed a while after an autosave, the program restarts with the autosaved notes (not the
// session of the last clean quit) and says where they came from.
TEST_F (StandaloneSession, AKilledProgramRestartsWithItsLastAutosave)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home, { { "autosaveEnabled", 1 }, { "autosaveIntervalMin", 1 } });
    writeSession (home, sketchWithNotes (4));

    {
        auto program = start ("killed");
        const auto w = mainWindow (*program);
        ASSERT_NE (w.window, 0u) << "no main window";
        drawNotes (*program, w, 3, "killed");
        ASSERT_TRUE (waitFor ([&] { return autosaveFiles (home).size() == 1; }, kAutosaveWaitMs, *program)) << "no autosave";
        juce::MemoryBlock autosaved;
        ASSERT_TRUE (autosaveFiles (home)[0].loadFileAsData (autosaved));
        ASSERT_EQ (notesIn (autosaved), 7);
        program->signal (SIGKILL);
        ASSERT_EQ (program->wait (kStepWaitMs), 128 + SIGKILL);
    }
    EXPECT_EQ (notesIn (savedSession (home)), 4) << "the kill left the last clean quit's session";

    // Closed with the window's close button: the session it saves is the sketch it showed.
    auto again = start ("restarted");
    const auto w = mainWindow (*again);
    ASSERT_NE (w.window, 0u) << "no main window after the restart";
    EXPECT_TRUE (outputSays ("restarted", "Restored the work of"));
    ASSERT_EQ (closeAndWait (*again, w), 0);
    EXPECT_EQ (notesIn (savedSession (home)), 7) << "the restart did not take up the autosave";

    // Taken up once: a start after the clean quit has nothing more to restore.
    auto third = start ("third");
    const auto w3 = mainWindow (*third);
    ASSERT_NE (w3.window, 0u);
    EXPECT_FALSE (outputSays ("third", "Restored the work of"));
    ASSERT_EQ (closeAndWait (*third, w3), 0);
    EXPECT_EQ (notesIn (savedSession (home)), 7);
}

// A user who has seen this version's news (What's New stays shut) saves the sketch with Ctrl+S
// as "k2s.tq", and the program is killed. The next start restores it as that file: its title,
// its autosaves and Ctrl+S are the file's, and the window says once, soon, that and when the
// work was restored.
TEST_F (StandaloneSession, ARestoredSavedSketchKeepsItsFile)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home, { { "autosaveEnabled", 1 }, { "autosaveIntervalMin", 1 }, { "showWhatsNewOnStartup", 1 } });
    {
        const auto file = tq::test::userConfigFolder (home).getChildFile ("Tonquill/settings.json");
        auto settings = juce::JSON::parse (file);
        ASSERT_NE (settings.getDynamicObject(), nullptr);
        settings.getDynamicObject()->setProperty ("lastSeenWhatsNewVersion", juce::String (tq::kVersionText));
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (settings)));
    }
    writeSession (home, sketchWithNotes (4));
    const auto sketch = dir.child ("sketches").getChildFile ("k2s.tq");
    ASSERT_TRUE (sketch.getParentDirectory().createDirectory().wasOk());
    const juce::String title ("k2s - Tonquill");

    {
        auto program = start ("saved");
        const auto w = mainWindow (*program);
        ASSERT_NE (w.window, 0u) << "no main window";
        drawNotes (*program, w, 1, "saved");
        desk->input.press (XK_s, { XK_Control_L });
        XTestInput::Found chooser;
        ASSERT_TRUE (waitFor ([&] { return (chooser = otherWindow (*program, w)).name == "Save Sketch"; }, kStepWaitMs, *program))
            << "Ctrl+S on a new sketch opened no Save Sketch chooser";
        juce::Thread::sleep (500);  // the chooser lists its folder
        desk->input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
        desk->input.type (sketch.getFullPathName().toStdString());
        desk->input.press (XK_Return);
        // The first Return may only fill the box.
        if (! waitFor ([&] { return otherWindow (*program, w).window == 0; }, 5000, *program))
            desk->input.press (XK_Return);
        const auto named = [&] { return tq::test::mainWindowOf (desk->input.windowsOf (static_cast<long> (program->getPid()))).name == title; };
        ASSERT_TRUE (waitFor ([&] { return sketch.existsAsFile() && named(); }, kStepWaitMs, *program))
            << "the sketch was not saved as " << sketch.getFullPathName();
        ASSERT_EQ (notesIn (sketch), 5);
        program->signal (SIGKILL);
        ASSERT_EQ (program->wait (kStepWaitMs), 128 + SIGKILL);
    }

    auto again = start ("restored");
    const long pid = static_cast<long> (again->getPid());
    // The notice: light text across the middle of the roll, where the banner shows, lit from
    // soon after the window came up until it fades.
    const auto band = [] (const tq::test::XTestDisplay::Picture& p)
    {
        return juce::Rectangle<int>::leftTopRightBottom (p.width * 25 / 100, p.height * 45 / 100, p.width * 62 / 100, p.height * 60 / 100);
    };
    const auto litIn = [&] (Window window)
    {
        const auto picture = desk->x.grab (window);
        if (! picture)
            return -1;
        const auto area = band (*picture);
        int count = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
            {
                const auto c = picture->at (px, py);
                const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
                count += std::min ({ r, g, b }) > 150 && std::max ({ r, g, b }) - std::min ({ r, g, b }) < 40 ? 1 : 0;
            }
        return count;
    };
    ASSERT_TRUE (waitFor ([&] { return desk->input.managerRuns() && tq::test::mainWindowOf (desk->input.windowsOf (pid)).window != 0; },
                          kWindowWaitMs, *again))
        << "no main window after the kill";
    int least = std::numeric_limits<int>::max(), most = 0;
    const bool noticed = waitFor ([&]
                                  {
                                      const int lit = litIn (tq::test::mainWindowOf (desk->input.windowsOf (pid)).window);
                                      if (lit < 0)
                                          return false;
                                      least = std::min (least, lit);
                                      most = std::max (most, lit);
                                      return most > least + 150;
                                  },
                                  20000, *again);
    EXPECT_TRUE (noticed) << "no notice in the window within 20 s of its showing (lit pixels " << least << " to " << most << ")";
    EXPECT_TRUE (outputSays ("restored", "Restored the work of"));
    const auto w = mainWindow (*again);
    ASSERT_NE (w.window, 0u) << "the main window did not settle";
    const auto named = [&] { return tq::test::mainWindowOf (desk->input.windowsOf (pid)).name == title; };
    EXPECT_TRUE (waitFor (named, kStepWaitMs, *again)) << "the restored sketch is not " << title.quoted() << " but "
                                                       << tq::test::mainWindowOf (desk->input.windowsOf (pid)).name.quoted();

    // An edit is autosaved under the sketch's name, and Ctrl+S writes the file without a chooser.
    drawNotes (*again, w, 1, "restored", 1);
    ASSERT_TRUE (waitFor ([&] { return autosaveFiles (home).size() == 1; }, kAutosaveWaitMs, *again)) << "no autosave";
    EXPECT_TRUE (autosaveFiles (home)[0].getFileName().startsWith ("k2s-autosave-")) << autosaveFiles (home)[0].getFileName();
    desk->input.press (XK_s, { XK_Control_L });
    EXPECT_TRUE (waitFor ([&] { return notesIn (sketch) == 6; }, kStepWaitMs, *again))
        << "Ctrl+S did not write the restored sketch's file; other window: " << otherWindow (*again, w).name;
    EXPECT_EQ (otherWindow (*again, w).window, 0u) << "a window came up: " << otherWindow (*again, w).name;
    ASSERT_EQ (closeAndWait (*again, w), 0);
}

// Two instances on one home: the second, started without a file, draws three more notes and is
// closed first; the first, closed last, keeps its own session. The second's seven notes are not
// dropped: they are kept in an autosave of its own, which the next start names.
TEST_F (StandaloneSession, ASecondInstanceKeepsItsSketchApart)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home);
    writeSession (home, sketchWithNotes (4));

    auto first = start ("primary");
    const auto w1 = mainWindow (*first);
    ASSERT_NE (w1.window, 0u) << "no first window";
    auto second = start ("second");
    const auto w2 = mainWindow (*second);
    ASSERT_NE (w2.window, 0u) << "no second window";
    drawNotes (*second, w2, 3, "second");

    ASSERT_EQ (closeAndWait (*second, w2), 0) << "the second instance did not quit";
    ASSERT_EQ (closeAndWait (*first, w1), 0) << "the first instance did not quit";

    EXPECT_EQ (notesIn (savedSession (home)), 4) << "the session is the first instance's";
    const auto kept = autosaveFiles (home);
    ASSERT_EQ (kept.size(), 1) << "the second instance's sketch was dropped";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kept[0].loadFileAsData (bytes));
    EXPECT_EQ (notesIn (bytes), 7);

    auto next = start ("next");
    ASSERT_NE (mainWindow (*next).window, 0u);
    EXPECT_TRUE (outputSays ("next", "Kept in " + kept[0].getFullPathName()));
    next->signal (SIGTERM);
    ASSERT_EQ (next->wait (kStepWaitMs), 0);
    EXPECT_EQ (notesIn (savedSession (home)), 4);
}

// The newest record of a first instance that did not quit cleanly names as its work a link to
// /dev/zero, and at the next starts a named pipe, a file that cannot be opened, an empty file
// and 300 MB of zeros: each start shows its window, says in one line why the work could not be
// taken up, and removes the record, so that no later start meets it; the session of the last
// clean quit is kept.
TEST_F (StandaloneSession, ARecordWhoseWorkIsADeviceOrAPipeIsSetAside)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home);
    writeSession (home, sketchWithNotes (4));
    const auto records = tq::test::userConfigFolder (home).getChildFile ("Tonquill").getChildFile ("Sessions");
    ASSERT_TRUE (records.createDirectory().wasOk());
    const auto work = dir.child ("work");
    ASSERT_TRUE (work.createDirectory().wasOk());

    struct Case
    {
        juce::File file;
        juce::String step, reason;
    };
    const auto empty = tq::test::makeSparseFile (work, "empty.tq", 0);
    ASSERT_NE (empty, juce::File());
    const Case cases[] = { { tq::test::makeLinkToZeroDevice (work, "x.tq"), "zero", "not a regular file" },
                           { tq::test::makeNamedPipe (work, "fifo.tq"), "fifo", "not a regular file" },
                           { tq::test::makeLinkToUnreadableFile (work, "noread.tq"), "noread", "unreadable (Permission denied)" },
                           { empty, "empty", "not a sketch (too small)" },
                           { tq::test::makeSparseFile (work, "zeros.tq", juce::int64 (300) << 20), "zeros", "not a sketch (bad container)" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        if (c.step == "noread" && c.file == juce::File())
            continue;  // no such file on this system
        ASSERT_NE (c.file, juce::File());
        const auto record = records.getChildFile ("4242-0123456789abcdef0123456789abcdef.session");
        ASSERT_TRUE (record.replaceWithText ("role=primary\nwork=" + c.file.getFullPathName() + "\n"));

        auto program = start (c.step);
        const auto w = mainWindow (*program);
        ASSERT_NE (w.window, 0u) << "no main window";
        EXPECT_FALSE (record.exists()) << "the record stayed";
        EXPECT_TRUE (outputSays (c.step, "The work of the last session could not be read: " + c.file.getFullPathName() + ": "
                                             + c.reason + "; its session record was removed"));
        EXPECT_FALSE (outputSays (c.step, "was kept"));
        ASSERT_EQ (closeAndWait (*program, w), 0);
        EXPECT_EQ (notesIn (savedSession (home)), 4);
    }
}

// A home on a small file system: with the disk full, the quit says that the session could not
// be saved and the program stays open; once space is freed, the next quit saves it.
TEST_F (StandaloneSession, AQuitOnAFullDiskSaysSoAndStaysOpen)
{
    const auto& home = desk->home;
    if (! homeOnSmallDisk())
        GTEST_SKIP() << "cannot mount a small file system for the home (needs root)";

    auto program = start ("full");
    const auto w = mainWindow (*program);
    ASSERT_NE (w.window, 0u) << "no main window";
    drawNotes (*program, w, 1, "full");

    // The disk filled to the last block.
    const auto filler = home.getChildFile ("filler");
    {
        const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE (fd, 0);
        const std::vector<char> block (65536, 'x');
        for (size_t size = block.size(); size > 0; size /= 2)
            while (::write (fd, block.data(), size) > 0) {}
        ::close (fd);
    }

    ASSERT_TRUE (quitShowsABox (*program, w, "full-disk")) << "the quit on a full disk said nothing or did not stay open";
    EXPECT_FALSE (outputSays ("full", "Settings and the session cannot be saved")) << "the disk had room at the start";
    EXPECT_EQ (notesIn (savedSession (home)), 4);
    EXPECT_TRUE (outputSays ("full", "Could not save the session: Tonquill could not save its session to "
                                         + stateFileIn (home).getFullPathName() + ": the disk is full.  The sketch is still "
                                         "open: free some space and quit again"));

    ASSERT_TRUE (filler.deleteFile());
    program->signal (SIGTERM);
    EXPECT_EQ (program->wait (kStepWaitMs), 0) << "the quit after freeing space did not end the program";
    EXPECT_EQ (notesIn (savedSession (home)), 5);
}

// A home that turned read-only: the quit says so, without advice about space, and stays open;
// once the home can be written again, the next quit saves the session.
TEST_F (StandaloneSession, AQuitOnAReadOnlyHomeSaysWhy)
{
    const auto& home = desk->home;
    if (! homeOnSmallDisk())
        GTEST_SKIP() << "cannot mount a small file system for the home (needs root)";

    auto program = start ("read-only");
    const auto w = mainWindow (*program);
    ASSERT_NE (w.window, 0u) << "no main window";
    drawNotes (*program, w, 1, "read-only");
    // A read-only view laid over the home: the files the program holds open stay on the mount
    // below, and every name it looks up now meets the read-only one.
    const auto* at = home.getFullPathName().toRawUTF8();
    ASSERT_EQ (::mount (at, at, nullptr, MS_BIND, nullptr), 0);
    mounts.push_back (home);
    ASSERT_EQ (::mount (nullptr, at, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

    ASSERT_TRUE (quitShowsABox (*program, w, "read-only")) << "the quit on a read-only home said nothing or did not stay open";
    const auto out = dir.child ("read-only.out").loadFileAsString();
    EXPECT_TRUE (out.contains ("Could not save the session: Tonquill could not save its session to "
                               + stateFileIn (home).getFullPathName() + ": the disk is read-only.  The sketch is still open: "
                               "once it can be written, quit again")) << out;
    EXPECT_FALSE (out.contains ("free some space"));

    unmount (home);  // the read-only view
    program->signal (SIGTERM);
    EXPECT_EQ (program->wait (kStepWaitMs), 0) << "the quit after the home could be written did not end the program";
    EXPECT_EQ (notesIn (savedSession (home)), 5);
}

// A read-only home without the state file's folder (never made, or removed): the quit gives the
// reason of the home it would be made in, not that the folder is missing.
TEST_F (StandaloneSession, AQuitOnAReadOnlyHomeWithoutTheStateFolderSaysWhy)
{
    const auto& home = desk->home;
    if (! homeOnSmallDisk())
        GTEST_SKIP() << "cannot mount a small file system for the home (needs root)";

    auto program = start ("read-only-bare");
    const auto w = mainWindow (*program);
    ASSERT_NE (w.window, 0u) << "no main window";
    drawNotes (*program, w, 1, "read-only-bare");
    ASSERT_TRUE (stateFileIn (home).getParentDirectory().deleteRecursively());
    const auto* at = home.getFullPathName().toRawUTF8();
    ASSERT_EQ (::mount (at, at, nullptr, MS_BIND, nullptr), 0);
    mounts.push_back (home);
    ASSERT_EQ (::mount (nullptr, at, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

    ASSERT_TRUE (quitShowsABox (*program, w, "read-only-bare")) << "the quit on a read-only home said nothing or did not stay open";
    const auto out = dir.child ("read-only-bare.out").loadFileAsString();
    EXPECT_TRUE (out.contains ("Could not save the session: Tonquill could not save its session to "
                               + stateFileIn (home).getFullPathName() + ": the disk is read-only.")) << out;
    EXPECT_FALSE (out.contains ("No such file or directory")) << out;

    unmount (home);
    program->signal (SIGTERM);
    program->wait (kStepWaitMs);
}

// A start on a home that takes no files, read-only or full: said at once, not first at the quit,
// and once.
TEST_F (StandaloneSession, AStartOnAHomeThatTakesNoFilesSaysSo)
{
    struct Case
    {
        const char* name;
        bool readOnly;
        const char* reason;
    };
    for (const auto& c : { Case { "start-read-only", true, "the disk is read-only" }, Case { "start-full", false, "the disk is full" } })
    {
        SCOPED_TRACE (c.name);
        const auto& home = desk->home;
        if (! homeOnSmallDisk())
            GTEST_SKIP() << "cannot mount a small file system for the home (needs root)";
        const auto* at = home.getFullPathName().toRawUTF8();
        if (c.readOnly)
        {
            ASSERT_EQ (::mount (at, at, nullptr, MS_BIND, nullptr), 0);
            mounts.push_back (home);
            ASSERT_EQ (::mount (nullptr, at, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        }
        else
        {
            const int fd = ::open (home.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE (fd, 0);
            const std::vector<char> block (65536, 'x');
            for (size_t size = block.size(); size > 0; size /= 2)
                while (::write (fd, block.data(), size) > 0) {}
            ::close (fd);
        }

        auto program = start (c.name);
        const auto w = mainWindow (*program);
        ASSERT_NE (w.window, 0u) << "no main window";
        const juce::String said ("Tonquill: Settings and the session cannot be saved: ");
        EXPECT_TRUE (waitFor ([&] { return outputSays (c.name, said); }, kStepWaitMs, *program)) << "nothing said at the start";
        const auto out = dir.child (juce::String (c.name) + ".out").loadFileAsString();
        const auto line = out.fromFirstOccurrenceOf (said, true, false).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (line.contains (juce::String (c.reason) + ". Save the sketch elsewhere with File > Save Sketch As")) << line;
        EXPECT_FALSE (out.fromFirstOccurrenceOf (said, false, false).contains (said)) << "said more than once";
        program->signal (SIGKILL);
        program->wait (kStepWaitMs);
        while (! mounts.empty())
            unmount (mounts.back());
    }
}

// Temporary files of a save and an autosave that were killed halfway: the start removes those
// nobody holds, beside the session's sketch and in the autosave folder; one that a running save
// holds (here: the test) stays.
TEST_F (StandaloneSession, TheStartRemovesTemporaryFilesOfKilledSaves)
{
    const auto& home = desk->home;
    tq::test::writeSeenUserSettings (home);
    const auto sketch = dir.child ("sketches").getChildFile ("song.tq");
    ASSERT_TRUE (sketch.getParentDirectory().createDirectory().wasOk());
    const auto state = sketchWithNotes (4, sketch);
    ASSERT_TRUE (sketch.replaceWithData (state.getData(), state.getSize()));
    writeSession (home, state);

    const juce::String hex ("0123456789abcdef0123456789abcdef"), other ("fedcba9876543210fedcba9876543210");
    ASSERT_TRUE (autosavesIn (home).createDirectory().wasOk());
    const auto leftAutosave = autosavesIn (home).getChildFile ("song-autosave-20260101-101010.tq.tmp-" + hex);
    const auto leftSave = sketch.getSiblingFile ("song.tq.tmp-" + hex);
    const auto heldSave = sketch.getSiblingFile ("song.tq.tmp-" + other);
    const auto notOurs = sketch.getSiblingFile ("notes.txt.tmp-" + hex);
    for (const auto& f : { leftAutosave, leftSave, heldSave, notOurs })
        ASSERT_TRUE (f.replaceWithText ("half a sketch"));
    const int holder = ::open (heldSave.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (holder, 0);
    ASSERT_EQ (::flock (holder, LOCK_EX | LOCK_NB), 0);

    auto program = start ("sweep");
    const bool cleared = waitFor ([&] { return ! leftAutosave.exists() && ! leftSave.exists(); }, kWindowWaitMs, *program);
    ::close (holder);
    EXPECT_TRUE (cleared) << "the temporary files of killed saves stayed";
    EXPECT_TRUE (heldSave.existsAsFile()) << "a temporary file a save holds went";
    EXPECT_TRUE (notOurs.existsAsFile());
    EXPECT_TRUE (sketch.existsAsFile());
    program->signal (SIGTERM);
    program->wait (kStepWaitMs);
}

} // namespace
