// A decoded file played through the input recorder's file hook: the recorder analyses it as its
// pitch, and the offline analysis with the recorder's chain settings agrees.

#include "voice/capture/InputRecorder.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFilePlayer.h"

#include "voice/capture/CaptureWaits.h"
#include "voice/files/VoiceFileFixtures.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tq
{
namespace
{

using namespace testvoice;

TEST(VoiceFileRecorder, AFilePlaysThroughTheRecorderAsItsPitch)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer player;
    loadInto(player, soxFile(dir, "saw.wav", { "-r", "48000", "-c", "2", "-b", "16" }, { "synth", "1", "sawtooth", "220", "vol", "0.3" }));
    ASSERT_EQ(player.getFileLength(), 44100);

    auto rec = std::make_unique<InputRecorder>();
    ASSERT_TRUE(rec->startCapture(44100.0, true));
    std::mutex lock;
    std::vector<double> pitches;
    rec->setFrameConsumer([&](const PitchTracker::Frame& f) {
        const std::lock_guard<std::mutex> hold(lock);
        if (f.pitch > 0.0f)
            pitches.push_back(f.pitch);
    });
    FileSourceFor<InputRecorder::FileSource> source(player);
    rec->setFileSource(&source);

    // Paused: the inputs are not read and nothing reaches the analysis.
    std::vector<float> loud(512, 0.5f);
    const float* channels[] = { loud.data() };
    rec->pushInput(channels, 1, 512);
    EXPECT_EQ(rec->getProcessedSamples(), 0u);

    player.setFilePlaying(true);
    int blocks = 0;
    while (player.isFilePlaying() && blocks < 1000)
    {
        rec->pushInput(channels, 1, 512);
        ++blocks;
    }
    // The last block is the file's end and silence: every block counts whole.
    EXPECT_EQ(blocks, 87);
    EXPECT_EQ(rec->getProcessedSamples(), 87u * 512u);
    test::waitForAnalysis(*rec);
    rec->setFileSource(nullptr);
    rec->setFrameConsumer({});
    ASSERT_GT(pitches.size(), 100u);
    EXPECT_NEAR(median(pitches), 57.0, 0.05);

    std::vector<PitchTracker::Frame> offline;
    player.analyseDecodedFile(offline, 256, chainSettingsOf(*rec));
    ASSERT_GT(offline.size(), 100u);
    EXPECT_NEAR(offline.back().pitch, 57.0, 0.05);
}

}  // namespace
}  // namespace tq
