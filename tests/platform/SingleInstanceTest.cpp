/*
 * Checks how later starts of the standalone program pass their files to the running one: arguments
 * become files and then a message, a private folder is chosen, a lock in it decides who runs, and
 * a socket carries the message across. The tests use real files, processes, threads and sockets in
 * short-lived folders. Changes to the environment and to the user folders are scoped objects, so
 * they are undone when their block ends. The lock and socket tests name their folder themselves
 * and so do not depend on the runtime folder's choice. Child processes answer by exit code or
 * pipe, as their assertions would not reach the parent.
 */
#include "platform/SingleInstance.h"
#include "platform/AppFolders.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using tq::platform::InstanceLock;

// Owns a fresh folder and deletes it with its contents at the end. Short paths matter to the
// socket tests, as a Unix socket's path has room for only about a hundred bytes.
class TempFolder
{
public:
    TempFolder()
        : folder (tq::test::makeUniqueTempFolder ("tq-si-", juce::File ("/tmp")))
    {
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

// Sets or clears an environment variable for the life of the object.
class ScopedEnv
{
public:
    // A null value clears the variable. Objects for the same variable must end in the reverse
    // order of their making, as nested blocks do, or an older value is put back last.
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        if (const char* old = std::getenv (n))
        {
            // Kept apart from the text, since a variable set to nothing and one not set at all
            // both leave previous empty.
            had = true;
            // Copied, because the pointer from getenv may no longer hold once setenv has run.
            previous = old;
        }
        if (value != nullptr)
            ::setenv (n, value, 1);
        else
            ::unsetenv (n);
    }
    ~ScopedEnv()
    {
        if (had)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept, so the text must outlive the object; the tests pass literals.
    const char* name;
    bool had = false;
    std::string previous;
};

// Gives type and permission bits together: callers mask with 0777 or ask S_ISDIR and S_ISSOCK.
// lstat describes a link itself rather than what it points to.
mode_t modeOf (const juce::File& f)
{
    // Zeroed, so a path that is not there gives mode 0, which passes none of the checks.
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_mode;
}

// ---- file arguments and the message ----------------------------------------------------------

class FileArgumentsTest : public ::testing::Test
{
protected:
    // Makes one of each kind of thing an argument can name: plain files, a name with a space, a
    // folder, a pipe and a link.
    void SetUp() override
    {
        a = dir.child ("a.tq");
        b = dir.child ("b.tq");
        spaced = dir.child ("my sketch.tq");
        for (auto* f : { &a, &b, &spaced })
            ASSERT_TRUE (f->replaceWithText ("x"));
        folder = dir.child ("folder");
        ASSERT_TRUE (folder.createDirectory());
        fifo = dir.child ("pipe");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        link = dir.child ("link.tq");
        ASSERT_TRUE (a.createSymbolicLink (link, true));
    }

    // Adds the quotes and nothing else, so it matches the message form only for names without
    // quotes or backslashes.
    juce::String q (const juce::File& f) const { return "\"" + f.getFullPathName() + "\""; }

    TempFolder dir;
    juce::File a, b, spaced, folder, fifo, link;
};

TEST_F (FileArgumentsTest, KeepsExistingAbsolutePathsInOrder)
{
    struct Case
    {
        juce::String text;
        std::vector<juce::File> expected;
    };
    // The file exists in the test's folder, but the text does not say which folder it is relative
    // to, so it has to be dropped.
    const juce::String relative = "a.tq";
    // The spaced path without quotes gives nothing: it falls into ".../my", which does not exist,
    // and "sketch.tq", which is relative. A link stays under its own name instead of turning into
    // its target, and a file named twice is kept twice.
    const std::vector<Case> cases = {
        { a.getFullPathName() + " " + relative + " " + b.getFullPathName(), { a, b } },
        { b.getFullPathName() + " " + a.getFullPathName(), { b, a } },
        { "--selftest " + a.getFullPathName() + " --selftest-out=/tmp/x.txt", { a } },
        { q (spaced), { spaced } },
        { spaced.getFullPathName(), {} },
        { "'" + a.getFullPathName() + "'", { a } },
        { "  " + q (a) + "   " + q (b) + "  ", { a, b } },
        // Kept for the opener, which says why it refuses them.
        { folder.getFullPathName() + " " + fifo.getFullPathName() + " /dev/null", { folder, fifo, juce::File ("/dev/null") } },
        { dir.child ("missing.tq").getFullPathName(), {} },
        { link.getFullPathName(), { link } },
        { a.getFullPathName() + " " + a.getFullPathName(), { a, a } },
        { "", {} },
        { "\"\"", {} },
    };

    for (const auto& c : cases)
    {
        const auto files = tq::platform::parseFileArguments (c.text);
        std::vector<juce::File> got (files.begin(), files.end());
        EXPECT_EQ (got, c.expected) << c.text;
    }
}

TEST_F (FileArgumentsTest, MessageHasPrefixAndQuotedPathsJoinedBySpaces)
{
    const auto message = tq::platform::makeOpenFilesMessage ({ a, spaced });
    EXPECT_EQ (message, "TonquillOpenFiles/" + q (a) + " " + q (spaced));
    // No files still make a valid message, the prefix alone.
    EXPECT_EQ (tq::platform::makeOpenFilesMessage ({}), "TonquillOpenFiles/");

    // The quotes are what keeps "my sketch.tq" one file on the way back.
    const auto back = tq::platform::filesFromOpenFilesMessage (message);
    ASSERT_EQ (back.size(), 2);
    EXPECT_EQ (back[0], a);
    EXPECT_EQ (back[1], spaced);
}

// Names with double quotes and backslashes survive the arguments and the message as they are.
TEST_F (FileArgumentsTest, QuotesAndBackslashesInNamesSurviveTheHandOver)
{
    std::vector<juce::File> named;
    // The name ending in a backslash is a hard one: in the message the backslash comes right
    // before the closing quote and must not be taken as escaping it.
    for (const char* name : { "say \"hi\".tq", "x\"y.tq", "back\\slash.tq", "end\\", "a \\\"b\" c.tq", "\"" })
    {
        named.push_back (dir.child (name));
        ASSERT_TRUE (named.back().replaceWithText ("x")) << name;
    }
    juce::StringArray arguments { "--selftest", "relative.tq" };
    for (const auto& f : named)
        arguments.add (f.getFullPathName());
    arguments.add (dir.child ("missing.tq").getFullPathName());
    auto expected = named;
    // The option is gone and the order kept: relative.tq stood before the named files and
    // missing.tq after them. Neither exists, yet both stay, unlike in parseFileArguments.
    expected.insert (expected.begin(), dir.child ("relative.tq"));
    expected.push_back (dir.child ("missing.tq"));
    const auto files = tq::platform::filesFromArguments (arguments, dir.get());
    EXPECT_EQ (std::vector<juce::File> (files.begin(), files.end()), expected);

    // The message is read without asking whether the files exist, so the two missing ones come
    // back too.
    const auto back = tq::platform::filesFromOpenFilesMessage (tq::platform::makeOpenFilesMessage (files));
    EXPECT_EQ (std::vector<juce::File> (back.begin(), back.end()), expected);
}

// Every argument but an option names a file: a relative one in the folder the program was
// started in, a missing one as well (the running instance says it is not found).
TEST_F (FileArgumentsTest, RelativeAndMissingNamesAreTakenInTheStartingFolder)
{
    const auto sub = dir.child ("sub");
    ASSERT_TRUE (sub.createDirectory());
    struct Case
    {
        juce::String argument;
        juce::File folder, expected;  // expected: none when the argument names no file
    };
    // An absolute path ignores the starting folder. "~x.tq" is a plain name here, not a home
    // folder, so its expected path is put together as text; getChildFile would take the leading
    // tilde as an absolute path. In the root folder the result must have a single slash.
    const Case cases[] = {
        { "a.tq", dir.get(), a },
        { "my sketch.tq", dir.get(), spaced },
        { "./b.tq", dir.get(), b },
        { "../a.tq", sub, a },
        { "missing.tq", dir.get(), dir.child ("missing.tq") },
        { dir.child ("gone.tq").getFullPathName(), sub, dir.child ("gone.tq") },
        { "~x.tq", dir.get(), juce::File (dir.get().getFullPathName() + "/~x.tq") },
        { "s.tq", juce::File ("/"), juce::File ("/s.tq") },
        { "--selftest-out=x.txt", dir.get(), {} },
        { "-", dir.get(), {} },
        { "", dir.get(), {} },
    };
    for (const auto& c : cases)
    {
        const auto files = tq::platform::filesFromArguments (juce::StringArray (c.argument), c.folder);
        // An empty expected file means an empty list, not a list holding an empty file.
        const std::vector<juce::File> expected = c.expected == juce::File() ? std::vector<juce::File> {}
                                                                            : std::vector<juce::File> { c.expected };
        EXPECT_EQ (std::vector<juce::File> (files.begin(), files.end()), expected) << c.argument;
    }
    // The process's own working folder by default.
    const auto here = tq::platform::filesFromArguments (juce::StringArray ("x.tq"));
    ASSERT_EQ (here.size(), 1);
    EXPECT_EQ (here[0], juce::File::getCurrentWorkingDirectory().getChildFile ("x.tq"));
}

// A file gone by the time the message arrives is still handed on, for the opener to say so; a
// path that is not absolute names nothing there.
TEST_F (FileArgumentsTest, ReceiverRefusesOtherMessagesAndKeepsMissingFiles)
{
    // The prefix must stand at the very start and in the same case: none at all, one after a space
    // and one in lower case are all refused.
    EXPECT_TRUE (tq::platform::filesFromOpenFilesMessage (q (a)).isEmpty());
    EXPECT_TRUE (tq::platform::filesFromOpenFilesMessage (" TonquillOpenFiles/" + q (a)).isEmpty());
    EXPECT_TRUE (tq::platform::filesFromOpenFilesMessage ("tonquillopenfiles/" + q (a)).isEmpty());

    const auto message = tq::platform::makeOpenFilesMessage ({ a, b, folder, fifo });
    // Deleted between making and reading the message, as can happen while it is under way.
    ASSERT_TRUE (b.deleteFile());
    const auto files = tq::platform::filesFromOpenFilesMessage (message);
    EXPECT_EQ (std::vector<juce::File> (files.begin(), files.end()), (std::vector<juce::File> { a, b, folder, fifo }));

    // The path that is not absolute is dropped alone; the good one beside it still arrives.
    const auto relative = tq::platform::filesFromOpenFilesMessage ("TonquillOpenFiles/\"a.tq\" " + q (a));
    EXPECT_EQ (std::vector<juce::File> (relative.begin(), relative.end()), std::vector<juce::File> { a });
}

// A name is bytes: one that is no UTF-8 (as the program's arguments give it) comes out of the
// message byte for byte, beside a quote and a backslash.
TEST_F (FileArgumentsTest, NamesThatAreNoUtf8SurviveTheHandOver)
{
    const std::string folderBytes = dir.get().getFullPathName().toStdString();
    // Neither name is valid UTF-8: 0xff and 0xfe never occur in it, and 0xe9 and 0xc3 each
    // announce further bytes that do not follow. Decoding and encoding such a name again would
    // change it.
    std::vector<std::string> names { folderBytes + "/caf\xe9.tq", folderBytes + "/\xff\xfe \"q\\\xc3.tq" };
    juce::StringArray arguments;
    for (const auto& name : names)
    {
        // Made with fopen, which takes the name as raw bytes, so the disk holds exactly these
        // names.
        std::FILE* f = std::fopen (name.c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
        arguments.add (juce::String (juce::CharPointer_UTF8 (name.data()), juce::CharPointer_UTF8 (name.data() + name.size())));
    }
    const auto files = tq::platform::filesFromArguments (arguments);
    ASSERT_EQ (files.size(), 2);
    const auto back = tq::platform::filesFromOpenFilesMessage (tq::platform::makeOpenFilesMessage (files));
    ASSERT_EQ (back.size(), 2);
    // Compared as bytes, since comparing decoded characters could take two different broken
    // sequences for the same.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (std::string (back[i].getFullPathName().toRawUTF8()), names[(size_t) i]);
}

// ---- runtime folder --------------------------------------------------------------------------

TEST (RuntimeFolderTest, PrivateFolderInsideTheUsersRuntimeFolder)
{
    // Stands in for the folder the session gives the user. It is declared before the variable that
    // points to it, so the variable is restored before the folder is deleted.
    TempFolder runtime;
    ScopedEnv env ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8());

    const auto folder = tq::platform::getRuntimeFolder();
    EXPECT_EQ (folder, runtime.child ("tonquill"));
    EXPECT_TRUE (S_ISDIR (modeOf (folder)));
    EXPECT_EQ (modeOf (folder) & 0777, 0700u);

    // Widened by someone: narrowed again.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    // The mode has to be put right on each call, not just when the folder is made.
    EXPECT_EQ (tq::platform::getRuntimeFolder(), folder);
    EXPECT_EQ (modeOf (folder) & 0777, 0700u);
}

TEST (RuntimeFolderTest, FallsBackToAPerUserTempFolder)
{
    TempFolder temp, config;
    ScopedEnv tmp ("TMPDIR", temp.get().getFullPathName().toRawUTF8());
    // A configuration folder of the test's, without a runtime folder of its own.
    tq::platform::ScopedFolderOverride app (tq::platform::UserFolder::applicationData, config.get());
    // The user id keeps users apart in a shared temporary folder: user 1000 gets tonquill-1000.
    const auto expected = temp.child ("tonquill-" + juce::String ((juce::int64) ::geteuid()));

    {
        ScopedEnv env ("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ (tq::platform::getRuntimeFolder(), expected);
        EXPECT_EQ (modeOf (expected) & 0777, 0700u);
    }
    {
        // A relative value would depend on the working folder of each start, so two instances
        // could miss each other; it counts as not set.
        ScopedEnv env ("XDG_RUNTIME_DIR", "relative/dir");
        EXPECT_EQ (tq::platform::getRuntimeFolder(), expected);
    }
    {
        // A link in place of the folder is not followed.
        TempFolder runtime, elsewhere;
        // The link leads to a usable folder of the same user, so being a link is all that rules it
        // out.
        ASSERT_TRUE (elsewhere.get().createSymbolicLink (runtime.child ("tonquill"), true));
        ScopedEnv env ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8());
        EXPECT_EQ (tq::platform::getRuntimeFolder(), expected);
    }
}

// The shared temporary folder's name taken by another user (a folder open to all) or by a file:
// the lock and socket go to a private folder in the user's configuration folder, never into the
// taken one; with no configuration folder either, nothing is usable.
TEST (RuntimeFolderTest, ATakenTempNameFallsBackToTheConfigurationFolder)
{
    TempFolder temp, config;
    ScopedEnv tmp ("TMPDIR", temp.get().getFullPathName().toRawUTF8());
    ScopedEnv env ("XDG_RUNTIME_DIR", nullptr);
    // The test takes this name in three steps: by a file, by another user's folder, and then not
    // at all.
    const auto taken = temp.child ("tonquill-" + juce::String ((juce::int64) ::geteuid()));
    const auto own = config.child ("Tonquill").getChildFile ("Runtime");

    ASSERT_TRUE (taken.replaceWithText ("x"));
    {
        tq::platform::ScopedFolderOverride app (tq::platform::UserFolder::applicationData, config.get());
        EXPECT_EQ (tq::platform::getRuntimeFolder(), own);
        EXPECT_TRUE (S_ISDIR (modeOf (own)));
        EXPECT_EQ (modeOf (own) & 0777, 0700u);
    }
    {
        // An empty override stands for having no configuration folder. The empty result is what
        // makes InstanceLock report unavailable and the listener refuse to start.
        tq::platform::ScopedFolderOverride app (tq::platform::UserFolder::applicationData, juce::File());
        EXPECT_EQ (tq::platform::getRuntimeFolder(), juce::File());
    }

    ASSERT_TRUE (taken.deleteFile());
    ASSERT_TRUE (taken.createDirectory().wasOk());
    ASSERT_EQ (::chmod (taken.getFullPathName().toRawUTF8(), 0777), 0);
    // The group stays as it is with -1; only the owner changes, to an id other than the caller's.
    // Without the rights for that the rest cannot be tried.
    if (::chown (taken.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) != 0)
        GTEST_SKIP() << "cannot give a folder to another user without the superuser's rights";
    // The overrides above ended with their blocks, so the rest of the test needs its own.
    tq::platform::ScopedFolderOverride app (tq::platform::UserFolder::applicationData, config.get());
    EXPECT_EQ (tq::platform::getRuntimeFolder(), own);
    // Another user's folder is left alone: its mode is not narrowed, as the user's own would be,
    // and nothing is put into it.
    EXPECT_EQ (modeOf (taken) & 0777, 0777u);
    EXPECT_EQ (taken.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0);

    // The taker lets the name go while an instance runs with its lock in the configuration
    // folder: later starts keep to that folder, where the running instance is.
    ASSERT_TRUE (taken.deleteRecursively());
    // The temporary name is free again, but the folder made by the earlier calls now exists and
    // wins. In the fallback test above it did not exist, and the temporary folder was chosen.
    EXPECT_EQ (tq::platform::getRuntimeFolder(), own);
    EXPECT_FALSE (taken.exists());
}

// ---- the lock --------------------------------------------------------------------------------

TEST (InstanceLockTest, OneHolderAtATimeWithinAProcess)
{
    TempFolder dir;
    // Held by pointer so that it can be ended in the middle of the test.
    auto first = std::make_unique<InstanceLock> ("TonquillStandaloneOpen", dir.get());
    InstanceLock second ("TonquillStandaloneOpen", dir.get());
    InstanceLock other ("SomethingElse", dir.get());

    EXPECT_EQ (first->tryEnter(), InstanceLock::Result::acquired);
    // Entering again while holding the lock succeeds rather than finding itself in the way.
    EXPECT_EQ (first->tryEnter(), InstanceLock::Result::acquired);
    // Two objects in one process must exclude each other too. Locks that belong to the whole
    // process, such as fcntl record locks, would let both in.
    EXPECT_EQ (second.tryEnter(), InstanceLock::Result::heldElsewhere);
    EXPECT_FALSE (second.isHeld());
    EXPECT_EQ (other.tryEnter(), InstanceLock::Result::acquired);

    EXPECT_EQ (modeOf (dir.child ("TonquillStandaloneOpen.lock")) & 0777, 0600u);

    first.reset();
    EXPECT_EQ (second.tryEnter(), InstanceLock::Result::acquired);
}

TEST (InstanceLockTest, UnavailableWithoutAUsableFolder)
{
    TempFolder dir;
    // No folder and a missing folder both give unavailable, not heldElsewhere: nobody else has the
    // lock, it just cannot be made, and the folder is not created for it.
    EXPECT_EQ (InstanceLock ("L", juce::File()).tryEnter(), InstanceLock::Result::unavailable);
    EXPECT_EQ (InstanceLock ("L", dir.child ("missing")).tryEnter(), InstanceLock::Result::unavailable);

    // A link planted at the lock's name is not followed.
    const auto target = dir.child ("target");
    ASSERT_TRUE (target.replaceWithText ("x"));
    ASSERT_TRUE (target.createSymbolicLink (dir.child ("L.lock"), true));
    EXPECT_EQ (InstanceLock ("L", dir.get()).tryEnter(), InstanceLock::Result::unavailable);
}

// Result of tryEnter in a child process, as its exit code.
int tryInChild (const juce::File& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Leaving through _exit runs no destructors, so the child neither releases the lock itself
        // nor deletes the test folder it inherited. The system frees the lock when the process
        // ends.
        InstanceLock lock ("TonquillStandaloneOpen", folder);
        ::_exit (static_cast<int> (lock.tryEnter()));
    }
    int status = 0;
    ::waitpid (pid, &status, 0);
    // -1 lies outside the exit codes 0 to 255, so a child that crashed matches no result.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

TEST (InstanceLockTest, ExcludesOtherProcessesAndIsFreedWhenTheHolderDies)
{
    TempFolder dir;
    EXPECT_EQ (tryInChild (dir.get()), static_cast<int> (InstanceLock::Result::acquired));

    {
        InstanceLock lock ("TonquillStandaloneOpen", dir.get());
        ASSERT_EQ (lock.tryEnter(), InstanceLock::Result::acquired);
        EXPECT_EQ (tryInChild (dir.get()), static_cast<int> (InstanceLock::Result::heldElsewhere));
    }
    // Freed this time by the destructor in this process, at the end of the block.
    EXPECT_EQ (tryInChild (dir.get()), static_cast<int> (InstanceLock::Result::acquired));

    // A holder killed outright leaves its lock file behind, but not the lock.
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0)
    {
        InstanceLock lock ("TonquillStandaloneOpen", dir.get());
        // Sent only after the attempt, so the parent's read also waits until the lock is taken.
        const char ok = lock.tryEnter() == InstanceLock::Result::acquired ? 'y' : 'n';
        (void) ::write (ready[1], &ok, 1);
        // pause returns after a handled signal, so it is repeated: the child must not leave this
        // block, where the lock would be released in the ordinary way.
        for (;;)
            ::pause();
    }
    char got = 0;
    ASSERT_EQ (::read (ready[0], &got, 1), 1);
    EXPECT_EQ (got, 'y');
    // The same object fails now and is tried again after the kill, so a failed attempt must not
    // spoil later ones.
    InstanceLock mine ("TonquillStandaloneOpen", dir.get());
    EXPECT_EQ (mine.tryEnter(), InstanceLock::Result::heldElsewhere);

    ::kill (holder, SIGKILL);
    ::waitpid (holder, nullptr, 0);
    ::close (ready[0]);
    ::close (ready[1]);
    // waitpid has returned, so the holder is really gone; right after kill alone it might still
    // have the lock.
    EXPECT_TRUE (dir.child ("TonquillStandaloneOpen.lock").existsAsFile());
    EXPECT_EQ (mine.tryEnter(), InstanceLock::Result::acquired);
}

// ---- hand-over socket ------------------------------------------------------------------------

// Collects the messages a listener delivers on its thread.
class Inbox
{
public:
    // The function points back to this object, so the inbox must outlive the listener. The tests
    // declare it first, which makes it go last.
    tq::platform::HandOverListener::Callback callback()
    {
        return [this] (const juce::String& m)
        {
            {
                std::lock_guard<std::mutex> guard (mutex);
                messages.add (m);
            }
            // Signalled after the mutex is let go, so the woken thread does not run straight into
            // it.
            arrived.signal();
        };
    }

    // Returns once count messages are there or the time is up, so callers must check the size.
    // Messages are not taken out: a second call counts the earlier ones as well.
    juce::StringArray waitFor (int count, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            {
                std::lock_guard<std::mutex> guard (mutex);
                if (messages.size() >= count || juce::Time::getMillisecondCounter() > end)
                    return messages;
            }
            // The short limit brings the loop back to check the deadline even if no message ever
            // comes.
            arrived.wait (50);
        }
    }

private:
    std::mutex mutex;
    juce::StringArray messages;
    juce::WaitableEvent arrived;
};

TEST (HandOverConcurrencyTest, DeliversEachMessageWhole)
{
    TempFolder dir;
    Inbox inbox;
    tq::platform::HandOverListener listener ("TonquillStandaloneOpen", inbox.callback(), dir.get());
    ASSERT_TRUE (listener.start());

    const auto socket = dir.child ("TonquillStandaloneOpen.socket");
    EXPECT_EQ (modeOf (socket) & 0777, 0600u);
    EXPECT_TRUE (S_ISSOCK (modeOf (socket)));

    const auto first = juce::String (juce::CharPointer_UTF8 ("TonquillOpenFiles/\"/tmp/a b.tq\" \"/tmp/\xc3\xa9t\xc3\xa9.tq\""));
    // With its prefix of 18 characters this is 200018 bytes, which may well arrive in several
    // reads; the listener has to go on until the end and still deliver one message.
    const juce::String big = "TonquillOpenFiles/" + juce::String::repeatedString ("x", 200000);
    EXPECT_TRUE (tq::platform::sendHandOver ("TonquillStandaloneOpen", first, dir.get()));
    EXPECT_TRUE (tq::platform::sendHandOver ("TonquillStandaloneOpen", big, dir.get()));
    // Nobody listens under this name, and the sender must be told so.
    EXPECT_FALSE (tq::platform::sendHandOver ("OtherName", first, dir.get()));

    const auto got = inbox.waitFor (2);
    ASSERT_EQ (got.size(), 2);
    EXPECT_EQ (got[0], first);
    EXPECT_EQ (got[1], big);

    // Stopping takes the socket file away, so the next sender fails at once.
    listener.stop();
    EXPECT_FALSE (socket.exists());
    EXPECT_FALSE (tq::platform::sendHandOver ("TonquillStandaloneOpen", first, dir.get()));
}

// The ids of this process's threads.
std::set<juce::String> threadIds()
{
    // Linux keeps a folder named after the id of each thread here.
    std::set<juce::String> ids;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.insert (task.getFileName());
    return ids;
}

// Context switches of one of this process's threads so far.
long switchesOfThread (const juce::String& id)
{
    long total = 0;
    std::ifstream status (("/proc/self/task/" + id + "/status").toStdString());
    std::string line;
    // rfind with position 0 tests for a prefix, so the first pattern does not also match the
    // "nonvoluntary" line and each count is added once.
    while (std::getline (status, line))
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atol (line.substr (line.find (':') + 1).c_str());
    return total;
}

// The listener's thread sleeps until a sender connects (no wake-ups while none does), and
// stop() still ends it.
TEST (HandOverConcurrencyTest, SleepsUntilASenderConnectsAndStopsOnRequest)
{
    TempFolder dir;
    Inbox inbox;
    tq::platform::HandOverListener listener ("L", inbox.callback(), dir.get());
    // Taken before the start, so an id that shows up afterwards belongs to the listener.
    const auto others = threadIds();
    ASSERT_TRUE (listener.start());
    // Gives the thread time to reach its wait, so the switches of starting up are not counted.
    juce::Thread::sleep (100);
    std::vector<juce::String> started;
    for (const auto& id : threadIds())
        if (others.count (id) == 0)
            started.push_back (id);
    ASSERT_EQ (started.size(), 1u) << "the listener's thread";
    const long before = switchesOfThread (started[0]);
    juce::Thread::sleep (600);
    // One stray switch is allowed. A thread that looked for work every 100 ms would make about six
    // in these 600 ms.
    EXPECT_LE (switchesOfThread (started[0]) - before, 1) << "woke while nothing came";

    EXPECT_TRUE (tq::platform::sendHandOver ("L", "hello", dir.get()));
    EXPECT_EQ (inbox.waitFor (1).size(), 1);
    listener.stop();
    EXPECT_FALSE (dir.child ("L.socket").exists());
    EXPECT_FALSE (tq::platform::sendHandOver ("L", "hello", dir.get()));
    EXPECT_TRUE (listener.start()) << "and starts again";
    EXPECT_TRUE (tq::platform::sendHandOver ("L", "again", dir.get()));
    // Two, because "hello" is still in the inbox beside "again".
    EXPECT_EQ (inbox.waitFor (2).size(), 2);
}

TEST (HandOverConcurrencyTest, DropsSendersOfAnotherUser)
{
    TempFolder dir;
    Inbox inbox;
    // The last argument is the user whose messages are accepted. With the id one above this
    // process's own, its own message counts as a stranger's.
    tq::platform::HandOverListener listener ("L", inbox.callback(), dir.get(), ::geteuid() + 1);
    ASSERT_TRUE (listener.start());

    // The result is not checked, as the test is about what the listener delivers, not what the
    // sender learns.
    tq::platform::sendHandOver ("L", "TonquillOpenFiles/\"/tmp/a.tq\"", dir.get());
    EXPECT_TRUE (inbox.waitFor (1, 500).isEmpty());
}

TEST (HandOverConcurrencyTest, DropsOverlongMessagesAndKeepsListening)
{
    TempFolder dir;
    Inbox inbox;
    tq::platform::HandOverListener listener ("L", inbox.callback(), dir.get());
    ASSERT_TRUE (listener.start());

    // One byte over the limit, as each "y" takes one byte.
    const auto huge = juce::String::repeatedString ("y", (int) tq::platform::HandOverListener::maxMessageBytes + 1);
    tq::platform::sendHandOver ("L", huge, dir.get());
    EXPECT_TRUE (tq::platform::sendHandOver ("L", "after", dir.get()));

    const auto got = inbox.waitFor (1);
    // The long message was sent first, so if any of it had been delivered it would stand before
    // "after".
    ASSERT_EQ (got.size(), 1);
    EXPECT_EQ (got[0], "after");
}

TEST (HandOverConcurrencyTest, ReplacesAStaleSocketAndRefusesWhereNoneCanBeMade)
{
    TempFolder dir;
    // A plain file in the socket's place: bind fails on a name that exists, so start has to clear
    // it first.
    ASSERT_TRUE (dir.child ("L.socket").replaceWithText ("left over"));

    Inbox inbox;
    tq::platform::HandOverListener listener ("L", inbox.callback(), dir.get());
    ASSERT_TRUE (listener.start());
    EXPECT_TRUE (tq::platform::sendHandOver ("L", "hello", dir.get()));
    EXPECT_EQ (inbox.waitFor (1).size(), 1);

    // The missing folder is not made on the way, and an empty one does not fall back to some other
    // place.
    tq::platform::HandOverListener nowhere ("L", inbox.callback(), dir.child ("missing"));
    EXPECT_FALSE (nowhere.start());
    tq::platform::HandOverListener noFolder ("L", inbox.callback(), juce::File());
    EXPECT_FALSE (noFolder.start());
    EXPECT_FALSE (tq::platform::sendHandOver ("L", "hello", juce::File()));
}

} // namespace
