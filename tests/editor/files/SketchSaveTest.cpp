// Save and Save As on real files: revision attributes, the ".tq" fix-up and its question, the
// hint and header tip, and failures that change nothing on disk and leave no temporary.

#include "SketchFileFixture.h"

#include "editor/dialogs/SketchOpenDialog.h"
#include "support/PlantedLink.h"
#include "support/PrivateMounts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::test
{
namespace
{

using SketchSave = SketchFileTest;

TEST_F (SketchSave, SaveAsFixesTheExtensionAndAdoptsTheFile)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    for (const auto& c : { Case { "take.txt", "take.tq" }, Case { "Song.TQ", "Song.TQ" }, Case { "plain", "plain.tq" },
                           Case { "two.dots.mid", "two.dots.tq" } })
    {
        const auto chosen = folder.getChildFile (c.chosen);
        editor->onSaveSketchAsChosen (chosen);
        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.chosen;
        EXPECT_EQ (processor->getSketchFile(), written) << c.chosen;
        EXPECT_EQ (editor->sketchFiles.lastSavedVersion, version());
        EXPECT_EQ (editor->roll.hintText, "Saved " + written.getFileName());
        EXPECT_EQ (juce::File (AppSettings::getInstance().lastSketchDirectory), folder);
        if (written != chosen)
        {
            EXPECT_FALSE (chosen.existsAsFile());
        }
    }
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (temporaries(), 0);
}

TEST_F (SketchSave, RevisionsChainThroughSaveAsAndSave)
{
    const auto first = folder.getChildFile ("first.tq");
    editor->onSaveSketchAsChosen (first);
    const auto a = readSketch (first);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getStringAttribute ("revisionKind"), "saveas");
    EXPECT_EQ (a->getStringAttribute ("sketchPath"), "");  // the path is adopted only after the write
    EXPECT_TRUE (a->getStringAttribute ("revisionId").isNotEmpty());

    processor->mainSequence.addNote (62, 1.0, 1.0);
    editor->saveSketch();
    const auto b = readSketch (first);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getStringAttribute ("revisionKind"), "save");
    EXPECT_EQ (b->getStringAttribute ("parentRevisionId"), a->getStringAttribute ("revisionId"));
    EXPECT_EQ (b->getStringAttribute ("sketchPath"), first.getFullPathName());
    EXPECT_EQ (b->getStringAttribute ("sketchId"), a->getStringAttribute ("sketchId"));
    EXPECT_EQ (editor->sketchFiles.lastSavedVersion, version());
    EXPECT_EQ (processor->getRevisionRecord().savedNotesRevision, version());
}

// Each written file is named after itself, the first Save As of a new sketch included; a Save
// As that fails names nothing, and the plain save after it keeps the sketch's name.
TEST_F (SketchSave, EverySaveNamesTheSketchAfterItsFile)
{
    const auto first = folder.getChildFile ("First Song.tq");
    const auto second = folder.getChildFile ("Second Take.tq");
    const auto aFolder = folder.getChildFile ("IsAFolder.tq");
    ASSERT_TRUE (aFolder.createDirectory().wasOk());
    struct Step
    {
        std::function<void()> save;
        juce::File written;
        const char* displayName;
    };
    const std::vector<Step> steps {
        { [&] { editor->onSaveSketchAsChosen (first); }, first, "First Song" },
        { [&] { editor->saveSketch(); }, first, "First Song" },
        { [&] { editor->onSaveSketchAsChosen (folder.getChildFile ("Second Take")); }, second, "Second Take" },
        { [&] { editor->onSaveSketchAsChosen (aFolder); }, juce::File(), nullptr },  // a folder: fails
        { [&] { editor->saveSketch(); }, second, "Second Take" },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        processor->mainSequence.addNote (62 + static_cast<int> (i), 1.0 + static_cast<double> (i), 1.0);
        steps[i].save();
        if (steps[i].displayName == nullptr)
        {
            EXPECT_EQ (warnings.size(), 1u) << i;
            continue;
        }
        const auto document = readSketch (steps[i].written);
        ASSERT_NE (document, nullptr) << i;
        EXPECT_EQ (document->getStringAttribute ("displayName"), steps[i].displayName) << i;
        EXPECT_EQ (processor->getSketchFile(), steps[i].written) << i;
    }
    // The state a host asks for after them is named after the sketch's file.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto document = readSketchContainerXml (state.getData(), state.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("displayName"), "Second Take");
}

// The standalone's window names the sketch once it has a file: after its first Save As, a Save
// As to another name and an open; a new workspace has none again.
TEST_F (SketchSave, TheWindowTitleNamesTheSketchFile)
{
    juce::DocumentWindow window ("Tonquill", juce::Colours::black, 0, false);
    window.setContentNonOwned (editor.get(), false);
    const auto titleAfterTick = [&]
    {
        editor->runTick();
        return window.getName();
    };
    EXPECT_EQ (titleAfterTick(), "Tonquill");

    editor->onSaveSketchAsChosen (folder.getChildFile ("first-song"));
    EXPECT_EQ (titleAfterTick(), "first-song - Tonquill");
    editor->onSaveSketchAsChosen (folder.getChildFile ("Other Take.tq"));
    EXPECT_EQ (titleAfterTick(), "Other Take - Tonquill");

    juce::MemoryBlock bytes;
    const auto opened = folder.getChildFile ("first-song.tq");
    ASSERT_TRUE (opened.loadFileAsData (bytes));
    editor->onOpenSketchAnswered (SketchOpenDialog::everything, false, false, bytes, opened);
    EXPECT_EQ (titleAfterTick(), "first-song - Tonquill");

    editor->resetWorkspace();
    EXPECT_EQ (titleAfterTick(), "Tonquill");
    window.clearContentComponent();
}

// After Ctrl+S on an imported sketch, the fading "Saved" tip asks the roll to repaint only the
// rows it covers, not the whole roll (with every note) on each of its ticks.
TEST_F (SketchSave, TheFadingSavedTipRepaintsOnlyItsRows)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 2000; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 48, static_cast<juce::uint8> (100)), i * 120.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 36 + i % 48), i * 120.0 + 100.0);
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto imported = folder.getChildFile ("many.mid");
    {
        juce::FileOutputStream out (imported);
        ASSERT_TRUE (midi.writeTo (out));
    }
    editor->setBounds (0, 0, 1400, 850);
    editor->setVisible (true);
    editor->stopTicking();
    editor->onImportSketchChosen (imported);
    ASSERT_EQ (processor->mainSequence.getNumNotes(), 2000);
    editor->onSaveSketchAsChosen (folder.getChildFile ("many.tq"));

    // Stands in for the window: the areas the roll asks to repaint.
    struct Asked : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return whole = true; }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.add (area);
            return true;
        }
        void releaseResources() override {}
        bool whole = false;
        juce::RectangleList<int> areas;
    };
    auto& roll = editor->roll;
    auto* asked = new Asked();
    roll.setCachedComponentImage (asked);
    for (int i = 0; i < 400 && roll.canvas.bannerVisible; ++i)
        editor->runTick();
    ASSERT_FALSE (roll.canvas.bannerVisible);

    editor->saveSketch();
    ASSERT_TRUE (roll.canvas.bannerVisible);
    EXPECT_EQ (roll.canvas.bannerTitle, "Saved many.tq  (2000 notes)");
    int ticks = 0;
    int tallest = 0;
    for (; ticks < 400 && roll.canvas.bannerVisible; ++ticks)
    {
        asked->whole = false;
        asked->areas.clear();
        editor->runTick();
        EXPECT_FALSE (asked->whole) << "tick " << ticks;
        const auto bounds = asked->areas.getBounds();
        tallest = std::max (tallest, bounds.getHeight());
        EXPECT_LT (bounds.getHeight(), roll.getHeight() / 4) << "tick " << ticks << ": " << bounds.toString();
    }
    EXPECT_FALSE (roll.canvas.bannerVisible);
    EXPECT_GT (ticks, 100);
    EXPECT_GT (tallest, 0);
    roll.setCachedComponentImage (nullptr);
}

TEST_F (SketchSave, SaveShowsTheCountAndFolderAndRewritesADeletedFile)
{
    const auto file = folder.getChildFile ("Song.tq");
    editor->onSaveSketchAsChosen (file);
    ASSERT_TRUE (file.deleteFile());

    editor->saveSketch();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Saved Song.tq  (1 note)");
    EXPECT_EQ (editor->roll.canvas.bannerText, folder.getFullPathName());

    processor->mainSequence.clear();
    editor->saveSketch();
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Saved Song.tq  (0 notes)");
    EXPECT_EQ (editor->roll.hintText, "Saved Song.tq");
}

// The temporary a killed save left beside the sketch is gone after the next save.
TEST_F (SketchSave, TheNextSaveRemovesTheTemporaryOfAKilledSave)
{
    const auto file = folder.getChildFile ("Song.tq");
    editor->onSaveSketchAsChosen (file);
    const auto leftover = folder.getChildFile ("Song.tq.tmp-" + juce::Uuid().toString());
    ASSERT_TRUE (leftover.replaceWithText ("<Tonquill"));
    ASSERT_EQ (temporaries(), 1);

    editor->saveSketch();
    EXPECT_FALSE (leftover.exists());
    EXPECT_EQ (temporaries(), 0);
    EXPECT_NE (readSketch (file), nullptr);
}

TEST_F (SketchSave, SaveWithoutAUsableFolderAsksForAName)
{
    for (const auto& path : { juce::File(), folder.getChildFile ("gone").getChildFile ("Song.tq") })
    {
        processor->setSketchFile (path);
        const auto before = choosers.size();
        editor->saveSketch();
        ASSERT_EQ (choosers.size(), before + 1);
        EXPECT_EQ (choosers.back().title, "Save Sketch");
        EXPECT_EQ (choosers.back().patterns, "*.tq");
        EXPECT_TRUE (choosers.back().saving);
        EXPECT_EQ (choosers.back().start, AppSettings::getInstance().getSketchesStartFolder());
        EXPECT_FALSE (path.existsAsFile());
    }
    // The chooser's answer is saved as; a cancelled one (empty) does nothing.
    choosers[0].done (juce::File());
    EXPECT_EQ (processor->getSketchFile(), folder.getChildFile ("gone").getChildFile ("Song.tq"));
    choosers[1].done (folder.getChildFile ("Picked"));
    EXPECT_EQ (processor->getSketchFile(), folder.getChildFile ("Picked.tq"));

    // A chooser that returns after the editor closed does nothing.
    auto late = std::move (choosers[1].done);
    editor.reset();
    late (folder.getChildFile ("Late.tq"));
    EXPECT_FALSE (folder.getChildFile ("Late.tq").existsAsFile());
}

TEST_F (SketchSave, FailuresChangeNothingOnDisk)
{
    const auto old = folder.getChildFile ("Old.tq");
    editor->onSaveSketchAsChosen (old);
    const auto oldBytes = old.loadFileAsString();
    const auto record = processor->getRevisionRecord();
    const auto savedVersion = editor->sketchFiles.lastSavedVersion;
    processor->mainSequence.addNote (64, 2.0, 1.0);

    // Failures that permissions play no part in, so they fail for the superuser too: the target
    // is a folder holding a file, or its parent is a plain file.
    const auto aFolder = folder.getChildFile ("IsAFolder.tq");
    ASSERT_TRUE (aFolder.createDirectory().wasOk());
    ASSERT_TRUE (aFolder.getChildFile ("Song.tq").replaceWithText ("kept bytes"));
    const auto aFile = folder.getChildFile ("plain-file");
    ASSERT_TRUE (aFile.replaceWithText ("not a folder"));
    const std::vector<juce::File> targets { aFolder, aFile.getChildFile ("Song.tq"), aFile.getChildFile ("sub/Song.tq") };

    // Each box names the file and the reason the system gave.
    const std::vector<const char*> reasons { "Is a directory", "Not a directory", "Not a directory" };
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto& target = targets[i];
        warnings.clear();
        editor->onSaveSketchAsChosen (target);
        ASSERT_EQ (warnings.size(), 1u) << target.getFullPathName();
        EXPECT_EQ (warnings[0], "Save Sketch|Failed to save sketch to:\n" + target.getFullPathName() + "\n\n" + reasons[i] + ".");
        EXPECT_EQ (processor->getSketchFile(), old);
        EXPECT_EQ (editor->sketchFiles.lastSavedVersion, savedVersion);
        EXPECT_EQ (processor->getRevisionRecord().revisionId, record.revisionId);
        EXPECT_FALSE (processor->getRevisionRecord().isPending());
    }
    EXPECT_TRUE (aFolder.isDirectory());
    EXPECT_EQ (aFolder.getChildFile ("Song.tq").loadFileAsString(), "kept bytes");
    EXPECT_EQ (aFile.loadFileAsString(), "not a folder");
    EXPECT_EQ (old.loadFileAsString(), oldBytes);
    EXPECT_EQ (temporaries(), 0);
}

// A save that runs into the file-size limit shows the failure and keeps the old file. The save
// runs in a child process so the limit stays there; the exit code tells what the child saw.
TEST_F (SketchSave, FileSizeLimitShowsTheFailureAndKeepsTheOldFile)
{
    const auto file = folder.getChildFile ("Limited.tq");
    editor->onSaveSketchAsChosen (file);
    const auto oldBytes = file.loadFileAsString();
    for (int i = 0; i < 2000; ++i)
        processor->mainSequence.addNote (40 + i % 40, i * 0.5, 0.5);

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t> (oldBytes.length() + 1024);
        ::setrlimit (RLIMIT_FSIZE, &limit);
        warnings.clear();
        editor->saveSketch();
        const bool shown = warnings.size() == 1
                           && warnings[0] == "Save Sketch|Failed to save sketch to:\n" + file.getFullPathName() + "\n\nFile too large.";
        const bool kept = processor->getRevisionRecord().savedNotesRevision != version();
        ::_exit (shown && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_EQ (file.loadFileAsString(), oldBytes);
    EXPECT_EQ (temporaries(), 0);
}

// A save onto a disk that is full, then read-only: the box gives the reason the system gave,
// and the old file stays as it was. The disk is a small file system of a child process's own;
// the child writes what it saw into a report beside it.
TEST_F (SketchSave, AFullOrReadOnlyDiskGivesTheSystemsReason)
{
    const auto disk = folder.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory().wasOk());
    const auto report = folder.getChildFile ("report.txt");
    const auto file = disk.getChildFile ("Song.tq");

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        if (! enterPrivateMounts() || ! mountSmallDisk (disk, 128 * 1024))
            ::_exit (77);
        juce::StringArray seen;
        warnings.clear();
        editor->onSaveSketchAsChosen (file);
        const auto oldBytes = file.loadFileAsString();
        seen.add (oldBytes.isNotEmpty() && warnings.empty() ? "first save written" : "first save failed");
        for (int i = 0; i < 2000; ++i)
            processor->mainSequence.addNote (40 + i % 40, i * 0.5, 0.5);
        for (const bool readOnly : { false, true })
        {
            if (readOnly && ! remountReadOnly (disk))
                ::_exit (78);
            warnings.clear();
            editor->saveSketch();
            seen.add (warnings.size() == 1 ? warnings[0].replace ("\n", " / ") : juce::String (static_cast<int> (warnings.size())) + " boxes");
            seen.add (file.loadFileAsString() == oldBytes ? "old file kept" : "old file changed");
        }
        seen.add (juce::String (static_cast<int> (disk.findChildFiles (juce::File::findFiles, false, "*.tmp-*").size())) + " temporaries");
        ::_exit (report.replaceWithText (seen.joinIntoString ("\n")) ? 0 : 1);
    }
    int status = 0;
    for (int waited = 0; ::waitpid (child, &status, WNOHANG) == 0; waited += 50)
    {
        if (waited > 120000)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            FAIL() << "the saves did not end";
        }
        ::usleep (50000);
    }
    ASSERT_TRUE (WIFEXITED (status));
    if (WEXITSTATUS (status) == 77 || WEXITSTATUS (status) == 78)
        GTEST_SKIP() << "this system allows no file system of a test's own";
    ASSERT_EQ (WEXITSTATUS (status), 0);
    // The boxes' line breaks are written as " / ".
    const juce::String failed = "Save Sketch|Failed to save sketch to: / " + file.getFullPathName();
    juce::StringArray expected;
    for (const auto& line : { juce::String ("first save written"), failed + " /  / No space left on device.",
                              juce::String ("old file kept"), failed + " /  / Read-only file system.",
                              juce::String ("old file kept"), juce::String ("0 temporaries") })
        expected.add (line);
    EXPECT_EQ (juce::StringArray::fromLines (report.loadFileAsString()), expected);
}

// A save writes the bytes the state gives, its notes digest worked out while the rest went
// into the file.
TEST_F (SketchSave, TheFileHoldsTheStateBytes)
{
    const auto file = folder.getChildFile ("Many.tq");
    editor->onSaveSketchAsChosen (file);
    NoteList notes (6000);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        notes[i].nn = 30 + static_cast<int> (i % 60);
        notes[i].start = static_cast<double> (i) * 0.25;
        notes[i].len = 0.2;
    }
    processor->mainSequence.setNotes (notes);
    const int builds = processor->getNativeShaCache().rebuilds;
    editor->saveSketch();
    ASSERT_TRUE (warnings.empty());
    EXPECT_EQ (processor->getNativeShaCache().rebuilds, builds + 1);

    juce::MemoryBlock written, state;
    ASSERT_TRUE (file.loadFileAsData (written));
    processor->getStateInformation (state);
    EXPECT_EQ (processor->getNativeShaCache().rebuilds, builds + 1);
    ASSERT_EQ (written.getSize(), state.getSize());
    EXPECT_TRUE (written == state);
    const auto document = readSketch (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("nativeSha256"), processor->getNativeShaCache().hash);
    EXPECT_EQ (document->getIntAttribute ("noteCount"), 6000);
    EXPECT_EQ (temporaries(), 0);
}

TEST_F (SketchSave, ExtensionFixUpOntoAnotherFileAsksFirst)
{
    const auto other = folder.getChildFile ("take.tq");
    ASSERT_TRUE (other.replaceWithText ("someone else's sketch"));

    editor->onSaveSketchAsChosen (folder.getChildFile ("take.mid"));
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (other.loadFileAsString(), "someone else's sketch");
    question()->onResult (false);
    EXPECT_EQ (other.loadFileAsString(), "someone else's sketch");
    EXPECT_EQ (processor->getSketchFile(), juce::File());

    editor->onSaveSketchAsChosen (folder.getChildFile ("take.mid"));
    ASSERT_NE (question(), nullptr);
    question()->onResult (true);
    EXPECT_NE (readSketch (other), nullptr);
    EXPECT_EQ (processor->getSketchFile(), other);

    // The chooser leaves the question to the editor: a chosen name that exists is asked about.
    editor->onSaveSketchAsChosen (other);
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (question()->message, "\"take.tq\" already exists. Do you want to replace it?");
    question()->onResult (false);
}

// Save As into a sticky folder open to all (as /tmp is), onto a name that another user made a
// link to one of the user's files: nothing is asked, the file keeps its bytes and the failure
// names where the link leads. A link of the user's own there is asked about by its target and
// saved through.
TEST_F (SketchSave, SaveAsOntoALinkAnotherUserPlantedIsRefused)
{
    const auto victim = folder.getChildFile ("home").getChildFile ("thesis.txt");
    ASSERT_TRUE (victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));
    const auto made = plantLink (folder, "shared.tq", victim);
    ASSERT_TRUE (made.ok);
    const auto& planted = made.link;

    const auto own = made.shared.getChildFile ("own.tq");
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), own.getFullPathName().toRawUTF8()), 0);
    editor->onSaveSketchAsChosen (own);
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (question()->message, "\"own.tq\" is a link to " + victim.getFullPathName()
                                        + ", which exists. Do you want to replace it?");
    question()->onResult (true);
    EXPECT_TRUE (own.isSymbolicLink());
    EXPECT_NE (readSketch (victim), nullptr) << "the user's own link was not saved through";
    EXPECT_EQ (processor->getSketchFile(), own);
    ASSERT_TRUE (victim.replaceWithText ("the user's thesis"));

    if (! made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";
    warnings.clear();
    editor->onSaveSketchAsChosen (planted);
    EXPECT_EQ (question(), nullptr);
    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis");
    EXPECT_TRUE (planted.isSymbolicLink());
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_TRUE (warnings[0].startsWith ("Save Sketch|Failed to save sketch to:\n" + planted.getFullPathName())) << warnings[0];
    EXPECT_TRUE (warnings[0].contains ("is a link to " + victim.getFullPathName())) << warnings[0];
    EXPECT_EQ (processor->getSketchFile(), own);

    // Save of a sketch whose file became such a link is refused the same way.
    processor->setSketchFile (planted);
    warnings.clear();
    editor->saveSketch();
    EXPECT_EQ (victim.loadFileAsString(), "the user's thesis");
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_TRUE (warnings[0].contains (victim.getFullPathName())) << warnings[0];
    EXPECT_EQ (temporaries(), 0);
}

} // namespace
} // namespace tq::test
