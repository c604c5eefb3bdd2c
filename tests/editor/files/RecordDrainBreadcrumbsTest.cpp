// The record-drain log: written only while "Record raw and simplified" is on, one line per
// call with the time of day, and cut back once per run when it grew past 1 MiB.

#include "editor/timer/EditorTakeDrainFixture.h"

#include "platform/AppFolders.h"

namespace tq
{
namespace
{

using test::TakeDrainTest;

// Looks the folder up on each call, so it names the file in whichever data folder is in force at
// that moment.
juce::File logInAppData()
{
    return platform::getApplicationDataFolder().getChildFile (kRecordDrainLogName);
}

TEST (RecordDrainLine, TimeOfDayWithTwoDigitsThenABlankThenTheMessage)
{
    // JUCE counts months from 0, and the last argument makes this local time. The single digits of
    // 9:05:07 test the padding.
    const juce::Time morning (2026, 2, 4, 9, 5, 7, 0, true);
    EXPECT_EQ (formatRecordDrainLine ("drain: note pts=3", morning), "09:05:07 drain: note pts=3\n");
    const juce::Time evening (2026, 2, 4, 21, 59, 0, 0, true);
    EXPECT_TRUE (formatRecordDrainLine ("x", evening).startsWith ("21:59:00 "));
}

TEST_F (TakeDrainTest, NothingIsWrittenWhileTheOptionIsOff)
{
    open (false);
    // Removes what an earlier test may have left, so the file's existence speaks for this drain
    // alone.
    logInAppData().deleteFile();
    rig->p.recordingStatus.noteOns.fetch_add (1);  // a trace line would be due
    ASSERT_TRUE (rig->p.pushKeyboardRecordedNote (test::plainNote (60, 0.0, 1.0)));
    editor->drainRecordedTakes();
    // Proves that the drain really took the note; otherwise a missing log would mean nothing.
    ASSERT_EQ (rig->p.mainSequence.getNumNotes(), 1);
    EXPECT_FALSE (logInAppData().exists());
}

TEST_F (TakeDrainTest, DrainStepsAreLoggedWhileTheOptionIsOn)
{
    applyRecordingSettings ({ 0, 1.0f, 0.75f, true, false, true });
    open (false);
    logInAppData().deleteFile();
    // These counts return as noteOn=2 and noteOff=1 in the trace line, and the two pressure points
    // below as pressure=2.
    rig->p.recordingStatus.noteOns.fetch_add (2);
    rig->p.recordingStatus.noteOffs.fetch_add (1);
    auto note = test::plainNote (60, 0.0, 1.5);
    note.PressP.resize (2);
    ASSERT_TRUE (rig->p.pushKeyboardRecordedNote (std::move (note)));
    editor->drainRecordedTakes();

    juce::StringArray lines;
    lines.addLines (logInAppData().loadFileAsString());
    lines.removeEmptyStrings();
    // Only the beginnings of the lines, since the last one ends in an id that varies.
    const char* expected[] = { "trace: noteOn=2 noteOff=1 opened=0 closed=0 scanRan=0",
                               "drain: note pts=0 pressure=2 slide=0 len=1.50",
                               "  -> RecordSimplify",
                               "  <- RecordSimplify ok pts=0",
                               "  -> addNoteWithData",
                               "  <- note added id=" };
    // Fatal, because the loop indexes expected by the number of lines read.
    ASSERT_EQ (lines.size(), 6);
    for (int i = 0; i < lines.size(); ++i)
    {
        // The time and its blank take 9 characters, as in "09:05:07 ", and are cut off before
        // comparing.
        EXPECT_TRUE (lines[i].substring (9).startsWith (expected[i])) << lines[i];
        EXPECT_EQ (lines[i][2], ':');
        EXPECT_EQ (lines[i][5], ':');
        EXPECT_EQ (lines[i][8], ' ');
    }
    EXPECT_FALSE (logInAppData().loadFileAsString().contains ("\r")) << "LF line ends";
}

TEST_F (TakeDrainTest, LogAboveOneMebibyteIsCutBackAtTheRunsFirstLineOnly)
{
    applyRecordingSettings ({ 0, 1.0f, 0.75f, true, false, true });
    // The two sides of the limit: a log of exactly that size stays whole, one byte more is cut.
    const struct
    {
        juce::int64 size;
        bool cut;
    } cases[] = { { kRecordDrainLogLimit, false }, { kRecordDrainLogLimit + 1, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        // Makes each case count as a new run, as the cut is tried once per run.
        resetRecordDrainLogForTests();
        const auto log = logInAppData();
        log.getParentDirectory().createDirectory();
        juce::MemoryBlock filler (static_cast<size_t> (c.size), false);
        filler.fillWith ('a');
        ASSERT_TRUE (log.replaceWithData (filler.getData(), filler.getSize()));

        appendRecordDrainBreadcrumb ("first");
        appendRecordDrainBreadcrumb ("second");
        const auto text = log.loadFileAsString();
        if (c.cut)
        {
            EXPECT_TRUE (text.startsWith ("(rotated)\n"));
            // Skips the "(rotated)" line, then the 9 characters of time before the message.
            EXPECT_TRUE (text.fromFirstOccurrenceOf ("\n", false, false).substring (9).startsWith ("first\n"));
            EXPECT_TRUE (text.endsWith (" second\n")) << "the run's lines are kept";
        }
        else
        {
            // Each line is 9 characters of time, the message and a line feed: 9 + 5 + 1 = 15 for
            // "first", 9 + 6 + 1 = 16 for "second".
            EXPECT_EQ (log.getSize(), c.size + 15 + 16) << "kept whole, both lines appended";
        }
        EXPECT_FALSE (log.getSiblingFile ("." + log.getFileName() + ".tmp").exists());

        // A later run cuts a log that grew past the limit meanwhile; this run never does.
        appendRecordDrainBreadcrumb (juce::String::repeatedString ("b", 100));
        // In the first case the log was already 31 bytes over the limit when this line was added,
        // so "second" surviving shows that no later cut took place.
        EXPECT_TRUE (log.loadFileAsString().contains ("second"));
    }
}

} // namespace
} // namespace tq
