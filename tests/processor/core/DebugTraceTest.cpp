/*
 * Switches the debug trace on and off by dropping marker files on a redirected desktop and polling
 * for them, then reads back the log written under a redirected application data folder. The trace
 * object is shared by all the tests here, so each one has to leave it switched off, which the
 * fixture's teardown takes care of. The later tests add the playback engine and several threads as
 * writers and check the exact lines that reach the file.
 */
#include "processor/core/DebugTrace.h"
#include "processor/engine/PlaybackEngine.h"
#include "platform/AppFolders.h"

#include "processor/engine/EngineTestSupport.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace tq::test
{
namespace
{

class TraceLog : public ::testing::Test
{
protected:
    // Declaration order matters: the folders are taken from the scratch files and the overrides
    // from the folders. Destruction runs the other way, so the overrides end before the paths they
    // point to go away.
    tq::test::ScratchTempFile desktopDir, appDataDir;
    juce::File desktop = desktopDir.getFile(), appData = appDataDir.getFile();
    platform::ScopedFolderOverride desktopOverride{platform::UserFolder::desktop, desktop};
    platform::ScopedFolderOverride appDataOverride{platform::UserFolder::applicationData, appData};

    void SetUp() override { ASSERT_TRUE(desktop.createDirectory()); }

    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave the log running. It is stopped while
        // the desktop folder still exists, because the stop marker has to be created there.
        stopLog();
        desktop.deleteRecursively();
        appData.deleteRecursively();
    }

    void startLog()
    {
        desktop.getChildFile("MPE_RECORD_LOG").create();
        getDebugTrace().pollMarkerFiles();
    }

    void stopLog()
    {
        // With the log off, a poll leaves the stop marker lying there, and it would end the next
        // run at once. The check also lets teardown call this after a test has already stopped the
        // log.
        if (!getDebugTrace().enabled.load())
            return;
        desktop.getChildFile("MPE_RECORD_STOP").create();
        getDebugTrace().pollMarkerFiles();
    }

    juce::StringArray lines() const
    {
        juce::StringArray l;
        l.addLines(DebugTrace::logFile().loadFileAsString());
        // The line break at the end of the file must not count as a line of its own.
        l.removeEmptyStrings();
        return l;
    }
};

TEST_F(TraceLog, MarkerFilesStartAndStopARun)
{
    startLog();
    EXPECT_FALSE(desktop.getChildFile("MPE_RECORD_LOG").exists());
    EXPECT_TRUE(getDebugTrace().enabled.load());
    EXPECT_EQ(DebugTrace::logFile(), appData.getChildFile("Tonquill").getChildFile("mpe_record.log"));

    getDebugTrace().log("hello there");
    getDebugTrace().logIfOpen(juce::String(juce::CharPointer_UTF8("caf\xc3\xa9")));
    stopLog();
    EXPECT_FALSE(desktop.getChildFile("MPE_RECORD_STOP").exists());
    EXPECT_FALSE(getDebugTrace().enabled.load());

    const auto l = lines();
    // The start line, two messages and the stop line make four.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], "=== MPE Record Log Started ===");
    EXPECT_TRUE(std::regex_match(l[1].toStdString(), std::regex("[0-9]+ms  hello there"))) << l[1];
    EXPECT_TRUE(l[2].endsWith(juce::String(juce::CharPointer_UTF8("ms  caf\xc3\xa9"))));
    EXPECT_EQ(l[3], "=== STOPPED ===");

    getDebugTrace().log("after the stop");
    EXPECT_EQ(lines().size(), 4);
}

TEST_F(TraceLog, StopMarkerWaitsWhileTheLogIsOff)
{
    desktop.getChildFile("MPE_RECORD_STOP").create();
    getDebugTrace().pollMarkerFiles();
    EXPECT_TRUE(desktop.getChildFile("MPE_RECORD_STOP").existsAsFile());
    EXPECT_FALSE(getDebugTrace().enabled.load());
}

TEST_F(TraceLog, BothMarkersStartAndStopInOnePoll)
{
    // One poll handles the start before the stop. In the other order the stop marker would be
    // passed over while the log was off, and the log would stay on.
    desktop.getChildFile("MPE_RECORD_LOG").create();
    desktop.getChildFile("MPE_RECORD_STOP").create();
    getDebugTrace().pollMarkerFiles();
    EXPECT_FALSE(getDebugTrace().enabled.load());
    EXPECT_EQ(lines(), juce::StringArray({"=== MPE Record Log Started ===", "=== STOPPED ==="}));
}

TEST_F(TraceLog, MarkerFolderIsNotTakenForAFile)
{
    desktop.getChildFile("MPE_RECORD_LOG").createDirectory();
    getDebugTrace().pollMarkerFiles();
    EXPECT_FALSE(getDebugTrace().enabled.load());
}

TEST_F(TraceLog, UnopenableFileStillSwitchesTheLogOnAndOff)
{
    // This override sits on top of the fixture's and names no folder, so there is nowhere to open
    // the log. The enabled flag must follow the markers all the same.
    platform::ScopedFolderOverride unknown{platform::UserFolder::applicationData, juce::File()};
    startLog();
    EXPECT_TRUE(getDebugTrace().enabled.load());
    getDebugTrace().log("goes nowhere");
    stopLog();
    EXPECT_FALSE(getDebugTrace().enabled.load());
    EXPECT_FALSE(desktop.getChildFile("MPE_RECORD_STOP").exists());
}

TEST_F(TraceLog, NewRunReplacesTheOldFile)
{
    startLog();
    getDebugTrace().log("first run");
    stopLog();
    // The second run logs no message, so finding the first run's text would mean the file had been
    // appended to.
    startLog();
    stopLog();
    EXPECT_FALSE(lines().joinIntoString("\n").contains("first run"));
}

TEST_F(TraceLog, EngineWritesPathAndNoteLines)
{
    startLog();
    PlaybackEngine engine;
    // Note 7 starts 100/1024 of a beat after beat 1. In the second block, one beat long and 1024
    // samples wide, that is sample 100, and its start of 1.09765625 is printed as 1.0977.
    NoteList notes{makeNote(7, 64, 1.0 + 100.0 / 1024.0, 1.0), makeNote(8, 65, 0.5, 1.0)};
    juce::MidiBuffer midi;
    engine.renderNotesForBlock(midi, notes, 0.5, 1.0, 512, true);   // joins note 8, then skips it
    engine.renderNotesForBlock(midi, notes, 1.0, 2.0, 1024, true);  // note 7 starts
    engine.setOutputMode(1);
    engine.renderNotesForBlock(midi, notes, 2.0, 3.0, 1024, true);
    stopLog();

    const auto text = lines().joinIntoString("\n");
    EXPECT_TRUE(text.contains("ms  ENG path=MPE\n"));
    EXPECT_TRUE(text.contains("ms  ENG path=MonoBend\n"));
    // Equal first and last positions mean that one line was written for the two MPE blocks.
    EXPECT_EQ(text.indexOf("ENG path=MPE"), text.lastIndexOf("ENG path=MPE"));  // at most once a second
    EXPECT_TRUE(text.contains("ms  ENG skip-active id=8 note=65 startBeat=0.5000\n"));
    EXPECT_TRUE(text.contains("ms  ENG note-on id=7 note=64 ch=3 smp=100 startBeat=1.0977 block=[1.0000,2.0000)\n"))
        << text;
}

TEST_F(TraceLog, ConcurrencyWritersKeepLinesWhole)
{
    startLog();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                getDebugTrace().log("writer " + std::to_string(t) + " line " + std::to_string(i));
        });
    // The stop is meant to land while the writers are still busy, so some of their calls arrive
    // after the log has closed.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopLog();
    });
    for (auto& w : writers)
        w.join();
    stopper.join();

    const auto l = lines();
    // How many of the 1200 messages get in depends on timing, and none at all is allowed. What is
    // fixed is that the start line comes first, nothing follows the stop line and no line is torn
    // or mixed with another.
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[0], "=== MPE Record Log Started ===");
    EXPECT_EQ(l[l.size() - 1], "=== STOPPED ===");
    const std::regex whole("[0-9]+ms  writer [0-3] line [0-9]+");
    for (int i = 1; i < l.size() - 1; ++i)
        EXPECT_TRUE(std::regex_match(l[i].toStdString(), whole)) << l[i];
}

}  // namespace
}  // namespace tq::test
