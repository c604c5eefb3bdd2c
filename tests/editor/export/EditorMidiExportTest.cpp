// The MIDI export command's completion: the ".mid" fix-up, the question before replacing a
// file, the failure box for a place that cannot be written, and no temporary left behind.

#include "editor/core/EditorFixture.h"

#include "platform/AppFolders.h"
#include "support/PlantedLink.h"
#include "ui/ConfirmDialog.h"

#include <functional>

namespace tq::test
{
namespace
{

// Drives the MIDI export from the moment a path is chosen: onExportMidiChosen takes it as the
// chooser would hand it over, and the failure cases call finishMidiExport directly. Results are
// checked right after each call, with no waiting. Each test has a folder of its own for targets
// and planted links, and starts with one note in the sequence. Boxes collect in `warnings` as
// title, bar and text, while a pending question sits in the editor's confirmDialog and is answered
// through onResult. The last browse folder is an application-wide setting, so SetUp saves it and
// TearDown puts it back.
class EditorMidiExport : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        savedBrowse = AppSettings::getInstance().lastBrowseDirectory;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        openEditor();
        editor->showWarningBox = [this] (const juce::String& title, const juce::String& text) {
            warnings.push_back (title + "|" + text);
        };
        // The fresh Uuid keeps a test's files apart from those of other tests and of runs going on
        // at the same time.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // Without a note to export, every export would end in the box about missing notes.
        NoteData n;
        n.start = 0.0, n.len = 1.0;
        processor->mainSequence.addNoteCopy (n);
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        AppSettings::getInstance().lastBrowseDirectory = savedBrowse;
        EditorTest::TearDown();
    }

    // Searches subfolders too, so a temporary left beside a deeper target also counts.
    int temporaries() const { return static_cast<int> (folder.findChildFiles (juce::File::findFiles, true, "*.tmp-*").size()); }

    // Null when no question is open, or when the dialog there is of another type.
    ConfirmDialog* question() const { return dynamic_cast<ConfirmDialog*> (editor->confirmDialog.get()); }

    juce::File folder;
    juce::String savedBrowse;
    std::vector<juce::String> warnings;
};

// Parses the file instead of only looking for it, so leftover text such as "old" does not pass.
// openedOk comes first, so a missing file gives false without being read.
bool isMidiFile (const juce::File& f)
{
    juce::FileInputStream in (f);
    juce::MidiFile midi;
    return in.openedOk() && midi.readFrom (in) && midi.getNumTracks() >= 1;
}

TEST_F (EditorMidiExport, ExtensionIsFixedUpIgnoringCase)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // A missing extension is added and a foreign one replaced, so "d.txt" gives "d.mid" and not
    // "d.txt.mid". "c.MID" already counts as right and keeps its capitals.
    for (const auto& c : { Case { "a", "a.mid" }, Case { "b.midi", "b.mid" }, Case { "c.MID", "c.MID" }, Case { "d.txt", "d.mid" } })
    {
        editor->onExportMidiChosen (folder.getChildFile (c.chosen));
        EXPECT_TRUE (isMidiFile (folder.getChildFile (c.written))) << c.chosen;
    }
    // The fixed-up name is written instead of the chosen one, not next to it.
    EXPECT_FALSE (folder.getChildFile ("b.midi").exists());
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (temporaries(), 0);
    // The setting holds the folder of the last choice, not the file.
    EXPECT_EQ (juce::File (AppSettings::getInstance().lastBrowseDirectory), folder);
}

TEST_F (EditorMidiExport, AnExistingFileIsReplacedOnlyAfterTheQuestion)
{
    const auto target = folder.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // "song.midi" does not exist, but its fixed-up name "song.mid" does, so the check for an
    // existing file has to come after the fix-up.
    editor->onExportMidiChosen (folder.getChildFile ("song.midi"));
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (target.loadFileAsString(), "old");
    // Answering no must leave the old content in place.
    question()->onResult (false);
    EXPECT_EQ (target.loadFileAsString(), "old");

    editor->onExportMidiChosen (target);
    ASSERT_NE (question(), nullptr);
    question()->onResult (true);
    EXPECT_TRUE (isMidiFile (target));
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (temporaries(), 0);
}

// A place that cannot be written names the file and the system's reason; a sketch with nothing
// to export says so instead of blaming the disk.
TEST_F (EditorMidiExport, FailuresShowTheBoxWithTheirReason)
{
    // A plain file where a folder is needed: nothing can be made below it, which gives the
    // system's "Not a directory".
    const auto plain = folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    const auto under = plain.getChildFile ("sub").getChildFile ("a.mid");
    const auto dir = folder.getChildFile ("dir.mid");
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const juce::String couldNot ("Export MIDI|Tonquill could not save the MIDI file to:\n");
    const juce::String noNotes ("Export MIDI|There are no notes to export. Ghosted notes and notes outside the export range are left out.");

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        juce::File target;
        juce::String box;
    };
    // Leaves the sequence with one note that is ghosted, so it is not empty and yet has nothing to
    // export.
    const auto ghostAll = [this] {
        processor->mainSequence.clear();
        NoteData n;
        n.start = 0.0, n.len = 1.0, n.ghosted = true;
        processor->mainSequence.addNoteCopy (n);
    };
    // The two disk cases come first, while the fixture's note is still there, so a lack of notes
    // cannot be why they fail. The last two replace or clear it.
    const Case cases[] = {
        { "the folder cannot be made", [] {}, under, couldNot + under.getFullPathName() + "\n\nNot a directory." },
        { "the chosen path is a folder", [] {}, dir, couldNot + dir.getFullPathName() + "\n\nIs a directory." },
        { "every note ghosted", ghostAll, folder.getChildFile ("ghosts.mid"), noNotes },
        { "an empty sketch", [this] { processor->mainSequence.clear(); }, folder.getChildFile ("empty.mid"), noNotes },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.arrange();
        warnings.clear();
        // A failure returns false and has shown its one box by then.
        EXPECT_FALSE (editor->finishMidiExport (c.target));
        ASSERT_EQ (warnings.size(), 1u);
        EXPECT_EQ (warnings[0], c.box);
    }
    // The folder in the target's place survives, and exports without notes leave no empty file
    // behind.
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_FALSE (folder.getChildFile ("empty.mid").exists());
    EXPECT_FALSE (folder.getChildFile ("ghosts.mid").exists());
    EXPECT_EQ (temporaries(), 0);

    // The chooser's path to the same box.
    warnings.clear();
    // Relies on the last case having left the sequence empty.
    editor->onExportMidiChosen (folder.getChildFile ("chosen"));
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], noNotes);
}

// Onto a link another user made in a shared folder: the box names where it leads and ends
// with one full stop.
TEST_F (EditorMidiExport, ALinkAnotherUserPlantedIsRefusedInOneSentence)
{
    const auto victim = folder.getChildFile ("home").getChildFile ("thesis.txt");
    ASSERT_TRUE (victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));
    const auto made = plantLink (folder, "song.mid", victim);
    ASSERT_TRUE (made.ok);
    // `ok` says that the link is there, `madeByAnother` that it also belongs to another user; the
    // refusal tested here depends on the second.
    if (! made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";

    editor->onExportMidiChosen (made.link);
    // Whether a question comes first is left open, but even a yes must not get the link written
    // through.
    if (question() != nullptr)
        question()->onResult (true);
    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis");
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], "Export MIDI|Tonquill could not save the MIDI file to:\n" + made.link.getFullPathName() + "\n\n"
                                + made.link.getFullPathName() + " is a link to " + victim.getFullPathName()
                                + " that another user made in a shared folder; Tonquill does not write through it.");
}

// The file is built in the user's own folder of the temporary folder first; a link another
// user planted under that folder's name in a shared temporary folder is never written through:
// the file is built in the user's own folder in the application data folder instead, and with
// none to be had the box names the link instead of asking to check permissions and space.
TEST_F (EditorMidiExport, ALinkPlantedAsTheBuildFolderIsNamed)
{
    const auto victim = folder.getChildFile ("home").getChildFile ("private");
    ASSERT_TRUE (victim.createDirectory().wasOk());
    // Has to match the build folder's name, which ends in the effective uid, for example
    // "tonquill-0" for the superuser; under another name the link would never be met.
    const auto made = plantLink (folder, "tonquill-" + juce::String (static_cast<int> (::geteuid())), victim);
    ASSERT_TRUE (made.ok);
    if (! made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";
    // Holds to the end of the test, so both exports below find the link in their temporary folder.
    const platform::ScopedFolderOverride temp (platform::UserFolder::temp, made.shared);
    const auto target = folder.getChildFile ("song.mid");
    {
        // Not created here: the export has to make the folders below it itself.
        const auto config = folder.getChildFile ("config");
        const platform::ScopedFolderOverride app (platform::UserFolder::applicationData, config);
        editor->onExportMidiChosen (target);
        EXPECT_TRUE (isMidiFile (target));
        EXPECT_TRUE (warnings.empty());
        // Anything written through the link would turn up in this folder.
        EXPECT_EQ (victim.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (config.getChildFile ("Tonquill").getChildFile ("Runtime").getNumberOfChildFiles (juce::File::findFiles), 1)
            << "the built file is there, the user's own";
        // Removed so that the next export meets no existing file, and so that a missing target
        // afterwards proves nothing was written.
        ASSERT_TRUE (target.deleteFile());
    }

    // An empty File leaves no application data folder to fall back on, so the planted link becomes
    // the reason for the failure.
    const platform::ScopedFolderOverride app (platform::UserFolder::applicationData, juce::File());
    editor->onExportMidiChosen (target);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (victim.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    ASSERT_EQ (warnings.size(), 1u);
    // Two paths are named: first the target the user chose, then the link in the temporary folder
    // that stopped the build.
    EXPECT_EQ (warnings[0], "Export MIDI|Tonquill could not save the MIDI file to:\n" + target.getFullPathName() + "\n\n"
                                + made.link.getFullPathName() + " is a link to " + victim.getFullPathName()
                                + " that another user made in a shared folder; Tonquill does not write through it.");
}

TEST_F (EditorMidiExport, CancellingChangesNothing)
{
    // A value no export here would set, so any write to the setting shows.
    AppSettings::getInstance().lastBrowseDirectory = "/nowhere";
    // An empty File stands for a cancelled chooser.
    editor->onExportMidiChosen (juce::File());
    EXPECT_EQ (AppSettings::getInstance().lastBrowseDirectory, "/nowhere");
    EXPECT_TRUE (warnings.empty());
}

} // namespace
} // namespace tq::test
