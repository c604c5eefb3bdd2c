// Render file names, the pruning of old export renders, and render folders that are the user's
// alone, with the temporary and application data folders redirected.

#include "files/AudioRenderFiles.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace tq
{
namespace
{

// Checks where render files go and which ones are pruned, using real folders, links and owners on
// disk. The fixture builds a fresh root for each test, and the overrides it holds send the code
// under test there until TearDown. One test plants entries under the shared folder names and
// compares their lstat results before and after a render. The others block both places at once,
// match names against patterns, and give files set ages before pruning. The planting test needs
// the superuser and is skipped otherwise.
struct AudioRenderFilesTest : ::testing::Test
{
    // Worked out while the fixture is constructed, before SetUp redirects anything, so it lies in
    // the temporary folder that was in force before the test.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-render-names-" + juce::Uuid().toString(), "", false);
    juce::File temp = root.getChildFile ("tmp"), config = root.getChildFile ("config");
    // Held by pointer so that the overrides start in SetUp, once their folders exist, and end at a
    // chosen point in TearDown.
    std::unique_ptr<platform::ScopedFolderOverride> redirect, redirectConfig;

    void SetUp() override
    {
        temp.createDirectory();
        config.createDirectory();
        redirect = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::temp, temp);
        redirectConfig = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, config);
    }
    void TearDown() override
    {
        // The overrides end in reverse order of their making, and before the root is deleted, so
        // neither still points into a folder that is gone.
        redirectConfig.reset();
        redirect.reset();
        root.deleteRecursively();
    }
};

// Reads the entry itself and does not follow a link, so a planted link shows up as a link with its
// own owner. If lstat fails, the zeroed struct comes back: its mode is 0, which S_ISDIR rejects.
struct stat lstatOf (const juce::File& f)
{
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info;
}

// What another user may have put under a render folder's name in the shared temporary folder
// before the user's first render. Made as another uid where the test runs as the superuser.
struct Planted
{
    const char* what;
    std::function<bool (const juce::File& at, const juce::File& elsewhere)> make;
};

// The umask can take bits away from mkdir's mode, hence the chmod after it. A group of -1 leaves
// the group as it is, and lchown changes the link, not the folder it points to. The plain file is
// not given away: its type alone sets it apart from a usable folder.
const Planted kPlanted[] = {
    { "a folder of another user's, open to all", [] (const juce::File& at, const juce::File&) {
          return ::mkdir (at.getFullPathName().toRawUTF8(), 0777) == 0 && ::chmod (at.getFullPathName().toRawUTF8(), 0777) == 0
                 && ::chown (at.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0;
      } },
    { "a link to a folder", [] (const juce::File& at, const juce::File& elsewhere) {
          return ::symlink (elsewhere.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0
                 && ::lchown (at.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0;
      } },
    { "a file", [] (const juce::File& at, const juce::File&) { return at.replaceWithText ("x"); } },
};

// A render never lands in what another user put in the temporary folder: it goes to a private
// folder of the user's own in the application data folder, made 0700 and used from then on.
TEST_F (AudioRenderFilesTest, RendersNeverGoWhereAnotherUserPutSomethingFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs the superuser's rights";
    struct Kind
    {
        const char* name;
        const char* ownName;
        std::function<juce::File()> makeFile;
    };
    // The shared and private names differ: a scan render goes to "Tonquill" in the temporary
    // folder, but to "Tonquill/ScanRenders" in the application data folder.
    const Kind kinds[] = { { "Tonquill_AudioExport", "AudioExport", [] { return makeExportRenderFile (false); } },
                           { "Tonquill", "ScanRenders", [] { return makeScanRenderFile(); } } };
    for (const auto& planted : kPlanted)
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (planted.what) + " as " + kind.name);
            // Each of the six rounds starts empty. A private folder left from the round before
            // would be used again, and the planted entry would no longer be what sends the render
            // there.
            root.getChildFile ("round").deleteRecursively();
            const auto round = root.getChildFile ("round");
            const auto shared = round.getChildFile ("tmp"), home = round.getChildFile ("config"), elsewhere = round.getChildFile ("elsewhere");
            ASSERT_TRUE (shared.createDirectory() && home.createDirectory() && elsewhere.createDirectory());
            // World-writable with the sticky bit, as /tmp usually is: others may add entries but
            // not remove those of another user.
            ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);
            // These overrides last for one round and point inside it, in place of the fixture's
            // two folders.
            const platform::ScopedFolderOverride t (platform::UserFolder::temp, shared);
            const platform::ScopedFolderOverride c (platform::UserFolder::applicationData, home);
            const auto at = shared.getChildFile (kind.name);
            ASSERT_TRUE (planted.make (at, elsewhere));
            // Taken after planting and before the render, so a change of type, permissions or
            // owner by the render shows up below.
            const auto before = lstatOf (at);

            const auto file = kind.makeFile();
            const auto own = home.getChildFile ("Tonquill").getChildFile (kind.ownName);
            EXPECT_EQ (file.getParentDirectory(), own);
            const auto info = lstatOf (own);
            EXPECT_TRUE (S_ISDIR (info.st_mode));
            EXPECT_EQ (info.st_uid, ::geteuid());
            EXPECT_EQ (info.st_mode & 0777, 0700u);

            // The planted thing is left as it was, and nothing went into it.
            const auto after = lstatOf (at);
            EXPECT_EQ (after.st_mode, before.st_mode);
            EXPECT_EQ (after.st_uid, before.st_uid);
            EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            // The mode comes from lstat, so a planted link does not count as a folder here; the
            // check on its target above covers that case.
            if (S_ISDIR (after.st_mode) && ! S_ISLNK (after.st_mode))
            {
                EXPECT_EQ (at.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            }

            // Later renders keep to that folder, also once the name is free again.
            ::unlink (at.getFullPathName().toRawUTF8());
            // unlink has already removed a link or a file but fails on a folder, which this call
            // takes away.
            at.deleteRecursively();
            EXPECT_EQ (kind.makeFile().getParentDirectory(), own);
            EXPECT_FALSE (at.exists());
        }
}

// Without an application data folder there is no render folder at all: no file to write.
TEST_F (AudioRenderFilesTest, NoPrivateFolderGivesNoRenderFile)
{
    // Plain files block both shared names, and the empty application data folder below takes away
    // the private fallback, so neither place is left.
    ASSERT_TRUE (temp.getChildFile ("Tonquill_AudioExport").replaceWithText ("x"));
    ASSERT_TRUE (temp.getChildFile ("Tonquill").replaceWithText ("x"));
    const platform::ScopedFolderOverride c (platform::UserFolder::applicationData, juce::File());
    EXPECT_EQ (getAudioExportFolder(), juce::File());
    EXPECT_EQ (makeExportRenderFile (true), juce::File());
    EXPECT_EQ (makeScanRenderFile(), juce::File());
    // The empty folder result can be passed straight on to pruning, which then removes nothing.
    EXPECT_EQ (pruneOldExportRenders (getAudioExportFolder(), juce::Time::getCurrentTime()), 0);
}

TEST_F (AudioRenderFilesTest, NamesFollowTheirPatternsInTheRedirectedFolder)
{
    // juce::Time counts months from 0, so the 2 here appears as 03 in the name.
    const juce::Time when (2026, 2, 3, 14, 5, 9, 0, true);  // 3 March 2026, local
    const auto wav = makeExportRenderName (when, false);
    EXPECT_TRUE (std::regex_match (wav.toStdString(), std::regex ("Tonquill_render_20260303_140509_[0-9a-f]{8}\\.wav"))) << wav;
    EXPECT_TRUE (makeExportRenderName (when, true).endsWith (".flac"));
    EXPECT_NE (makeExportRenderName (when, false), makeExportRenderName (when, false)) << "the random part tells them apart";

    const auto exportFile = makeExportRenderFile (false);
    EXPECT_EQ (exportFile.getParentDirectory(), temp.getChildFile ("Tonquill_AudioExport"));
    EXPECT_TRUE (exportFile.getParentDirectory().isDirectory());
    EXPECT_EQ (lstatOf (exportFile.getParentDirectory()).st_mode & 0777, 0700u);
    // The call makes the folder but not the file: what it returns is a path that is still free.
    EXPECT_FALSE (exportFile.exists());

    const auto scan = makeScanRenderFile();
    EXPECT_EQ (scan.getParentDirectory(), temp.getChildFile ("Tonquill"));
    EXPECT_TRUE (scan.getParentDirectory().isDirectory());
    EXPECT_TRUE (std::regex_match (scan.getFileName().toStdString(), std::regex ("scan-render-[0-9]{8}-[0-9]{6}-[0-9a-f]{8}\\.wav")))
        << scan.getFileName();
}

TEST_F (AudioRenderFilesTest, PruningTakesOnlyOldExportRenders)
{
    const auto folder = getAudioExportFolder();
    const auto now = juce::Time::getCurrentTime();
    // The time is set after the write, because writing would stamp the file with the present. Ages
    // count back from the same `now` that is passed to the pruning.
    const auto make = [&] (const juce::File& f, double ageDays) {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        f.setLastModificationTime (now - juce::RelativeTime::days (ageDays));
        return f;
    };
    // With ages of 8 and 6 days, the limit must lie between the two. The three files after them
    // are 30 days old, so age alone would condemn them: one has another name, one sits in a
    // subfolder, and one is a scan render in another folder.
    const auto old = make (folder.getChildFile ("Tonquill_render_20261201_000000_abcdef01.wav"), 8);
    const auto recent = make (folder.getChildFile ("Tonquill_render_20261215_000000_abcdef02.flac"), 6);
    const auto other = make (folder.getChildFile ("mix.wav"), 30);
    const auto nested = make (folder.getChildFile ("keep/Tonquill_render_20261101_000000_abcdef03.wav"), 30);
    const auto scan = make (temp.getChildFile ("Tonquill/scan-render-20261101-000000-abcdef04.wav"), 30);

    EXPECT_EQ (pruneOldExportRenders (folder, now), 1);
    EXPECT_FALSE (old.exists());
    for (const auto& f : { recent, other, nested, scan })
        EXPECT_TRUE (f.exists()) << f.getFullPathName();
    EXPECT_EQ (pruneOldExportRenders (temp.getChildFile ("missing"), now), 0);
}

} // namespace
} // namespace tq
