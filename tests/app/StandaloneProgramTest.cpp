// The standalone program end to end: start-up with file arguments, the hand-over from later
// starts, "--selftest" and a clean exit. Each test gives the programs a private home and
// runtime folder; the program appends every queued file to $TQ_TEST_OPEN_LOG.

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using tq::test::Process;

struct Program
{
    const char* name;
    const char* path;
};

void PrintTo (const Program& p, std::ostream* os)
{
    *os << p.name;
}

std::vector<Program> programs()
{
    std::vector<Program> list;
#ifdef TQ_STANDALONE_TQ_TEST_STANDALONE_PROGRAM
    list.push_back ({ "TestProcessor", TQ_STANDALONE_TQ_TEST_STANDALONE_PROGRAM });
#endif
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    list.push_back ({ "Tonquill", TQ_STANDALONE_TONQUILL_PROGRAM });
#endif
    return list;
}

constexpr int startTimeoutMs = 90000;

class StandaloneProgramTest : public ::testing::TestWithParam<std::tuple<Program, bool>>
{
protected:
    void SetUp() override
    {
        program = std::get<0> (GetParam()).path;
        windowed = std::get<1> (GetParam());
        if (windowed)
            TQ_SKIP_WITHOUT_DISPLAY();

        home = dir.child ("home");
        runtime = dir.child ("run");
        home.createDirectory();
        runtime.createDirectory();
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        sketchA = dir.child ("first.tq");
        sketchB = dir.child ("second sketch.tq");
        sketchC = dir.child ("third.tq");
        for (auto* f : { &sketchA, &sketchB, &sketchC })
            f->replaceWithText ("<Tonquill/>");
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& f : dir.get().findChildFiles (juce::File::findFiles, false, "*.out"))
                std::cerr << "---- " << f.getFileName() << "\n" << f.loadFileAsString() << "\n";
    }

    static std::string unheldDisplay()
    {
        for (int n = 6000; n < 7000; ++n)
            if (! juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists()
                && ! juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                return ":" + std::to_string (n);
        return ":6999";
    }

    // Started in `folder` (the test's folder by default).
    std::unique_ptr<Process> start (const std::vector<std::string>& args, const juce::String& tag, juce::File folder = {})
    {
        std::map<std::string, std::string> env {
            { "HOME", home.getFullPathName().toStdString() },
            { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
            { "TMPDIR", dir.get().getFullPathName().toStdString() },
            { "TQ_TEST_OPEN_LOG", log (tag).getFullPathName().toStdString() },
        };
        for (const auto& [name, value] : extraEnvironment)
            env[name] = value;
        if (! windowed)
        {
            // Without a display the program ends unless asked to run without its window. An
            // empty DISPLAY would make the framework try ":0", which a desktop or another
            // test's server may hold: the program is given a display no server holds.
            env["DISPLAY"] = unheldDisplay();
            env["TQ_TEST_WINDOWLESS"] = windowless ? "1" : "";
        }
        else
        {
            // The X libraries, which the framework loads and unloads at run time, keep
            // allocations to the end; leaks are checked in the runs without a display.
            const char* asan = std::getenv ("ASAN_OPTIONS");
            env["ASAN_OPTIONS"] = std::string (asan != nullptr ? asan : "") + ":detect_leaks=0";
        }
        auto p = std::make_unique<Process> (program, args, env, dir.child (tag + ".out"), folder != juce::File() ? folder : dir.get());
        EXPECT_TRUE (p->started());
        return p;
    }

    juce::File log (const juce::String& tag) const { return dir.child (tag + ".log"); }

    // Waits until the instance listens for later starts' files (or it ended or time ran out).
    bool listening (Process& p) const
    {
        const auto socket = runtime.getChildFile ("tonquill/TonquillStandaloneOpen.socket");
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;
        while (! socket.exists() && p.running() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (50);
        return socket.exists();
    }

    juce::StringArray queued (const juce::String& tag) const
    {
        juce::StringArray lines;
        lines.addLines (log (tag).loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // Waits until the instance's queue has this many entries (or it ended or time ran out).
    juce::StringArray waitForQueued (const juce::String& tag, int count, Process& p)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;
        while (queued (tag).size() < count && p.running() && juce::Time::getMillisecondCounter() < end)
        {
            p.wait (0);
            juce::Thread::sleep (50);
        }
        return queued (tag);
    }

    // The queue's lines as the bytes written.
    std::vector<std::string> rawQueued (const juce::String& tag) const
    {
        std::ifstream in (log (tag).getFullPathName().toStdString(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline (in, line);)
            if (! line.empty())
                lines.push_back (line);
        return lines;
    }

    static std::string path (const juce::File& f) { return f.getFullPathName().toStdString(); }

    tq::test::TempFolder dir;
    std::string program;
    bool windowed = true;
    bool windowless = true;  // without a display: the test hook that keeps the program running
    std::map<std::string, std::string> extraEnvironment;  // over the above; an empty value unsets
    juce::File home, runtime, sketchA, sketchB, sketchC;
};

TEST_P (StandaloneProgramTest, LaterStartsHandTheirFilesToTheFirstInstance)
{
    // A relative name is taken in the folder the program starts in; options are no files.
    auto first = start ({ path (sketchA), "relative.tq", "--selftest-out=x.txt" }, "first");
    const juce::StringArray firstFiles { sketchA.getFullPathName(), dir.child ("relative.tq").getFullPathName() };
    ASSERT_EQ (waitForQueued ("first", 2, *first), firstFiles);
    ASSERT_TRUE (first->running());

    // A start with files hands them over, a missing one too, and ends at once, without a
    // window of its own.
    auto second = start ({ path (sketchB), path (dir.child ("missing.tq")) }, "second");
    EXPECT_EQ (second->wait (startTimeoutMs), 0);
    EXPECT_TRUE (queued ("second").isEmpty());
    auto handed = firstFiles;
    handed.addArray ({ sketchB.getFullPathName(), dir.child ("missing.tq").getFullPathName() });
    EXPECT_EQ (waitForQueued ("first", 4, *first), handed);

    // A start without files runs as a second instance; files of a third start still go to
    // the first.
    auto plain = start ({}, "plain");
    juce::Thread::sleep (2000);
    ASSERT_TRUE (plain->running());
    auto third = start ({ path (sketchC) }, "third");
    EXPECT_EQ (third->wait (startTimeoutMs), 0);
    EXPECT_EQ (waitForQueued ("first", 5, *first).size(), 5);
    EXPECT_EQ (queued ("first")[4], sketchC.getFullPathName());
    EXPECT_TRUE (queued ("plain").isEmpty());

    // The first instance ends cleanly and takes its socket with it; the running second
    // instance does not take over, the next start with a file becomes the listener.
    first->signal (SIGINT);
    EXPECT_EQ (first->wait (startTimeoutMs), 0);
    EXPECT_FALSE (runtime.getChildFile ("tonquill/TonquillStandaloneOpen.socket").exists());
    EXPECT_TRUE (home.getChildFile (".Tonquill/Tonquill.settings").existsAsFile());

    auto next = start ({ path (sketchB) }, "next");
    EXPECT_EQ (waitForQueued ("next", 1, *next), juce::StringArray (sketchB.getFullPathName()));
    EXPECT_TRUE (next->running());

    for (auto* p : { plain.get(), next.get() })
    {
        p->signal (SIGINT);
        EXPECT_EQ (p->wait (startTimeoutMs), 0);
    }
}

// A later start names its files as a user types them in a terminal: relative to the folder it
// starts in, or not there at all. Each goes to the running instance as a full path, and the
// later start ends at once without a window of its own.
TEST_P (StandaloneProgramTest, RelativeAndMissingNamesOfALaterStartGoToTheRunningInstance)
{
    auto first = start ({}, "first");
    ASSERT_TRUE (listening (*first)) << "the first instance does not listen";

    const auto sub = dir.child ("sub");
    ASSERT_TRUE (sub.createDirectory());
    struct Case
    {
        std::string argument;
        juce::File folder, expected;
    };
    const Case cases[] = {
        { "first.tq", dir.get(), sketchA },
        { "../third.tq", sub, sketchC },
        { "not-there.tq", sub, sub.getChildFile ("not-there.tq") },
        { path (dir.child ("gone/missing.tq")), sub, dir.child ("gone/missing.tq") },
    };
    juce::StringArray expected;
    int n = 0;
    for (const auto& c : cases)
    {
        const auto tag = "later" + juce::String (++n);
        auto later = start ({ c.argument }, tag, c.folder);
        EXPECT_EQ (later->wait (startTimeoutMs), 0) << c.argument << ": the later start did not hand its file over";
        EXPECT_TRUE (queued (tag).isEmpty()) << c.argument << ": the later start opened it itself";
        expected.add (c.expected.getFullPathName());
        EXPECT_EQ (waitForQueued ("first", n, *first), expected) << c.argument;
    }

    first->signal (SIGINT);
    EXPECT_EQ (first->wait (startTimeoutMs), 0);
}

// Any name the system allows goes to the running instance as it is: double quotes, a backslash
// and spaces, on the first start as on a later one.
TEST_P (StandaloneProgramTest, PathsWithQuotesAreOpenedAndHandedOver)
{
    const auto quoted = dir.child ("say \"hi\".tq");
    const auto mixed = dir.child ("a \\\"b\" 'c'.tq");
    const auto bare = dir.child ("x\"y.tq");
    for (const auto& f : { quoted, mixed, bare })
        ASSERT_TRUE (f.replaceWithText ("<Tonquill/>"));

    auto first = start ({ path (quoted) }, "first");
    ASSERT_EQ (waitForQueued ("first", 1, *first), juce::StringArray (quoted.getFullPathName()));

    auto second = start ({ path (mixed), path (bare), path (sketchA) }, "second");
    EXPECT_EQ (second->wait (startTimeoutMs), 0) << "the second start did not hand its files over";
    EXPECT_TRUE (queued ("second").isEmpty());
    const juce::StringArray expected { quoted.getFullPathName(), mixed.getFullPathName(), bare.getFullPathName(),
                                       sketchA.getFullPathName() };
    EXPECT_EQ (waitForQueued ("first", 4, *first), expected);

    first->signal (SIGINT);
    EXPECT_EQ (first->wait (startTimeoutMs), 0);
}

// What a later start names is the running instance's to open or refuse: a folder, a named pipe
// and a link to a device (each called "x.tq"-like, as a user may), and a name whose bytes are no
// UTF-8, each reach the first instance's queue byte for byte, and the later start ends at once
// without a window of its own.
TEST_P (StandaloneProgramTest, NamesThatAreNoPlainFileOrNoUtf8GoToTheRunningInstance)
{
    auto first = start ({}, "first");
    ASSERT_TRUE (listening (*first)) << "the first instance does not listen";

    const auto folder = dir.child ("folder.tq");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = dir.child ("pipe.tq");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = dir.child ("zero.tq");
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const std::string latin1 = path (dir.get()) + "/caf\xe9 \xff.tq";
    {
        std::ofstream out (latin1, std::ios::binary);
        out << "<Tonquill/>";
    }
    ASSERT_EQ (::access (latin1.c_str(), F_OK), 0);

    std::vector<std::string> expected;
    int n = 0;
    for (const auto& name : { path (folder), path (fifo), path (zero), latin1 })
    {
        const auto tag = "later" + juce::String (++n);
        auto later = start ({ name }, tag);
        EXPECT_EQ (later->wait (startTimeoutMs), 0) << name << ": the later start did not hand its file over";
        EXPECT_TRUE (queued (tag).isEmpty()) << name << ": the later start opened it itself";
        later->signal (SIGKILL);
        expected.push_back (name);
        waitForQueued ("first", n, *first);
        EXPECT_EQ (rawQueued ("first"), expected) << name;
    }

    first->signal (SIGINT);
    EXPECT_EQ (first->wait (startTimeoutMs), 0);
}

// Without a runtime folder of the session, another user who made the shared temporary folder's
// "tonquill-<uid>" beforehand (open to all) cannot switch single instance off: the lock and the
// socket go to a folder in the user's configuration folder instead.
TEST_P (StandaloneProgramTest, ASquattedTemporaryFolderLeavesTheLockInTheConfigurationFolder)
{
    const auto squat = dir.child ("tonquill-" + juce::String ((juce::int64) ::geteuid()));
    ASSERT_TRUE (squat.createDirectory().wasOk());
    ASSERT_EQ (::chmod (squat.getFullPathName().toRawUTF8(), 0777), 0);
    if (::chown (squat.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) != 0)
        GTEST_SKIP() << "cannot give a folder to another user without the superuser's rights";
    extraEnvironment = { { "XDG_RUNTIME_DIR", "" } };

    auto first = start ({ path (sketchA) }, "first");
    ASSERT_EQ (waitForQueued ("first", 1, *first), juce::StringArray (sketchA.getFullPathName()));
    auto second = start ({ path (sketchB) }, "second");
    EXPECT_EQ (second->wait (startTimeoutMs), 0) << "the second start ran as an instance of its own";
    EXPECT_TRUE (queued ("second").isEmpty());
    EXPECT_EQ (waitForQueued ("first", 2, *first), juce::StringArray (sketchA.getFullPathName(), sketchB.getFullPathName()));

    const auto own = home.getChildFile (".config/Tonquill/Runtime");
    EXPECT_TRUE (own.getChildFile ("TonquillStandaloneOpen.socket").exists());
    struct stat info {};
    EXPECT_EQ (::lstat (own.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (squat.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0);

    // The taker lets the name go: a later start still finds the running instance.
    ASSERT_TRUE (squat.deleteRecursively());
    auto third = start ({ path (sketchC) }, "third");
    EXPECT_EQ (third->wait (startTimeoutMs), 0) << "the third start ran as an instance of its own";
    EXPECT_EQ (waitForQueued ("first", 3, *first).size(), 3);
    EXPECT_FALSE (squat.exists());

    first->signal (SIGINT);
    EXPECT_EQ (first->wait (startTimeoutMs), 0);
}

TEST_P (StandaloneProgramTest, SelfTestExitsWithZeroAndWritesTheReport)
{
    const auto report = dir.child ("report dir").getChildFile ("selftest.txt");
    report.getParentDirectory().createDirectory();

    // Also as a second instance: the self-test never counts as a file to hand over.
    auto first = start ({ path (sketchA) }, "first");
    ASSERT_EQ (waitForQueued ("first", 1, *first).size(), 1);

    auto selftest = start ({ "--selftest", "--selftest-out=" + path (report) }, "selftest");
    EXPECT_EQ (selftest->wait (startTimeoutMs), 0);
    EXPECT_TRUE (report.loadFileAsString().contains ("SELFTEST PASS")) << report.loadFileAsString();
    EXPECT_EQ (queued ("first").size(), 1);

    // Without "--selftest-out=" the report goes to the user's own folder of the temporary folder.
    auto plain = start ({ "--selftest" }, "plain");
    EXPECT_EQ (plain->wait (startTimeoutMs), 0);
    const auto own = dir.child ("tonquill-" + juce::String (static_cast<juce::int64> (::geteuid())));
    EXPECT_TRUE (own.getChildFile ("tonquill-selftest.txt").loadFileAsString().contains ("SELFTEST PASS"));
    EXPECT_FALSE (dir.child ("tonquill-selftest.txt").exists());
}

// Without a display (and without the hook) the program says that it needs one and ends with a
// failure, files or not; "--help" prints the command line it takes and ends, display or not.
TEST_P (StandaloneProgramTest, WithoutADisplayItSaysSoAndHelpPrintsTheUsage)
{
    if (! windowed)
    {
        windowless = false;
        for (const auto& [tag, args] : std::vector<std::pair<juce::String, std::vector<std::string>>> {
                 { "plain", {} }, { "files", { path (sketchA) } } })
        {
            auto p = start (args, tag);
            EXPECT_EQ (p->wait (startTimeoutMs), 1) << tag;
            EXPECT_TRUE (dir.child (tag + ".out").loadFileAsString().contains ("Tonquill needs a display")) << tag;
            EXPECT_TRUE (queued (tag).isEmpty()) << tag;
        }
        EXPECT_FALSE (runtime.getChildFile ("tonquill/TonquillStandaloneOpen.socket").exists());
    }

    for (const char* option : { "--help", "-h" })
    {
        auto help = start ({ option, path (sketchA) }, "help");
        EXPECT_EQ (help->wait (startTimeoutMs), 0) << option;
        const auto text = dir.child ("help.out").loadFileAsString();
        for (const char* part : { "Usage: Tonquill [options] [file ...]", "--selftest ", "--selftest-out=FILE", "--help" })
            EXPECT_TRUE (text.contains (part)) << option << ": " << part << "\n" << text;
        EXPECT_TRUE (queued ("help").isEmpty());
        dir.child ("help.out").deleteFile();
    }
}

std::vector<std::tuple<Program, bool>> cases()
{
    std::vector<std::tuple<Program, bool>> list;
    for (const auto& p : programs())
        for (bool windowed : { true, false })
            list.emplace_back (p, windowed);
    return list;
}

INSTANTIATE_TEST_SUITE_P (Programs, StandaloneProgramTest, ::testing::ValuesIn (cases()),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param).name)
                                     + (std::get<1> (info.param) ? "Window" : "NoDisplay");
                          });

} // namespace
