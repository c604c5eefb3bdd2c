/*
 * Exercises the self-test from its checks to the end of the process. runSelfTestChecks saves,
 * loads and saves a processor's state and yields report lines, writeSelfTestReport puts them in a
 * file, and finishSelfTest does so for the given arguments and exits with 0 or 1. The real
 * processor supplies the passing case, and a small fake with an unstable state the failing ones.
 */
#include "ProcessorTestSupport.h"
#include "app/VersionText.h"
#include "platform/AppFolders.h"
#include "processor/core/SelfTest.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tq
{
namespace
{

// A processor whose state grows each time it is loaded.
class GrowingStateProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "growing"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // The state is `size` copies of `fill`, so two saves differ exactly when one of these fields
    // has changed.
    void getStateInformation(juce::MemoryBlock& b) override { b.setSize(size, true); b.fillWith(fill); }
    // Ignores the bytes and uses only their count. By default the first save is 10 bytes of 3, and
    // after loading it the next is 11 bytes of 7.
    void setStateInformation(const void*, int n) override { size = static_cast<size_t>(n) + grow; fill = 7; }

    size_t size = 10;
    size_t grow = 1;
    juce::uint8 fill = 3;
};

TEST(SelfTest, PassingReport)
{
    TonquillAudioProcessor p;
    const auto report = runSelfTestChecks(p);
    ASSERT_EQ(report.lines.size(), 3);
    EXPECT_EQ(report.lines[0], "PASS version - " + juce::String(kVersionText));
    EXPECT_TRUE(report.lines[1].startsWith("PASS state save / load - "));
    // The state's size is not fixed here: the first number is cut out and the text rebuilt with it
    // on both sides, so the line matches only if both sizes are equal.
    const auto sizes = report.lines[1].fromFirstOccurrenceOf(" - ", false, false);
    const auto a = sizes.upToFirstOccurrenceOf(" -> ", false, false);
    EXPECT_EQ(sizes, a + " -> " + a + " bytes");
    EXPECT_EQ(report.lines[2], "SELFTEST PASS");
    EXPECT_TRUE(report.allPassed);
}

TEST(SelfTest, StateThatChangesSizeFails)
{
    GrowingStateProcessor p;
    const auto report = runSelfTestChecks(p);
    EXPECT_EQ(report.lines[1], "FAIL state save / load - 10 -> 11 bytes");
    EXPECT_EQ(report.lines[2], "SELFTEST FAIL");
    EXPECT_FALSE(report.allPassed);
}

TEST(SelfTest, StateThatChangesContentFailsEvenAtTheSameSize)
{
    GrowingStateProcessor p;
    // With no growth both saves are 10 bytes, but the fill still goes from 3 to 7, so only a
    // comparison of the contents can catch it.
    p.grow = 0;
    const auto report = runSelfTestChecks(p);
    EXPECT_EQ(report.lines[1], "FAIL state save / load - 10 -> 10 bytes, content differs");
    EXPECT_EQ(report.lines[2], "SELFTEST FAIL");
}

TEST(SelfTest, CommandLine)
{
    EXPECT_TRUE(isSelfTestRequested({ "--foo", "--selftest" }));
    // The flag must match as a whole argument: neither the output option, which begins with the
    // same text, nor a longer word asks for a self-test.
    EXPECT_FALSE(isSelfTestRequested({ "--selftest-out=/tmp/x.txt" }));
    EXPECT_FALSE(isSelfTestRequested({ "--selftests" }));

    const auto temp = platform::getUserFolder(platform::UserFolder::temp);
    // Without an output option the report goes into a folder named after the effective user id, so
    // users sharing a temporary folder get separate reports.
    const auto own = temp.getChildFile("tonquill-" + juce::String(static_cast<juce::int64>(::geteuid())));
    EXPECT_EQ(selfTestReportFile({ "--selftest" }), own.getChildFile("tonquill-selftest.txt"));
    // Quotes around the path are stripped, double or single, and a space inside it is kept. When
    // the option is given twice, the last one wins.
    EXPECT_EQ(selfTestReportFile({ "--selftest", "--selftest-out=\"/tmp/a b/r.txt\"" }), juce::File("/tmp/a b/r.txt"));
    EXPECT_EQ(selfTestReportFile({ "--selftest-out='/tmp/one.txt'", "--selftest-out=/tmp/two.txt" }), juce::File("/tmp/two.txt"));
}

TEST(SelfTest, ReportFileHasCrLfLineEnds)
{
    test::ScratchFolder folder;
    SelfTestReport r;
    r.addLine("a", true, "x");
    r.lines.add("SELFTEST PASS");
    const auto file = folder.child("r.txt");
    ASSERT_TRUE(writeSelfTestReport(r, file));
    // Read as raw bytes so that the line ends are compared exactly, including the one after the
    // last line.
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    EXPECT_EQ(bytes.toString(), "PASS a - x\r\nSELFTEST PASS\r\n");
    // Missing parent folders are not created; the write reports false.
    EXPECT_FALSE(writeSelfTestReport(r, folder.child("missing/dir/r.txt")));
}

// The self-test as the standalone program runs it: a headless processor, the report file, and
// the process ends with the exit code.
TEST(SelfTestDeathTest, RunsHeadlessAndExitsZeroWithItsReport)
{
    test::ScratchFolder folder;
    const auto reportFile = folder.child("quoted path/report.txt");
    // Made beforehand, since writing a report into a missing folder fails.
    reportFile.getParentDirectory().createDirectory();
    const juce::StringArray args{ "--selftest", "--selftest-out=\"" + reportFile.getFullPathName() + "\"" };

    // The statement runs in a child process, because finishSelfTest ends the process it is called
    // in. Only the file it writes reaches the test, which is why the checks below read the report
    // from disk.
    EXPECT_EXIT(
        {
            TonquillAudioProcessor p;
            finishSelfTest(runSelfTestChecks(p), args);
        },
        ::testing::ExitedWithCode(0), "");

    ASSERT_TRUE(reportFile.existsAsFile());
    const auto text = reportFile.loadFileAsString();
    EXPECT_TRUE(text.startsWith("PASS version - " + juce::String(kVersionText) + "\r\nPASS state save / load - "));
    EXPECT_TRUE(text.endsWith("\r\nSELFTEST PASS\r\n"));
}

TEST(SelfTestDeathTest, FailingCheckExitsOne)
{
    test::ScratchFolder folder;
    const juce::StringArray args{ "--selftest", "--selftest-out=" + folder.child("r.txt").getFullPathName() };
    EXPECT_EXIT(
        {
            GrowingStateProcessor p;
            finishSelfTest(runSelfTestChecks(p), args);
        },
        ::testing::ExitedWithCode(1), "");
    // A failed check changes the exit code but does not stop the report from being written.
    EXPECT_TRUE(folder.child("r.txt").loadFileAsString().contains("SELFTEST FAIL"));
}

}  // namespace
}  // namespace tq
