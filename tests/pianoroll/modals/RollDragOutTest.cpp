// The drag-out MIDI file: its private folder, its name, clean-up of old files, the write
// (read back with python3-mido) and which notes and format the roll hands the builder.

#include "support/PythonWith.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/modals/RollDragOut.h"
#include "platform/AppFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tq::test
{
namespace
{

// Checks the way from a drag-out request to a finished MIDI file: deleteOldExportTempFiles sweeps
// a private folder and returns a fresh name in it, writeMidiStreamToFile fills that name, and the
// roll's exportDragFile passes notes and format to a builder hook. The folder tests work on real
// files below a directory of their own and pass one clock value to the sweep, so file ages are
// exact. The roll tests capture the builder's request in a lambda and write no file; they change
// the shared AppSettings, which their fixture puts back.
class RollDragOutFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = platform::getUserFolder (platform::UserFolder::temp).getChildFile ("dragout-" + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory());
        folder = root.getChildFile ("private");
        // The mode matters: the folder checks refuse a directory that others can reach, and a
        // umask can only take bits away from 0700, so this one never comes out wider.
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0);
    }

    void TearDown() override { root.deleteRecursively(); }

    // The age counts back from the fixture's clock, not from the moment of the call: 8.0 days puts
    // the time stamp 691,200,000 ms before now.
    juce::File makeFile (const juce::String& name, double ageDays)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText ("x");
        f.setLastModificationTime (juce::Time (now - static_cast<juce::int64> (ageDays * 86400000.0)));
        return f;
    }

    juce::File root, folder;
    juce::int64 now = juce::Time::currentTimeMillis();
};

TEST_F (RollDragOutFolderTest, NamesAreFreshVersionFourIdentifiers)
{
    // Neither call creates its file, so the two names differ by their identifiers and not because
    // the first name was already taken.
    const auto a = deleteOldExportTempFiles ("Tonquill_export", folder, now);
    const auto b = deleteOldExportTempFiles ("Tonquill_export", folder, now);
    EXPECT_EQ (a.getParentDirectory(), folder);
    EXPECT_NE (a, b);
    const auto name = a.getFileName();
    // 16 characters of prefix, 32 hex digits and 4 of extension make 52; the digits are therefore
    // the half-open range 16 to 48.
    ASSERT_EQ (name.length(), juce::String ("Tonquill_export_").length() + 32 + 4);
    EXPECT_TRUE (name.startsWith ("Tonquill_export_"));
    EXPECT_TRUE (name.endsWith (".mid"));
    const auto hex = name.substring (16, 48);
    EXPECT_TRUE (hex.containsOnly ("0123456789abcdef")) << hex;
    // Two digits make a byte, so byte 6 starts at index 12 and byte 8 at index 16. The variant
    // fixes the top two bits to 10, which leaves 8, 9, a or b.
    EXPECT_EQ (hex[12], '4');                          // version nibble, byte 6
    EXPECT_TRUE (juce::String ("89ab").containsChar (hex[16])) << hex;  // variant, byte 8
    EXPECT_FALSE (a.exists());
}

TEST_F (RollDragOutFolderTest, CleanUpTakesOnlyOldOwnRegularExportFiles)
{
    // Ages of 6 and 8 days lie on either side of the sweep's limit. The name rule is wider than
    // the base name passed in: Tonquill_myexport2.mid goes too, though it doesn't start with
    // Tonquill_export.
    const auto young = makeFile ("Tonquill_export_young.mid", 6.0);
    const auto old = makeFile ("Tonquill_export_old.mid", 8.0);
    const auto oldOther = makeFile ("Tonquill_myexport2.mid", 8.0);
    const auto unrelated = makeFile ("Other_export.mid", 30.0);
    const auto foreign = makeFile ("Tonquill_export_foreign.mid", 30.0);
    // Giving a file to another user needs root. Without it the file stays the test's own and the
    // sweep may rightly delete it, so its survival is checked only after a successful chown.
    const bool canChown = ::geteuid() == 0 && ::chown (foreign.getFullPathName().toRawUTF8(), 12345, 12345) == 0;

    // A link that matches points outside: neither it nor its target goes.
    const auto outside = root.getChildFile ("keep.mid");
    outside.replaceWithText ("keep");
    const auto link = folder.getChildFile ("Tonquill_export_link.mid");
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Set after the write, which would reset the time. Seen through the link, the target is 30
    // days old, so a sweep that followed links would take the link for an old export.
    outside.setLastModificationTime (juce::Time (now - 30LL * 86400000));

    deleteOldExportTempFiles ("Tonquill_export", folder, now);
    EXPECT_TRUE (young.exists());
    EXPECT_FALSE (old.exists());
    EXPECT_FALSE (oldOther.exists());
    EXPECT_TRUE (unrelated.exists());
    EXPECT_TRUE (outside.exists());
    EXPECT_TRUE (link.isSymbolicLink());
    if (canChown)
    {
        EXPECT_TRUE (foreign.exists());
    }
}

TEST_F (RollDragOutFolderTest, FoldersOthersCanReachGiveNoFile)
{
    const auto open = root.getChildFile ("open");
    ASSERT_EQ (::mkdir (open.getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_EQ (deleteOldExportTempFiles ("Tonquill_export", open, now), juce::File());
    EXPECT_EQ (checkedPrivateFolder (open, true), juce::File());

    const auto link = root.getChildFile ("link");
    ASSERT_EQ (::symlink (folder.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The target is the fixture's own 0700 folder, which passes by itself; the link alone causes
    // the refusal.
    EXPECT_EQ (checkedPrivateFolder (link, true), juce::File());

    if (::geteuid() == 0)
    {
        const auto theirs = root.getChildFile ("theirs");
        ASSERT_EQ (::mkdir (theirs.getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 12345, 12345), 0);
        // Mode 0700 is right here, so the foreign owner is the only ground for refusal.
        EXPECT_EQ (checkedPrivateFolder (theirs, false), juce::File());
    }

    // With true, a missing folder is created; lstat then looks at the entry itself without
    // following a link.
    const auto made = checkedPrivateFolder (root.getChildFile ("made"), true);
    ASSERT_NE (made, juce::File());
    struct stat info {};
    ASSERT_EQ (::lstat (made.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_NE (exportTempFolder(), juce::File());
}

// The tempo goes in as the first track, so the notes are in track index 1, where the reading
// script looks for them.
juce::MidiFile makeTestMidiFile()
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (100)), 0.0);
    track.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (2, 64, static_cast<juce::uint8> (0)), 480.0);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    file.addTrack (tempo);
    file.addTrack (track);
    return file;
}

TEST_F (RollDragOutFolderTest, WrittenFileReadsBackWithMido)
{
    const auto file = deleteOldExportTempFiles ("Tonquill_export", folder, now);
    ASSERT_TRUE (writeMidiStreamToFile (makeTestMidiFile(), file));
    struct stat info {};
    ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Looked up only after the mode check, so the permissions are still tested on a machine
    // without mido.
    const auto python = findPythonWith ("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 cannot import mido (install python3-mido): the file is not read back";
    juce::ChildProcess p;
    const juce::String script =
        "import sys, mido\n"
        "f = mido.MidiFile(sys.argv[1])\n"
        "print(f.type, len(f.tracks), f.ticks_per_beat)\n"
        "for m in f.tracks[1]:\n"
        "    if not m.is_meta: print(m.type, m.channel, getattr(m, 'note', getattr(m, 'pitch', '')), m.time)\n";
    ASSERT_TRUE (p.start (juce::StringArray { python, "-c", script, file.getFullPathName() }));
    const auto out = p.readAllProcessOutput();
    // JUCE counts channels from 1 and mido from 0, so channel 2 reads as 1. The wheel's centre is
    // 8192, so 9000 reads as 808. Times are deltas: the note-off comes 480 ticks after the wheel
    // event.
    EXPECT_EQ (out.trim(), "1 2 480\nnote_on 1 64 0\npitchwheel 1 808 0\nnote_off 1 64 480") << out;
}

TEST_F (RollDragOutFolderTest, FailedWritesLeaveNothingAndNeverTouchAnExistingFile)
{
    const auto existing = folder.getChildFile ("Tonquill_export_taken.mid");
    existing.replaceWithText ("someone's bytes");
    EXPECT_FALSE (writeMidiStreamToFile (makeTestMidiFile(), existing));
    EXPECT_EQ (existing.loadFileAsString(), "someone's bytes");

    // The parent folder doesn't exist, and the writer must fail without creating it.
    const auto nowhere = folder.getChildFile ("missing/Tonquill_export_x.mid");
    EXPECT_FALSE (writeMidiStreamToFile (makeTestMidiFile(), nowhere));
    EXPECT_FALSE (nowhere.exists());

    // A link planted under the name is neither written through nor removed.
    const auto link = folder.getChildFile ("Tonquill_export_link.mid");
    const auto target = root.getChildFile ("target.mid");
    // The link dangles, so a plain existence test that follows links would call the name free, and
    // opening it for writing would create the target outside the folder.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (writeMidiStreamToFile (makeTestMidiFile(), link));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (link.isSymbolicLink());
}

// ---- the roll's part ----------------------------------------------------------------------

class RollDragOutTest : public RollProcessorTest
{
protected:
    void TearDown() override
    {
        AppSettings::getInstance().exportMidiFormat = savedFormat;
        AppSettings::getInstance().exportMidiRange = savedRange;
        // The builder lambda refers to a local of the test body that is gone by now, so the hooks
        // are emptied while the roll is still there and before the base tears down.
        roll->inputHooks = {};
        RollProcessorTest::TearDown();
    }

    // Read when the fixture is constructed, before a test can change the settings.
    int savedFormat = AppSettings::getInstance().exportMidiFormat;
    int savedRange = AppSettings::getInstance().exportMidiRange;
};

TEST_F (RollDragOutTest, FormatResolution)
{
    auto& s = AppSettings::getInstance();
    for (const int fixed : { 0, 1, 2, 3, 4 })
    {
        s.exportMidiFormat = fixed;
        EXPECT_EQ (roll->resolveExportMidiFormat(), fixed);
    }
    s.exportMidiFormat = -1;
    EXPECT_EQ (roll->resolveExportMidiFormat(), 3);  // no processor
    bind();
    struct Case { int outputMode; bool multi; int format; };
    // With -1 the processor decides: multi-channel out gives 2 in output mode 1 and 4 in output
    // mode 0; the two cases without it give 3.
    for (const auto c : { Case { 1, true, 2 }, Case { 0, true, 4 }, Case { 0, false, 3 }, Case { 2, false, 3 } })
    {
        processor->midiOutputMode = c.outputMode;
        processor->multiChannelOut = c.multi;
        EXPECT_EQ (roll->resolveExportMidiFormat(), c.format) << c.outputMode << c.multi;
    }
    s.exportMidiFormat = 7;
    EXPECT_EQ (roll->resolveExportMidiFormat(), 3);
}

TEST_F (RollDragOutTest, BuilderGetsTheNotesOrTheArrangement)
{
    bind();
    // One note here against three from the arrangement hook: the size of the request tells which
    // source was used.
    processor->mainSequence.addNote (60, 0.0, 1.0);
    EXPECT_EQ (roll->exportDragFile(), "");  // no builder: nothing written

    MidiExportRequest seen;
    roll->inputHooks.buildMidiExportFile = [&seen] (const MidiExportRequest& r)
    {
        seen = r;
        return juce::String ("/tmp/x.mid");
    };
    AppSettings::getInstance().exportMidiFormat = 1;
    EXPECT_EQ (roll->exportDragFile(), "/tmp/x.mid");
    EXPECT_EQ (seen.baseName, "Tonquill_export");
    EXPECT_EQ (seen.format, 1);
    ASSERT_EQ (seen.notes.size(), 1u);

    AppSettings::getInstance().exportMidiRange = 3;
    roll->inputHooks.arrangementNotes = [] (NoteList& out)
    {
        out.assign (3, NoteData {});
        return true;
    };
    roll->exportDragFile();
    EXPECT_EQ (seen.notes.size(), 3u);
    // When the hook returns false the roll falls back to its own sequence, so the count drops from
    // 3 to 1.
    roll->inputHooks.arrangementNotes = [] (NoteList&) { return false; };  // a trivial playlist
    roll->exportDragFile();
    EXPECT_EQ (seen.notes.size(), 1u);
}

} // namespace
} // namespace tq::test
