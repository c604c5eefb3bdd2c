// Autosave with injected clocks: the interval, the change and emptiness tests, the folder and
// base-name rules, suffix stripping, legal names, pruning by modification time, and a failing
// write said once in the roll's banner.

#include "SketchFileFixture.h"

#include "editor/files/AutosaveNames.h"
#include "platform/FolderWriteCheck.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tq::test
{
namespace
{

class Autosave : public SketchFileTest
{
protected:
    void SetUp() override
    {
        SketchFileTest::SetUp();
        auto& s = AppSettings::getInstance();
        s.autosaveEnabled = true;
        s.autosaveNextToSketch = false;
        s.autosaveIntervalMin = 2;
        s.autosaveKeep = 10;
        useClocks();
        autosaveFolder().deleteRecursively();  // the folder is shared by the whole run
    }

    void useClocks()
    {
        editor->sketchFiles.monotonicMs = [this] { return monoMs; };
        editor->sketchFiles.wallClock = [this] { return wall; };
        editor->sketchFiles.editorTag = "3fa";
    }

    // One tick at the given monotonic time; the wall clock moves on a second each tick.
    void tickAt (double ms)
    {
        monoMs = ms;
        wall = wall + juce::RelativeTime::seconds (1.0);
        editor->autosaveSketch();
    }

    juce::Array<juce::File> autosavesIn (const juce::File& dir) const
    {
        auto files = dir.findChildFiles (juce::File::findFiles, false, "*-autosave-*.tq");
        files.sort();
        return files;
    }

    juce::File autosaveFolder() const { return getAutosavesFolder(); }

    static constexpr double kInterval = 2 * 60000.0;
    double monoMs = 0.0;
    juce::Time wall { 2026, 0, 2, 3, 4, 5, 0, true };
};

TEST_F (Autosave, WritesOnceAnIntervalPassedWithChanges)
{
    tickAt (0.0);  // the first tick starts the clock
    tickAt (kInterval - 1.0);
    EXPECT_TRUE (autosavesIn (autosaveFolder()).isEmpty());

    tickAt (kInterval);
    auto files = autosavesIn (autosaveFolder());
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Untitled-3fa-autosave-20260102-03"));
    EXPECT_EQ (editor->sketchFiles.lastSavedVersion, version());
    EXPECT_TRUE (editor->roll.hintText.startsWith ("Autosaved 03:"));
    const auto doc = readSketch (files[0]);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getStringAttribute ("revisionKind"), "autosave");

    // No change: the interval passes and the clock moves on.
    tickAt (2 * kInterval);
    EXPECT_EQ (autosavesIn (autosaveFolder()).size(), 1);
    // A change just after that interval is saved one full interval later.
    processor->mainSequence.addNote (62, 1.0, 1.0);
    tickAt (2 * kInterval + 10.0);
    tickAt (3 * kInterval - 1.0);
    EXPECT_EQ (autosavesIn (autosaveFolder()).size(), 1);
    tickAt (3 * kInterval);
    EXPECT_EQ (autosavesIn (autosaveFolder()).size(), 2);
}

TEST_F (Autosave, WallClockSetBackDoesNotStopIt)
{
    tickAt (0.0);
    wall = wall - juce::RelativeTime::days (3.0);
    tickAt (kInterval);
    ASSERT_EQ (autosavesIn (autosaveFolder()).size(), 1);
    EXPECT_TRUE (autosavesIn (autosaveFolder())[0].getFileName().contains ("-autosave-20251230-"));
}

TEST_F (Autosave, NothingWhenDisabledEmptyOrUnchanged)
{
    AppSettings::getInstance().autosaveEnabled = false;
    tickAt (0.0);
    tickAt (kInterval);
    AppSettings::getInstance().autosaveEnabled = true;

    // An empty sketch (main sequence and every pattern) is never written.
    processor->mainSequence.clear();
    tickAt (10 * kInterval);
    tickAt (11 * kInterval);
    EXPECT_TRUE (autosavesIn (autosaveFolder()).isEmpty());

    // Unchanged since a save.
    processor->mainSequence.addNote (60, 0.0, 1.0);
    editor->onSaveSketchAsChosen (folder.getChildFile ("Song.tq"));
    tickAt (12 * kInterval);
    EXPECT_TRUE (autosavesIn (autosaveFolder()).isEmpty());
    EXPECT_TRUE (autosavesIn (folder).isEmpty());
}

TEST_F (Autosave, FolderAndBaseNameFollowTheSketch)
{
    struct Case
    {
        const char* sketchName;  // empty: never saved
        bool nextToSketch, deleteSketch;
        const char* base;
        bool inSketchFolder;
    };
    for (const auto& c : { Case { "Song.tq", false, false, "Song", false },
                           Case { "Song.tq", true, false, "Song", true },
                           Case { "Song.tq", true, true, "Song", false },
                           Case { "Song-autosave-20250101-101010.tq", false, false, "Song", false },
                           Case { "Mix-autosave-take2.tq", false, false, "Mix-autosave-take2", false },
                           Case { "", false, false, "Untitled-3fa", false } })
    {
        SCOPED_TRACE (c.sketchName);
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        useClocks();
        autosaveFolder().deleteRecursively();
        for (const auto& f : autosavesIn (folder))
            f.deleteFile();
        AppSettings::getInstance().autosaveNextToSketch = c.nextToSketch;
        const auto sketch = juce::String (c.sketchName).isEmpty() ? juce::File() : folder.getChildFile (c.sketchName);
        if (sketch != juce::File())
        {
            saveAsReplacing (sketch);
            processor->mainSequence.addNote (64, 2.0, 1.0);
            if (c.deleteSketch)
                sketch.deleteFile();
        }

        tickAt (0.0);
        tickAt (kInterval);
        const auto files = autosavesIn (c.inSketchFolder ? folder : autosaveFolder());
        ASSERT_EQ (files.size(), 1);
        const auto name = files[0].getFileName();
        EXPECT_TRUE (name.startsWith (juce::String (c.base) + "-autosave-2026")) << name;
        EXPECT_TRUE (autosave::isAutosaveOf (files[0], c.base)) << name;
        // The sketch's own path is written unchanged and stays the open sketch.
        EXPECT_EQ (processor->getSketchFile(), sketch);
        EXPECT_EQ (readSketch (files[0])->getStringAttribute ("sketchPath"), sketch == juce::File() ? "" : sketch.getFullPathName());
    }
}

TEST_F (Autosave, InstanceNamesAreMadeLegal)
{
    processor->instanceName = "Lead: \"A\" <b>?";
    tickAt (0.0);
    tickAt (kInterval);
    const auto files = autosavesIn (autosaveFolder());
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Lead A b-3fa-autosave-")) << files[0].getFileName();
}

TEST (AutosaveNames, SuffixIsCutOnlyBeforeAStamp)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    for (const auto& c : { Case { "Song-autosave-20260102-030405", "Song" },
                           Case { "Song-autosave-20260102-030405-autosave-20260103-000000", "Song" },
                           Case { "Song-autosave-take2-autosave-20260102-030405", "Song-autosave-take2" },
                           Case { "Mix-autosave-take2", "Mix-autosave-take2" },
                           Case { "Mix-autosave-20260102-0304", "Mix-autosave-20260102-0304" },
                           Case { "Mix-autosave-20260102x030405", "Mix-autosave-20260102x030405" },
                           Case { "-autosave-20260102-030405", "-autosave-20260102-030405" },
                           Case { "Song-autosave-20260102-030405 copy", "Song" } })
        EXPECT_EQ (autosave::stripSuffix (c.in), juce::String (c.out)) << c.in;

    juce::Random r (7);
    for (int i = 0; i < 200; ++i)
    {
        const auto tag = autosave::makeEditorTag (r);
        EXPECT_TRUE (tag.length() >= 1 && tag.length() <= 4 && tag.containsOnly ("0123456789abcdef")) << tag;
        EXPECT_TRUE (tag == "0" || ! tag.startsWith ("0")) << tag;
    }
}

TEST_F (Autosave, PruningKeepsTheNewestOfItsOwnBaseName)
{
    AppSettings::getInstance().autosaveKeep = 3;
    const auto dir = autosaveFolder();
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const auto base = juce::String ("Untitled-3fa");
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::days (10.0);
    std::vector<juce::File> mine;
    // Names sort against their age, so only the modification time can order them.
    for (int i = 0; i < 5; ++i)
    {
        const auto f = dir.getChildFile (base + "-autosave-2030010" + juce::String (5 - i) + "-000000.tq");
        ASSERT_TRUE (f.replaceWithText ("old " + juce::String (i)));
        ASSERT_TRUE (f.setLastModificationTime (start + juce::RelativeTime::hours (i)));
        mine.push_back (f);
    }
    const std::vector<juce::File> others { dir.getChildFile ("Other-autosave-20200101-000000.tq"),
                                           dir.getChildFile (base + "-autosave-final.tq"),
                                           dir.getChildFile (base + "-x-autosave-20200101-000000.tq") };
    for (const auto& f : others)
    {
        ASSERT_TRUE (f.replaceWithText ("keep"));
        f.setLastModificationTime (start - juce::RelativeTime::days (100.0));
    }

    tickAt (0.0);
    tickAt (kInterval);
    // The new file and the two newest old ones stay.
    EXPECT_FALSE (mine[0].existsAsFile());
    EXPECT_FALSE (mine[1].existsAsFile());
    EXPECT_FALSE (mine[2].existsAsFile());
    EXPECT_TRUE (mine[3].existsAsFile());
    EXPECT_TRUE (mine[4].existsAsFile());
    for (const auto& f : others)
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();
    int ours = 0;
    for (const auto& f : autosavesIn (dir))
        ours += autosave::isAutosaveOf (f, base) ? 1 : 0;
    EXPECT_EQ (ours, 3);
}

// What a killed autosave leaves: a temporary file beside the stamped name. Pruning removes the
// base's ones that no writer holds; one a writer holds (the lock of a running instance's save),
// another base's and a name that is no temporary file stay.
TEST_F (Autosave, PruningRemovesTheTemporaryFilesOfKilledAutosaves)
{
    const auto dir = autosaveFolder();
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const juce::String base ("Untitled-3fa"), hex ("0123456789abcdef0123456789abcdef");
    const auto left = dir.getChildFile (base + "-autosave-20260101-101010.tq.tmp-" + hex);
    const auto held = dir.getChildFile (base + "-autosave-20260101-101011.tq.tmp-" + hex);
    const auto other = dir.getChildFile ("Other-autosave-20260101-101010.tq.tmp-" + hex);
    const auto shortName = dir.getChildFile (base + "-autosave-20260101-101012.tq.tmp-0123");
    for (const auto& f : { left, held, other, shortName })
        ASSERT_TRUE (f.replaceWithText ("half an autosave"));
    const int holder = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (holder, 0);
    ASSERT_EQ (::flock (holder, LOCK_EX | LOCK_NB), 0);

    tickAt (0.0);
    tickAt (kInterval);
    ASSERT_EQ (autosavesIn (dir).size(), 1);
    EXPECT_FALSE (left.exists());
    EXPECT_TRUE (held.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (shortName.existsAsFile());
    ::close (holder);
}

TEST_F (Autosave, AFailedWriteTriesAgainAfterTheNextInterval)
{
    const auto dir = autosaveFolder();
    dir.getParentDirectory().createDirectory();
    dir.deleteRecursively();
    ASSERT_TRUE (dir.replaceWithText ("a file where the folder should be"));
    const auto saved = editor->sketchFiles.lastSavedVersion;

    tickAt (0.0);
    tickAt (kInterval);
    EXPECT_EQ (editor->sketchFiles.lastSavedVersion, saved);
    EXPECT_TRUE (warnings.empty());  // quiet

    ASSERT_TRUE (dir.deleteFile());
    tickAt (kInterval + 1000.0);
    EXPECT_TRUE (autosavesIn (dir).isEmpty());  // not before a full interval
    tickAt (2 * kInterval);
    EXPECT_EQ (autosavesIn (dir).size(), 1);
}

// Files this process writes stop at `bytes` (the write past it fails with EFBIG, as on a disk
// that fills while the file is written), while the guard lives.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ok = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }
    rlimit saved {};
    void (*previousHandler) (int) = SIG_DFL;
    bool ok = false;
};

// Runs a program and waits for it; its exit code, -1 when it could not run.
int runProgram (const juce::StringArray& args)
{
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    child.readAllProcessOutput();
    return child.waitForProcessToFinish (30000) ? static_cast<int> (child.getExitCode()) : -1;
}

// A small tmpfs mounted on `folder` while the guard lives (where the superuser may mount),
// filled to the last byte by fill().
struct TinyDisk
{
    explicit TinyDisk (const juce::File& where) : folder (where)
    {
        mounted = folder.createDirectory().wasOk()
                  && runProgram ({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder.getFullPathName() }) == 0;
    }
    ~TinyDisk()
    {
        if (mounted)
            runProgram ({ "umount", folder.getFullPathName() });
    }
    void fill() const
    {
        juce::FileOutputStream out (folder.getChildFile ("filler"));
        const juce::HeapBlock<char> chunk (4096, true);
        for (int i = 0; i < 64 && out.openedOk() && out.write (chunk, 4096); ++i)
        {
            out.flush();
            if (out.getStatus().failed())
                break;
        }
    }
    void empty() const { folder.getChildFile ("filler").deleteFile(); }

    juce::File folder;
    bool mounted = false;
};

// Autosaves that cannot be written, made real without relying on permissions (the tests may run
// as the superuser): the folder's place taken by a file, a write that stops part way, and a full
// disk where one can be mounted. The banner says it once with the folder and the reason while
// the failures go on, the next interval tries again, a written autosave clears it, and a new
// failure is said again.
TEST_F (Autosave, AFailingWriteIsSaidOnceUntilOneIsWrittenAgain)
{
    enum class Kind
    {
        fileInPlace,
        sizeLimit,
        fullDisk
    };
    struct Case
    {
        const char* name;
        Kind kind;
        const char* reason;  // what the banner gives as the reason
    };
    for (const auto& c : { Case { "a file in the folder's place", Kind::fileInPlace, "Not a directory" },
                           Case { "a write that stops part way", Kind::sizeLimit, "File too large" },
                           Case { "a full disk", Kind::fullDisk, "the disk is full" } })
    {
        SCOPED_TRACE (c.name);
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        useClocks();
        const auto dir = autosaveFolder();
        dir.deleteRecursively();
        ASSERT_TRUE (dir.getParentDirectory().createDirectory().wasOk());
        std::optional<TinyDisk> disk;
        if (c.kind == Kind::fullDisk)
        {
            disk.emplace (dir);
            if (! disk->mounted)
            {
                std::cout << "[  SKIPPED ] " << c.name << ": no tmpfs could be mounted here" << std::endl;
                continue;
            }
        }
        const auto breakIt = [&]
        {
            if (c.kind == Kind::fileInPlace)
            {
                dir.deleteRecursively();
                ASSERT_TRUE (dir.replaceWithText ("a file where the folder should be"));
            }
            if (c.kind == Kind::fullDisk)
                disk->fill();
        };
        const auto mendIt = [&]
        {
            if (c.kind == Kind::fileInPlace)
            {
                ASSERT_TRUE (dir.deleteFile());
            }
            if (c.kind == Kind::fullDisk)
                disk->empty();
        };
        // One autosave tick with the failure in force.
        const auto failingTick = [&] (double ms)
        {
            if (c.kind != Kind::sizeLimit)
            {
                tickAt (ms);
                return;
            }
            ASSERT_TRUE (dir.createDirectory().wasOk());
            const ScopedFileSizeLimit limit (512);
            ASSERT_TRUE (limit.ok);
            tickAt (ms);
        };
        auto& roll = editor->roll;
        const auto clearBanner = [&roll]
        {
            roll.canvas.bannerTitle.clear();
            roll.canvas.bannerText.clear();
            roll.canvas.bannerVisible = false;
        };
        breakIt();
        clearBanner();

        tickAt (0.0);
        failingTick (kInterval);
        EXPECT_TRUE (autosavesIn (dir).isEmpty());
        EXPECT_EQ (roll.canvas.bannerTitle, "Autosave cannot write");
        EXPECT_TRUE (roll.canvas.bannerText.startsWith (platform::pathForNotice (dir) + ": " + c.reason)) << roll.canvas.bannerText;
        EXPECT_TRUE (roll.canvas.bannerText.contains ("tried again every 2 minutes")) << roll.canvas.bannerText;
        EXPECT_TRUE (warnings.empty()) << "no box over the work";
        EXPECT_TRUE (dir.findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty());

        // Still failing, with more edits: tried again, not said again.
        clearBanner();
        processor->mainSequence.addNote (64, 2.0, 1.0);
        failingTick (2 * kInterval);
        EXPECT_TRUE (autosavesIn (dir).isEmpty());
        EXPECT_EQ (roll.canvas.bannerTitle, "");

        // The cause gone: the next interval writes it and says so in the hint.
        mendIt();
        tickAt (3 * kInterval);
        EXPECT_EQ (autosavesIn (dir).size(), 1);
        EXPECT_TRUE (roll.hintText.startsWith ("Autosaved ")) << roll.hintText;
        EXPECT_TRUE (roll.hintText.endsWith (" - it can write again")) << roll.hintText;
        EXPECT_EQ (roll.canvas.bannerTitle, "");

        // Failing anew after that: said again, once.
        processor->mainSequence.addNote (65, 3.0, 1.0);
        breakIt();
        failingTick (4 * kInterval);
        EXPECT_EQ (roll.canvas.bannerTitle, "Autosave cannot write");
        clearBanner();
        processor->mainSequence.addNote (66, 4.0, 1.0);
        failingTick (5 * kInterval);
        EXPECT_EQ (roll.canvas.bannerTitle, "");
        disk.reset();
        dir.deleteRecursively();
    }
}

// While the synth page covers the roll the banner waits, and says it once the roll shows.
TEST_F (Autosave, AFailureFoundBehindTheSynthPageIsSaidWhenTheRollShows)
{
    const auto dir = autosaveFolder();
    ASSERT_TRUE (dir.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (dir.replaceWithText ("a file where the folder should be"));
    auto& roll = editor->roll;
    roll.canvas.bannerTitle.clear();
    editor->setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    ASSERT_FALSE (roll.isVisible());
    tickAt (0.0);
    tickAt (kInterval);
    EXPECT_EQ (roll.canvas.bannerTitle, "");
    editor->setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    tickAt (kInterval + 100.0);
    EXPECT_EQ (roll.canvas.bannerTitle, "Autosave cannot write");
    dir.deleteFile();
}

} // namespace
} // namespace tq::test
