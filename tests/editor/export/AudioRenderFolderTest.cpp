// Where the editor's renders land when another user got to the shared temporary folder first: a
// folder of theirs open to all, a link or a file under the render folder's name. The export's
// and the scan's renders go to a folder of the user's alone, and the files are the user's alone.

#include "editor/core/EditorFixture.h"

#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "platform/AppFolders.h"
#include "support/TestSupport.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tq
{
namespace
{

// Plants an entry under each of two folder names in a stand-alone shared folder, renders through
// the editor and inspects with lstat where each file landed. Folder overrides make `shared` the
// temporary folder and `home` the application data folder. openWith belongs between SetUp and a
// render, because it takes the names before it makes the processor and the editor. The export's
// file is read back from the result card and the scan's from a replaced hook; expectOwn then
// checks either one. Boxes collect in `warnings`, which also serves as failure text.
struct stat lstatOf (const juce::File& f)
{
    // Zeroed, so a failed lstat gives a mode of no file type and both S_ISDIR and S_ISREG say no.
    // The owner alone would not tell, since uid 0 is also the superuser's.
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info;
}

// Differs from the uid the test runs as; chown takes a bare number, so no account needs to have
// it. For the superuser it is 0 + 4242 = 4242.
const uid_t kOtherUser = ::geteuid() + 4242;

struct Planted
{
    const char* what;
    // Puts the entry at `at` and returns whether every step worked. The link alone uses
    // `elsewhere`, as its target.
    std::function<bool (const juce::File& at, const juce::File& elsewhere)> make;
};

// Each made as another user would leave it (the superuser gives it to another uid).
const Planted kPlanted[] = {
    { "a folder of another user's, open to all", [] (const juce::File& at, const juce::File&) {
          const auto* p = at.getFullPathName().toRawUTF8();
          // The umask cuts mkdir's mode, for example 0777 to 0755 under umask 022, so chmod sets
          // the full bits afterwards. A group of -1 leaves the group unchanged.
          return ::mkdir (p, 0777) == 0 && ::chmod (p, 0777) == 0 && ::chown (p, kOtherUser, static_cast<gid_t> (-1)) == 0;
      } },
    { "a link another user made", [] (const juce::File& at, const juce::File& elsewhere) {
          const auto* p = at.getFullPathName().toRawUTF8();
          // lchown changes the link's own owner; chown would follow the link and give `elsewhere`
          // away instead.
          return ::symlink (elsewhere.getFullPathName().toRawUTF8(), p) == 0 && ::lchown (p, kOtherUser, static_cast<gid_t> (-1)) == 0;
      } },
    { "a file another user made", [] (const juce::File& at, const juce::File&) {
          return at.replaceWithText ("x") && ::chown (at.getFullPathName().toRawUTF8(), kOtherUser, static_cast<gid_t> (-1)) == 0;
      } },
};

struct AudioRenderFolder : test::EditorTest
{
    test::TempFolder root { "tq-render-folder-" };
    juce::File shared = root.child ("tmp"), home = root.child ("config"), elsewhere = root.child ("elsewhere");
    // Held by pointer so that SetUp can start them once the folders exist and a test can swap one
    // midway.
    std::unique_ptr<platform::ScopedFolderOverride> temp, config;
    juce::StringArray warnings;
    // Empty until the scan hook has been called, which is what the test waits on.
    juce::File scanFile;

    void SetUp() override
    {
        EditorTest::SetUp();
        // The skip leaves SetUp here, but TearDown still runs, with the overrides still null.
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving a folder to another user needs the superuser's rights";
        ASSERT_TRUE (shared.createDirectory() && home.createDirectory() && elsewhere.createDirectory());
        // The leading 1 is the sticky bit: anyone may add entries, but one user may not remove or
        // rename another's.
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 01777), 0);  // as /tmp is
        temp = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::temp, shared);
        config = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, home);
    }

    // The processor is made once the names are taken: its scan folder is chosen when it is made.
    void openWith (const Planted& planted)
    {
        for (const char* name : { "Tonquill_AudioExport", "Tonquill" })
            ASSERT_TRUE (planted.make (shared.getChildFile (name), elsewhere)) << name;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->prepareToPlay (44100.0, 256);
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.sketchHooks.showInfoBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        // Records the scan's file and adds no layer, so the test can examine the file itself.
        editor->audioExport->addScanLayerFromRender = [this] (const juce::File& f, double, double, const juce::String&, bool) {
            scanFile = f;
            return true;
        };
        for (int i = 0; i < 4; ++i)
            processor->mainSequence.addNote (60 + i, i * 0.5, 0.45);
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
        editor->audioExport->options.range = 0;
        editor->audioExport->options.tailSeconds = 0.1;
    }

    void TearDown() override
    {
        test::settleUntil ([] { return false; }, 20);  // posted deletions
        // The overrides end after the editor and the processor are gone, so neither can look up
        // the real folders while closing.
        editor.reset();
        processor.reset();
        config.reset();
        temp.reset();
        EditorTest::TearDown();
    }

    // Returns an empty File until the card is up, since a dynamic_cast of null gives null; the
    // test can therefore poll it.
    juce::File renderedFile()
    {
        auto* modal = dynamic_cast<HouseModal*> (editor->headerState.exportResultPanel.get());
        auto* panel = modal == nullptr ? nullptr : dynamic_cast<AudioExportResultComp*> (modal->getContent());
        return panel == nullptr ? juce::File() : panel->file;
    }

    // The render is in `own`, a private folder of the user's, and the file is the user's alone.
    void expectOwn (const juce::File& file, const juce::File& own)
    {
        ASSERT_TRUE (file.existsAsFile()) << warnings.joinIntoString ("\n");
        EXPECT_EQ (file.getParentDirectory(), own);
        // Taken with lstat, so a link standing in the folder's place fails S_ISDIR even if it
        // leads to a private folder.
        const auto folder = lstatOf (own);
        EXPECT_TRUE (S_ISDIR (folder.st_mode));
        EXPECT_EQ (folder.st_uid, ::geteuid());
        // The mask drops the type bits: 040700 & 0777 is 0700, no rights for group or others.
        EXPECT_EQ (folder.st_mode & 0777, 0700u);
        const auto info = lstatOf (file);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        EXPECT_EQ (info.st_uid, ::geteuid());
        EXPECT_EQ (info.st_mode & 0777, 0600u);
    }
};

TEST_F (AudioRenderFolder, RendersGoToAFolderOfTheUsersAlone)
{
    for (const auto& planted : kPlanted)
    {
        SCOPED_TRACE (planted.what);
        warnings.clear();
        // Emptied so that the previous round's file cannot satisfy the wait for this one.
        scanFile = juce::File();
        openWith (planted);

        editor->startAudioExportRender (false, false);
        ASSERT_TRUE (test::settleUntil ([this] { return ! editor->audioExport->renderRunning; }, 120000));
        // Waited for separately, as the end of the render does not by itself mean that the card is
        // up.
        ASSERT_TRUE (test::settleUntil ([this] { return renderedFile() != juce::File(); }, 5000)) << warnings.joinIntoString ("\n");
        expectOwn (renderedFile(), home.getChildFile ("Tonquill").getChildFile ("AudioExport"));

        // With true as first argument the render ends in addScanLayerFromRender instead of the
        // card.
        editor->startAudioExportRender (true, false);
        ASSERT_TRUE (test::settleUntil ([this] { return ! editor->audioExport->renderRunning; }, 120000));
        ASSERT_TRUE (test::settleUntil ([this] { return scanFile != juce::File(); }, 5000)) << warnings.joinIntoString ("\n");
        expectOwn (scanFile, home.getChildFile ("Tonquill").getChildFile ("ScanRenders"));

        // Nothing went into what the other user left.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        for (const char* name : { "Tonquill_AudioExport", "Tonquill" })
        {
            const auto at = shared.getChildFile (name);
            // Looks at the entry itself: had it been removed and made again by the editor, it
            // would carry our uid.
            EXPECT_EQ (lstatOf (at).st_uid, kOtherUser) << name;
            // isDirectory follows links, so the link is excluded by name; its target was already
            // counted through `elsewhere`.
            if (at.isDirectory() && ! at.isSymbolicLink())
            {
                EXPECT_EQ (at.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << name;
            }
        }
        EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");

        editor.reset();
        processor.reset();
        // The names must be free again, or the next mkdir or symlink fails. unlink takes the file
        // or the link itself, and deleteRecursively takes the folder.
        for (const char* name : { "Tonquill_AudioExport", "Tonquill" })
        {
            ::unlink (shared.getChildFile (name).getFullPathName().toRawUTF8());
            shared.getChildFile (name).deleteRecursively();
        }
        // Emptied so that the next round has to make its private folders anew, under the same
        // override.
        home.deleteRecursively();
        home.createDirectory();
    }
}

// With no folder of the user's own to be had, nothing is rendered and the box says why.
TEST_F (AudioRenderFolder, NoFolderOfTheUsersOwnRendersNothing)
{
    // Ended first, because a plain assignment would start the new override before ending the old
    // one.
    config.reset();
    config = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, juce::File());
    openWith (kPlanted[0]);
    editor->startAudioExportRender (false, false);
    // Checked without waiting: the refusal comes before the call returns.
    EXPECT_FALSE (editor->audioExport->renderRunning);
    EXPECT_FALSE (processor->block.exportRendering.load());
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Export Audio|There is no folder of this user's alone to render into: "
                                         "\"Tonquill_AudioExport\" in the temporary folder"))
        << warnings[0];
    // The planted folder is open to all and could have taken a file, so finding it empty shows it
    // was not used.
    EXPECT_EQ (shared.getChildFile ("Tonquill_AudioExport").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace
} // namespace tq
