// Chop rhythm files: the folder, and what the writer puts in the file as an independent
// MIDI reader sees it.

#include "tools/generators/ChopRhythmFile.h"

#include "platform/AppFolders.h"
#include "support/PythonWith.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::findPythonWith;

// The lines the reader script prints for the file; empty when it could not run.
juce::StringArray readWithMido (const juce::File& file)
{
    // Both requirements are tested before the path is built, since juce::File cannot be made from
    // a null pointer.
    const auto python = findPythonWith ("mido");
    const char* dataDir = std::getenv ("TQ_TEST_DATA");
    if (python.isEmpty() || dataDir == nullptr)
        return {};
    const auto script = juce::File (dataDir).getChildFile ("tools/read_rhythm.py");
    juce::ChildProcess reader;
    if (! reader.start (juce::StringArray { python, script.getFullPathName(), file.getFullPathName() }))
        return {};
    // ChildProcess captures stderr along with stdout by default, so a Python error message ends up
    // among the compared lines. Reading comes before waiting so that a full pipe cannot stall the
    // script.
    const auto out = reader.readAllProcessOutput();
    reader.waitForProcessToFinish (20000);
    return juce::StringArray::fromLines (out.trim());
}

// Fixture for the tests that read the file back through Python. A skip in SetUp keeps the test
// body from running, so a machine without mido reports a skip and not a mismatch against an empty
// list. Tests that need no reader use plain TEST and run everywhere.
class ChopRhythmFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (findPythonWith ("mido").isEmpty() || std::getenv ("TQ_TEST_DATA") == nullptr)
            GTEST_SKIP() << "python3-mido (scripts/setup.sh installs it) and TQ_TEST_DATA are needed";
    }

    tq::test::ScratchTempFile folder;
};

} // namespace

TEST_F (ChopRhythmFile, WritesFormatOneAt960TicksWithTempoAndMergedClippedNotes)
{
    // The test does not create the Rhythms folder, so the writer has to.
    const auto file = folder.getFile().getChildFile ("Rhythms").getChildFile ("Funk 1.mid");
    // the first two merge into (0, 1.5), cut back to the next onset 1.2
    ASSERT_TRUE (writeChopRhythmFile (file, { { 1.2, 2.0 }, { 0.0, 1.0 }, { 0.00005, 1.5 }, { 3.0, 3.0005 } }));
    const auto lines = readWithMido (file);
    const juce::StringArray expected { "format 1", "ticks 960", "tracks 1", "tempo 0 500000",
                                       "on 0 1 60 100", "off 1152 1 60 0", "on 1152 1 60 100", "off 1920 1 60 0" };
    EXPECT_EQ (lines.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST_F (ChopRhythmFile, OffComesBeforeOnAtTheSameTickAndRoundsHalfAway)
{
    const auto file = folder.getFile().getChildFile ("r.mid");
    // The third onset falls on tick 960.5 and is expected at 961; rounding half to even would give
    // 960. At tick 480 the off must precede the on, because both use the same note number and a
    // later off would end the new note.
    ASSERT_TRUE (writeChopRhythmFile (file, { { 0.0, 0.5 }, { 0.5, 1.0 }, { 1.0 + 0.5 / 960.0, 1.25 } }));
    const auto lines = readWithMido (file);
    const juce::StringArray expected { "format 1", "ticks 960", "tracks 1", "tempo 0 500000", "on 0 1 60 100",
                                       "off 480 1 60 0", "on 480 1 60 100", "off 960 1 60 0", "on 961 1 60 100",
                                       "off 1200 1 60 0" };
    EXPECT_EQ (lines.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST (ChopRhythmFileWrite, OnlyTooShortHitsWriteNothing)
{
    tq::test::ScratchTempFile folder;
    const auto file = folder.getFile().getChildFile ("short.mid");
    EXPECT_FALSE (writeChopRhythmFile (file, { { 0.0, 0.0005 }, { 1.0, 1.0 } }));
    EXPECT_FALSE (writeChopRhythmFile (file, {}));
    // The refusal must also leave nothing on disk, not even an empty file.
    EXPECT_FALSE (file.exists());
}

TEST (ChopRhythmFileWrite, ReplacesAnOldFileAndFailsWhereTheFolderCannotBeMade)
{
    tq::test::ScratchTempFile folder;
    const auto file = folder.getFile().getChildFile ("a.mid");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("old"));
    ASSERT_TRUE (writeChopRhythmFile (file, { { 0.0, 1.0 } }));
    // MThd is the chunk name that opens a standard MIDI file, so the old text is gone and not
    // merely added to.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("MThd"));

    // a plain file where the folder should be
    const auto blocker = folder.getFile().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (writeChopRhythmFile (blocker.getChildFile ("b.mid"), { { 0.0, 1.0 } }));
}

TEST (ChopRhythmFolder, IsRhythmsInTheApplicationDataFolder)
{
    tq::test::ScratchTempFile base;
    // Redirects the lookup to a temporary folder for this scope, so the result does not depend on
    // the user's own data.
    const platform::ScopedFolderOverride data (platform::UserFolder::applicationData, base.getFile());
    EXPECT_EQ (getChopRhythmsFolder(), base.getFile().getChildFile ("Tonquill").getChildFile ("Rhythms"));
    // Asking for the folder only works out its path and must not create it.
    EXPECT_FALSE (getChopRhythmsFolder().exists());
}

} // namespace tq
