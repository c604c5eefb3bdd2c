/*
 * These tests cover the trace that records sync ticks in a ring of 8192 records, along with its
 * CSV export, its one-line summary and the codes for clock labels. Records are filled in place
 * through the reference that appendRecord returns, then copied out oldest first and turned into
 * text. The CSV is checked by a Python script, so python3 must be on the path.
 */
#include "video/core/VideoSyncTrace.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (VideoSyncTrace, TenThousandTicksKeepTheLast8192InOrderForPythonsCsvReader)
{
    VideoSyncTrace trace;
    trace.setEnabled (true);
    for (int i = 0; i < 10000; ++i)
    {
        auto& r = trace.appendRecord();
        r.tickEntry = i * 0.001;
        // The beat doubles as a serial number. After 10000 ticks the first 10000 - 8192 = 1808 are
        // overwritten, so the oldest one left carries beat 1808.
        r.beat = i;
        r.state = i % 6;
        // Alternates known and unknown counts. The first exported row is 1808, an even number, so
        // it shows 3 and the next shows NaN.
        r.framesDropped = i % 2 ? VideoTraceStats::nan : 3.0;
    }
    EXPECT_EQ (trace.count(), 8192);
    const auto records = trace.copyRecords();
    ASSERT_EQ (records.size(), 8192u);
    EXPECT_EQ (records.front().beat, 1808.0);  // the 1809th record
    EXPECT_EQ (records.back().beat, 9999.0);

    const auto csv = videoSyncTraceCsv ({ "records 8192 of 8192", "file clip.mp4" }, records);
    const auto file = juce::File::createTempFile (".csv");
    ASSERT_TRUE (file.replaceWithText (csv));
    const auto script = juce::File::createTempFile (".py");
    // Fields the loop never set are checked too, which pins their defaults and the number of
    // decimals. The two strings passed in come first as # lines, followed by a legend the export
    // adds itself.
    script.replaceWithText (R"PY(
import csv, sys
rows = [l for l in open(sys.argv[1], newline='') if not l.startswith('#')]
r = list(csv.DictReader(rows))
assert len(r) == 8192, len(r)
assert len(r[0]) == 49, len(r[0])
assert r[0]['beat'] == '1808.000000', r[0]['beat']
assert [float(x['beat']) for x in r] == [float(i) for i in range(1808, 10000)]
assert r[0]['hr_seek'] == '2147483647' and r[0]['stat_vt'] == '-1' and r[0]['ready_state'] == '-1'
assert r[0]['frames_dropped'] == '3' and r[1]['frames_dropped'] == 'NaN'
assert r[0]['stat_age'] == '-1.000' and r[0]['bpm'] == '0.000' and r[0]['cooldown_left'] == '0.0000'
head = [l for l in open(sys.argv[1]) if l.startswith('#')]
assert head[0] == '# records 8192 of 8192\n' and head[1] == '# file clip.mp4\n', head[:2]
assert head[2].startswith('# state: 0 step'), head[2]
print('ok')
)PY");
    juce::ChildProcess p;
    ASSERT_TRUE (p.start (juce::StringArray { "python3", script.getFullPathName(), file.getFullPathName() },
                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);
    // A failed assert makes Python exit with a non-zero code, and its traceback, captured through
    // stderr, becomes the failure message.
    EXPECT_EQ (p.getExitCode(), 0u) << out;
    EXPECT_TRUE (out.contains ("ok")) << out;
    file.deleteFile();
    script.deleteFile();
}

// Switching off keeps the data so that it can still be read or exported; only the next switch-on
// clears the records and the seek counts.
TEST (VideoSyncTrace, SwitchingOnEmptiesTheRingAndCountsOffKeepsThem)
{
    VideoSyncTrace trace;
    trace.setEnabled (true);
    trace.appendRecord();
    trace.seekCounts[2] = 4;
    trace.setEnabled (false);
    EXPECT_EQ (trace.count(), 1);
    trace.setEnabled (true);
    EXPECT_EQ (trace.count(), 0);
    EXPECT_EQ (trace.seekCounts[2], 0);
}

// Reasons with a zero count are left out, and with no seeks at all a plain 0 stands there. Drift
// is shown in whole milliseconds, -0.0124 s as -12, and an unknown drop count as a question mark.
TEST (VideoSyncTrace, SummaryNamesTheSeeksByReason)
{
    VideoSyncTrace trace;
    trace.setEnabled (true);
    EXPECT_EQ (trace.summary(), "trace 0 | drift 0 ms | seeks 0 | dropped ?");
    trace.appendRecord();
    trace.lastDrift = -0.0124;
    trace.seekCounts[1] = 1;
    trace.seekCounts[4] = 2;
    trace.seekCounts[8] = 3;
    trace.stats.framesDropped = 7;
    EXPECT_EQ (trace.summary(), "trace 1 | drift -12 ms | seeks start 1 drift 2 ext 3 | dropped 7");
}

// The start of a label is not enough to decide: "playlist" gives 1 but "playlist (pattern silent)"
// gives 4, and "roll marker (DAW cursor idle)" stays 3 although it contains the label for 2.
TEST (VideoSyncTrace, ClockCodes)
{
    const std::pair<const char*, int> cases[] = { { "", 0 }, { "playlist", 1 }, { "DAW cursor", 2 }, { "roll marker", 3 },
                                                  { "roll marker (DAW cursor idle)", 3 }, { "roll", 4 },
                                                  { "playlist (pattern silent)", 4 } };
    for (const auto& [label, code] : cases)
        EXPECT_EQ (videoClockCode (label), code) << label;
}

} // namespace
} // namespace tq
