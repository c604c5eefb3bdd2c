// Playing a decoded file into the input chain: blocks, the end, loops, seeks and the scope's
// samples before the playhead, the peak overview, and the recorder's file hook over a player.

#include "voice/capture/InputRecorder.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFilePlayer.h"

#include "voice/files/VoiceFileFixtures.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using namespace testvoice;

// A file whose sample i holds the value i (times scale), so positions can be read off.
juce::File indexFile(const test::TempFolder& dir, int length, float scale = 1.0f)
{
    // A float holds whole numbers exactly up to 2^24, so with scale 1 the tests can compare
    // samples with EXPECT_EQ. The name carries the length but not the scale, so two files of one
    // length in the same folder would share a name.
    return writtenWav(dir, "index" + juce::String(length) + ".wav", length, [scale](int i) { return static_cast<float>(i) * scale; });
}

struct BlockCase
{
    const char* name;
    std::int64_t start;
    bool loop;
    // Passed to the player as they stand, so a row may give bounds outside the file or an end
    // before the start. The end is exclusive: a loop of 50 to 100 plays 99 and then 50.
    std::int64_t loopStart, loopEnd;
    int blockSize;
    // May be shorter than the block but never longer, since the check indexes the block by this
    // list's size.
    std::vector<float> firstValues;  // of the block
    int returned;
    std::int64_t posAfter;
    bool playingAfter;
};

// Each row gets a fresh player, so no loop or position carries over. In "loopWrapsInTheBlock" a
// read of 5 from 98 takes 98 and 99, wraps to 50, 51 and 52, and leaves the playhead at 53. A read
// that stops exactly on the loop's end has already wrapped: 96 to 99 leaves 50, not 100. Bounds of
// 7 and 3 become the one sample 7, so the read still fills its block.
TEST(VoiceFilePlayback, BlocksEndsAndLoops)
{
    test::TempFolder dir("tq-voicefile-");
    const juce::File f = indexFile(dir, 1000);
    const BlockCase cases[] = {
        { "plain", 10, false, 0, 0, 4, { 10, 11, 12, 13 }, 4, 14, true },
        { "toTheEnd", 997, false, 0, 0, 8, { 997, 998, 999, 0 }, 3, 1000, false },
        { "loopWrapsInTheBlock", 98, true, 50, 100, 5, { 98, 99, 50, 51, 52 }, 5, 53, true },
        { "loopEndAtTheBlockEnd", 96, true, 50, 100, 4, { 96, 97, 98, 99 }, 4, 50, true },
        { "pastTheLoopJumpsBack", 200, true, 50, 100, 3, { 50, 51, 52 }, 3, 53, true },
        { "loopBoundsClamped", 998, true, -20, 5000, 4, { 998, 999, 0, 1 }, 4, 2, true },
        { "emptyLoopIsOneSample", 7, true, 7, 3, 3, { 7, 7, 7 }, 3, 7, true },
        { "loopAroundTheWholeFile", 999, true, 0, 1000, 3, { 999, 0, 1 }, 3, 2, true },
    };
    for (const auto& c : cases)
    {
        VoiceFilePlayer p;
        loadInto(p, f);
        p.setFileLoop(c.loop, c.loopStart, c.loopEnd);
        p.seekFileSample(c.start);
        p.setFilePlaying(true);
        std::vector<float> block(static_cast<size_t>(c.blockSize), 0.0f);
        EXPECT_EQ(p.readFileBlock(block.data(), c.blockSize), c.returned) << c.name;
        for (size_t i = 0; i < c.firstValues.size(); ++i)
            EXPECT_EQ(block[i], c.firstValues[i]) << c.name << " sample " << i;
        // Running off the end leaves the playhead at the length, 1000, one past the last sample,
        // and stops the player by itself.
        EXPECT_EQ(p.getFilePlayPos(), c.posAfter) << c.name;
        EXPECT_EQ(p.isFilePlaying(), c.playingAfter) << c.name;
    }
}

TEST(VoiceFilePlayback, PausedEmptyAndFinishedGiveNothing)
{
    test::TempFolder dir("tq-voicefile-");
    float block[16] = {};
    VoiceFilePlayer none;
    none.setFilePlaying(true);  // nothing loaded: stays paused
    EXPECT_FALSE(none.isFilePlaying());
    EXPECT_EQ(none.readFileBlock(block, 16), 0);
    EXPECT_EQ(none.getPlayedSeconds(), 0.0);
    EXPECT_EQ(none.getFileSeconds(), 0.0);

    VoiceFilePlayer p;
    loadInto(p, indexFile(dir, 100));
    EXPECT_EQ(p.readFileBlock(block, 16), 0);  // paused
    EXPECT_EQ(p.getFilePlayPos(), 0);
    p.setFilePlaying(true);
    EXPECT_EQ(p.readFileBlock(block, 0), 0);
    p.seekFileSample(99);
    // One sample is left from 99, so the count returned is 1 of the 16 asked for, and the player
    // pauses within that same call.
    EXPECT_EQ(p.readFileBlock(block, 16), 1);
    EXPECT_FALSE(p.isFilePlaying());
    EXPECT_EQ(p.readFileBlock(block, 16), 0);
    // Playing again from the end starts from the start; while looping, from the loop's start.
    p.setFilePlaying(true);
    EXPECT_TRUE(p.isFilePlaying());
    EXPECT_EQ(p.getFilePlayPos(), 0);
    EXPECT_EQ(p.readFileBlock(block, 16), 16);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[15], 15.0f);
    p.setFilePlaying(false);
    p.seekFileSample(99);
    p.setFilePlaying(true);
    EXPECT_EQ(p.readFileBlock(block, 16), 1);
    // The read before this ended at 100, the file's end, so Play has to choose a new start: 40 now
    // that a loop is set, where it was 0 without one.
    p.setFileLoop(true, 40, 60);
    p.setFilePlaying(true);
    EXPECT_EQ(p.getFilePlayPos(), 40);
    EXPECT_EQ(p.readFileBlock(block, 2), 2);
    EXPECT_EQ(block[0], 40.0f);
    // Paused inside the file, Play goes on from where it is.
    p.setFilePlaying(false);
    // The loop of 40 to 60 is still on and 70 lies past its end. Play alone does not move the
    // playhead; the jump back to the loop's start belongs to the next read, as in the
    // "pastTheLoopJumpsBack" row.
    p.seekFileSample(70);
    p.setFilePlaying(true);
    EXPECT_EQ(p.getFilePlayPos(), 70);
}

TEST(VoiceFilePlayback, SeeksClampAndPausedSeeksShowTheAudioBefore)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    loadInto(p, indexFile(dir, 1000));
    struct Case
    {
        std::int64_t to, landed;
    };
    // A seek lands on a real sample, so the highest position is 999, although playing to the end
    // leaves 1000.
    for (const Case c : { Case { -5, 0 }, Case { 0, 0 }, Case { 400, 400 }, Case { 999, 999 }, Case { 5000, 999 } })
    {
        EXPECT_TRUE(p.seekFileSample(c.to));  // paused
        EXPECT_EQ(p.getFilePlayPos(), c.landed) << c.to;
    }
    // The fraction spans the first to the last sample, not the length: 0.5 * 999 = 499.5 is cut to
    // 499, and 1.0 gives 999. Fractions outside 0 to 1 are clamped.
    for (const auto& [fraction, landed] : { std::pair { -1.0, 0 }, std::pair { 0.5, 499 }, std::pair { 1.0, 999 }, std::pair { 7.0, 999 } })
    {
        p.seekFileFraction(fraction);
        EXPECT_EQ(p.getFilePlayPos(), landed) << fraction;
    }
    EXPECT_NEAR(p.getPlayedSeconds(), 999.0 / 44100.0, 1e-12);
    EXPECT_NEAR(p.getFileSeconds(), 1000.0 / 44100.0, 1e-12);
    p.setFilePlaying(true);
    // The result tells the caller whether the audio before the new position needs showing: true
    // while paused, false while playing.
    EXPECT_FALSE(p.seekFileSample(10));  // playing: nothing more to show

    float ring[8];
    p.copySamplesBefore(0, ring, 8);  // at the start: all silence
    for (float v : ring)
        EXPECT_EQ(v, 0.0f);
    // The copy ends just before the given position, so 8 samples before 3 cover -5 to 2: five of
    // silence, then samples 0, 1 and 2. The sixth zero is sample 0 itself.
    p.copySamplesBefore(3, ring, 8);
    const float early[8] = { 0, 0, 0, 0, 0, 0, 1, 2 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ring[i], early[i]) << i;
    // Covers 995 to 1002, of which 1000 to 1002 lie past the file. The position is an argument, so
    // the playhead has no part in it.
    p.copySamplesBefore(1003, ring, 8);  // past the end: the last samples, then silence
    const float late[8] = { 995, 996, 997, 998, 999, 0, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ring[i], late[i]) << i;
}

TEST(VoiceFilePlayback, ReadingAllocatesNothing)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    loadInto(p, indexFile(dir, 50000));
    p.setFileLoop(true, 100, 40000);
    p.setFilePlaying(true);
    // Allocated before the counter exists, so that the buffer's own memory is not counted.
    std::vector<float> block(8192);
    test::AllocationCounter counter;
    long total = 0;
    for (int i = 0; i < 50; ++i)
        total += p.readFileBlock(block.data(), 8192);
    EXPECT_EQ(counter.count(), 0);
    // 409600 samples from a loop of 39900 wrap about ten times, so the count above takes in the
    // wrap as well as the plain copy. A full total shows that no read came back short at a wrap.
    EXPECT_EQ(total, 50 * 8192);
}

TEST(VoiceFilePeaks, BinsCoverTheRange)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    std::vector<float> out;
    p.buildWaveformPeaks(0.0, 1.0, 4, out);  // nothing loaded
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));

    // The negative scale shows that a bin holds the absolute value. As |x| rises, each bin's peak
    // is its last sample: four bins over 1000 samples end at 249, 499, 749 and 999.
    loadInto(p, indexFile(dir, 1000, -0.001f));  // |x| grows with the position
    struct Case
    {
        double start, end;
        int count;
        std::vector<float> peaks;
    };
    // A start of -3.0 is clamped to 0, so that row covers samples 0 to 249. A range at the very
    // end shows the last sample, and a count of 0 still gives one bin, holding 0.
    const Case cases[] = {
        { 0.0, 1.0, 4, { 0.249f, 0.499f, 0.749f, 0.999f } },
        { 0.5, 1.0, 2, { 0.749f, 0.999f } },
        { -3.0, 0.25, 1, { 0.249f } },
        // An end before the start covers nothing: every bin shows the sample at the start.
        { 0.5, 0.2, 3, { 0.5f, 0.5f, 0.5f } },
        { 1.0, 1.0, 2, { 0.999f, 0.999f } },
        { 0.0, 1.0, 0, { 0.0f } },
    };
    for (const auto& c : cases)
    {
        // The same vector serves every row, so the call has to set its size, shrinking it as well
        // as growing it.
        p.buildWaveformPeaks(c.start, c.end, c.count, out);
        ASSERT_EQ(out.size(), c.peaks.size()) << c.start << ".." << c.end;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.peaks[i], 1e-6) << c.start << ".." << c.end << " bin " << i;
    }

    // A long bin looks at about 512 samples, evenly spread.
    VoiceFilePlayer big;
    loadInto(big, indexFile(dir, 200000, 1e-5f));
    big.buildWaveformPeaks(0.0, 1.0, 1, out);
    ASSERT_EQ(out.size(), 1u);
    // 200000 / 512 is cut to a step of 390, and 512 steps reach 199680; the next would be 200070,
    // past the end. The file's true peak, at 199999, falls between steps and is not seen. The
    // product is formed as the file's samples were, so the floats can be compared exactly.
    EXPECT_EQ(out[0], static_cast<float>(390 * 512) * 1e-5f);  // every 390th sample, the last at 199680
}

TEST(VoiceFileHook, TheRecorderReadsThePlayerThroughItsFileSource)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    loadInto(p, indexFile(dir, 100));
    FileSourceFor<InputRecorder::FileSource> source(p);
    // Calls go through the recorder's interface, as a recorder would make them, without one being
    // created. The adapter refers to the player instead of copying it: play and mute changes made
    // on the player afterwards show through the hook, so the player must outlive it.
    InputRecorder::FileSource& hook = source;
    float block[4] = {};
    EXPECT_EQ(hook.readFileBlock(block, 4), 0);
    p.setFilePlaying(true);
    EXPECT_EQ(hook.readFileBlock(block, 4), 4);
    EXPECT_EQ(block[3], 3.0f);
    EXPECT_FALSE(hook.isFileMonitorMuted());
    p.setFileMonitorMuted(true);
    EXPECT_TRUE(hook.isFileMonitorMuted());
}

}  // namespace
}  // namespace tq
