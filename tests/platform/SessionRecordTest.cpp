// The records running standalone instances keep of their work: only records no running
// instance holds are listed as left, with what they recorded.

#include "SafeWriteFolder.h"
#include "platform/SessionRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::platform
{
namespace
{

using SessionRecords = SafeWriteFolder;

// Two records in one process stand in for two instances: one stays held throughout, the other is
// released and must then be the only one listed.
TEST_F(SessionRecords, OnlyRecordsNobodyHoldsAreLeftWithWhatTheyRecorded)
{
    const auto records = folder.getChildFile("Sessions");
    const auto work = folder.getChildFile("Untitled-3fa-autosave-20260101-101010.tq");

    SessionRecord running;
    ASSERT_TRUE(running.open(records, SessionRecord::Role::primary));
    running.setWork(work, {});
    EXPECT_TRUE(SessionRecord::findLeft(records).empty()) << "a held record is not left";

    SessionRecord second;
    ASSERT_TRUE(second.open(records, SessionRecord::Role::second));
    second.setWork(folder.getChildFile("first.tq"), folder.getChildFile("first.tq"));
    // This call takes the place of the one before, so the list must give the autosave and an empty
    // sketch, with no trace of first.tq.
    second.setWork(work, {});
    // Marked while the record is still held: once released it is what other instances read.
    second.markQuit();
    second.release();

    auto left = SessionRecord::findLeft(records);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].role, SessionRecord::Role::second);
    EXPECT_EQ(left[0].work, work);
    EXPECT_EQ(left[0].sketch, juce::File());
    EXPECT_TRUE(left[0].quit);

    // One record goes through its holder, the other through the file the list gave. The folder
    // must then be empty, so neither way may leave a helper file.
    running.remove();
    ASSERT_TRUE(left[0].record.deleteFile());
    EXPECT_TRUE(SessionRecord::findLeft(records).empty()) << "a removed record is gone";
    EXPECT_TRUE(records.findChildFiles(juce::File::findFiles, false).isEmpty());
}

TEST_F(SessionRecords, AKilledInstanceLeavesItsRecord)
{
    const auto records = folder.getChildFile("Sessions");
    const auto sketch = folder.getChildFile("song.tq");
    const auto work = folder.getChildFile("song-autosave-20260101-101010.tq");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        SessionRecord record;
        // The result goes to the parent as a byte, because an assertion failing in the child would
        // not count in the parent's run. The work is set before the byte is sent, so the record is
        // complete once the parent has read it.
        const char byte = record.open(records, SessionRecord::Role::primary) ? 1 : 0;
        record.setWork(work, sketch);
        (void) ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(SessionRecord::findLeft(records).empty()) << "the running child holds its record";

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned, so the process is gone and can hold nothing. It never got to markQuit,
    // hence the false flag below.
    const auto left = SessionRecord::findLeft(records);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].role, SessionRecord::Role::primary);
    EXPECT_EQ(left[0].work, work);
    EXPECT_EQ(left[0].sketch, sketch);
    EXPECT_FALSE(left[0].quit);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(SessionRecords, ADamagedRecordIsLeftWithoutWork)
{
    const auto records = folder.getChildFile("Sessions");
    ASSERT_TRUE(records.createDirectory().wasOk());
    // The good role line must count despite the bad ones: the relative work path is dropped. The
    // absent sketch gives nullopt, unlike the empty file in the first test, where the record says
    // there is none.
    ASSERT_TRUE(records.getChildFile("1-x.session").replaceWithText("role=second\nwork=relative/path.tq\n\x01\x02garbage"));
    const auto left = SessionRecord::findLeft(records);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].work, juce::File());
    EXPECT_EQ(left[0].sketch, std::nullopt) << "the record does not say";
    EXPECT_EQ(left[0].role, SessionRecord::Role::second);
}

}  // namespace
}  // namespace tq::platform
