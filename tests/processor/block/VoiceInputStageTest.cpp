// The processor's voice input stage with a side-chain and a real Audio Send on the voice bus.

#include "audiosend/AudioSendTestSupport.h"
#include "audiosend/VoiceSendProcessor.h"
#include "processor/block/BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/VoiceSignals.h"

#include "support/ProcessorOfType.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

TEST(VoiceInputStageCounts, FollowRateAndBlockSize)
{
    struct Case
    {
        double rate;
        int block, live, hold, cap;
    };
    for (const auto c : { Case{ 48000.0, 64, 187, 750, 4096 }, Case{ 48000.0, 512, 23, 93, 4096 },
                          Case{ 48000.0, 1024, 11, 46, 8192 }, Case{ 0.0, 512, 23, 93, 4096 },
                          Case{ 44100.0, 8192, 2, 5, 65536 }, Case{ 48000.0, 0, 12000, 48000, 4096 } })
    {
        const auto counts = VoiceInputStageCounts::forBlock(c.rate, c.block);
        EXPECT_EQ(counts.liveBlocks, c.live) << c.rate << " " << c.block;
        EXPECT_EQ(counts.holdBlocks, c.hold) << c.rate << " " << c.block;
        EXPECT_EQ(counts.backlogCap, c.cap) << c.rate << " " << c.block;
    }
}

constexpr int kBlock = 512;

// A bus the instruments of other test programs leave alone: every plug-in build reads bus A
// from its first block, and a bus has one read position, so one of them running beside this
// test would take part of its samples.
constexpr int kStageBus = 6;

// An instrument with its side-chain enabled and an Audio Send on one bus, both at 48 kHz.
struct StageFixture : ::testing::Test
{
    StageFixture()
    {
        p.getBus(true, 0)->enable(true);
        p.setVoiceBus(kStageBus);
        send.setBus(kStageBus);
        p.prepareToPlay(48000.0, kBlock);
        send.prepareToPlay(48000.0, kBlock);
        rec().hpfHz = 0.0f;
        rec().curveEnabled = false;
    }
    InputRecorder& rec() { return p.getInputRecorder(); }

    // One Audio Send block of a level (or of the tone from its position).
    void sendBlock(float level)
    {
        juce::AudioBuffer<float> b(2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                b.setSample(ch, i, tone.empty() ? level : tone[static_cast<size_t>((sent * kBlock + i) % static_cast<int>(tone.size()))]);
        juce::MidiBuffer none;
        send.processBlock(b, none);
        ++sent;
    }
    // One instrument block whose side-chain carries a level.
    void instrumentBlock(float sidechain = 0.0f, int n = kBlock)
    {
        juce::AudioBuffer<float> b(2, n);
        b.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample(ch, i, sidechain);
        juce::MidiBuffer midi;
        p.processBlock(b, midi);
    }

    test::RealBusesLock lock;
    juce::ScopedJuceInitialiser_GUI juce;
    TonquillAudioProcessor p;
    VoiceSendProcessor send;
    std::vector<float> tone;
    int sent = 0;
};

TEST_F(StageFixture, LiveBusFeedsTheRecorderAndTheScope)
{
    ASSERT_TRUE(rec().isCapturing());
    ASSERT_TRUE(p.getVoiceBusReader().isOpen());
    sendBlock(0.25f);
    instrumentBlock();  // turns live: resync, nothing waiting yet
    EXPECT_EQ(p.getVoiceSource(), 2);
    EXPECT_TRUE(p.isVoiceBusLive());
    EXPECT_TRUE(p.isSidechainPresent());
    const auto before = rec().getPushedSamples();
    for (int b = 0; b < 4; ++b)
    {
        sendBlock(0.25f);
        instrumentBlock();
    }
    EXPECT_EQ(rec().getPushedSamples() - before, 4u * kBlock);
    std::vector<float> recent(kBlock);
    rec().copyRecentSamples(recent.data(), kBlock);
    EXPECT_NEAR(recent.back(), 0.25f, 1e-5);
    EXPECT_EQ(p.getVoiceStageBlocks(), 5);
}

TEST_F(StageFixture, SidechainWinsAndHoldsPriorityForAboutASecond)
{
    sendBlock(0.25f);
    instrumentBlock(0.5f);
    EXPECT_EQ(p.getVoiceSource(), 1);
    const auto afterSignal = rec().getPushedSamples();
    // The side-chain falls silent; the bus stays live. 93 blocks at 512: still the side-chain.
    for (int b = 0; b < 93; ++b)
    {
        sendBlock(0.25f);
        instrumentBlock(0.0f);
        ASSERT_EQ(p.getVoiceSource(), 1) << b;
    }
    // Its silence kept feeding the recorder meanwhile.
    EXPECT_EQ(rec().getPushedSamples() - afterSignal, 93u * kBlock);
    std::vector<float> recent(4);
    rec().copyRecentSamples(recent.data(), 4);
    EXPECT_EQ(recent.back(), 0.0f);
    sendBlock(0.25f);
    instrumentBlock(0.0f);
    EXPECT_EQ(p.getVoiceSource(), 2);
    sendBlock(0.25f);
    instrumentBlock(0.0f);
    rec().copyRecentSamples(recent.data(), 4);
    EXPECT_NEAR(recent.back(), 0.25f, 1e-5);
}

TEST_F(StageFixture, StoppedWriterStaysLiveForItsWindowThenTheBacklogIsDropped)
{
    sendBlock(0.25f);
    instrumentBlock();
    sendBlock(0.25f);
    instrumentBlock();  // counting down from 23 starts at the next block
    for (int b = 0; b < 22; ++b)
    {
        instrumentBlock();
        ASSERT_TRUE(p.isVoiceBusLive()) << b;
    }
    instrumentBlock();
    EXPECT_FALSE(p.isVoiceBusLive());
    EXPECT_EQ(p.getVoiceSource(), 0);
    sendBlock(0.25f);  // back: reading starts at the writer's position
    const auto before = rec().getPushedSamples();
    instrumentBlock();
    EXPECT_EQ(p.getVoiceSource(), 2);
    EXPECT_EQ(rec().getPushedSamples(), before);
}

TEST_F(StageFixture, BacklogAboveTheCapIsSkippedAndCounted)
{
    sendBlock(0.25f);
    instrumentBlock();  // reading from here on
    for (int b = 0; b < 12; ++b)
        sendBlock(0.25f);  // 6144 waiting, the cap is 4096
    const auto pushed = rec().getPushedSamples();
    const auto dropped = rec().getDroppedSamples();
    instrumentBlock();
    EXPECT_EQ(rec().getDroppedSamples() - dropped, 2048u);  // four chunks of 512
    EXPECT_EQ(rec().getPushedSamples() - pushed, 2048u + kBlock);
    EXPECT_EQ(p.getVoiceBusReader().available(), 4096 - kBlock);
}

TEST_F(StageFixture, EmptyBlockFeedsNothing)
{
    sendBlock(0.25f);
    instrumentBlock();
    sendBlock(0.25f);
    const auto pushed = rec().getPushedSamples();
    instrumentBlock(0.5f, 0);
    EXPECT_EQ(rec().getPushedSamples(), pushed);
    EXPECT_EQ(p.getVoiceSource(), 2);
    EXPECT_EQ(p.getVoiceBusReader().available(), kBlock);  // not read
}

TEST_F(StageFixture, ForeignBusIsNeverRead)
{
    p.getVoiceBusReader().close();
    {
        // another format's block under the bus name, with a busy writer counter
        platform::SharedMemory other;
        ASSERT_TRUE(other.open(voicebus::busName(1), voicebus::blockBytes));
        auto* bytes = static_cast<unsigned char*>(other.getData());
        const std::uint32_t magic = 0x12345678u;
        std::memcpy(bytes, &magic, 4);
        ASSERT_TRUE(p.getVoiceBusReader().open(1));
        ASSERT_TRUE(p.getVoiceBusReader().getBus().isForeign());
        const auto pushed = rec().getPushedSamples();
        for (std::uint64_t beat = 1; beat < 20; ++beat)
        {
            std::memcpy(bytes + voicebus::writerCounterOffset, &beat, 8);
            const std::uint32_t write = static_cast<std::uint32_t>(beat * 512);
            std::memcpy(bytes + voicebus::writePositionOffset, &write, 4);
            instrumentBlock();
        }
        EXPECT_EQ(rec().getPushedSamples(), pushed);
        EXPECT_EQ(std::memcmp(bytes, &magic, 4), 0);  // left untouched
        p.getVoiceBusReader().close();
    }
}

TEST(VoiceInputStage, StandaloneCapturesOnlyWhenAskedAndPublishesNothingBefore)
{
    test::RealBusesLock lock;
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = test::makeProcessorOfType(juce::AudioProcessor::wrapperType_Standalone);
    p->getBus(true, 0)->enable(true);
    p->prepareToPlay(48000.0, 256);  // the standalone attaches voice input to its device instead
    EXPECT_FALSE(p->getInputRecorder().isCapturing());
    EXPECT_FALSE(p->getVoiceBusReader().isOpen());
    juce::AudioBuffer<float> b(2, 256);
    b.clear();
    b.setSample(0, 0, 0.5f);
    juce::MidiBuffer midi;
    p->processBlock(b, midi);
    EXPECT_EQ(p->getVoiceStageBlocks(), 0);
    EXPECT_EQ(p->getVoiceSource(), 0);
    EXPECT_FALSE(p->isSidechainPresent());
    EXPECT_EQ(p->getInputRecorder().getPushedSamples(), 0u);

    ASSERT_TRUE(p->getInputRecorder().ensureAnalysisRunning(48000.0));
    b.setSample(0, 0, 0.5f);  // the block's output replaced it
    p->processBlock(b, midi);
    EXPECT_EQ(p->getVoiceStageBlocks(), 1);
    EXPECT_EQ(p->getVoiceSource(), 1);
    EXPECT_EQ(p->getInputRecorder().getPushedSamples(), 256u);
}

// A sox tone sent by the Audio Send arrives at the instrument's analysis as its pitch, and the
// block's playhead beats are noted beside the pushed samples.
TEST_F(StageFixture, SoxToneThroughTheAudioSendArrivesAsItsPitch)
{
    test::TempFolder dir;
    tone = testvoice::soxSignal(dir, 48000.0, { "synth", "1", "sine", "196", "vol", "0.4" });
    ASSERT_EQ(tone.size(), 48000u);
    test::DriverPlayHead host;
    host.playing = true;
    p.setPlayHead(&host);
    for (int b = 0; b < 90; ++b)
    {
        host.ppq = b * kBlock / 24000.0;
        sendBlock(0.0f);
        instrumentBlock();
    }
    test::waitForAnalysis(rec());
    EXPECT_NEAR(rec().getLastPitch(), 69.0f + 12.0f * std::log2(196.0f / 440.0f), 0.1f);
    EXPECT_EQ(rec().getBeatRingCount(), 90);
    EXPECT_EQ(rec().getLastBeatSample(), static_cast<std::int64_t>(rec().getPushedSamples()));
    EXPECT_NEAR(rec().getLastBeat(), 90 * kBlock / 24000.0, 1e-9);  // the block end while playing
    p.setPlayHead(nullptr);
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

// The bus is swapped on the message thread while blocks keep reading it on another thread.
TEST_F(StageFixture, BusSwitchWhileBlocksRunNeverReadsAClosedBus)
{
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::thread audio([&] {
        while (!stop.load())
        {
            sendBlock(0.25f);
            instrumentBlock();
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 40; ++i)
    {
        p.setVoiceBus(i % 2 == 0 ? 1 : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(p.getVoiceBus(), 0);
    EXPECT_TRUE(p.getVoiceBusReader().isOpen());
}

}  // namespace
}  // namespace tq
