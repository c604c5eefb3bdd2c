// WAV takes through a test audio device, read back by sox.

#include "voice/capture/InputRecorder.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/TestSupport.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/capture/TestAudioDevice.h"

#include <gtest/gtest.h>

#include <thread>

namespace tq
{
namespace
{

// The answer is trimmed because sox ends it with a line break, which would spoil the string
// comparisons.
juce::String soxInfo(const juce::File& f, const char* option)
{
    return testvoice::runTool({ "sox", "--i", option, f.getFullPathName() }).trim();
}

// Decodes the WAV to headerless 32-bit floats in a file of the same base name, so the samples are
// judged by a reader independent of the recorder.
std::vector<float> soxSamples(const test::TempFolder& dir, const juce::File& wav)
{
    const juce::File raw = dir.child(wav.getFileNameWithoutExtension() + ".f32");
    testvoice::runTool({ "sox", "-V1", wav.getFullPathName(), "-t", "raw", "-b", "32", "-e", "floating-point",
                         raw.getFullPathName() });
    return testvoice::readRawFloats(raw);
}

struct TakeFixture : ::testing::Test
{
    TakeFixture()
    {
        rec.hpfHz = 0.0f;  // the chain passes samples unchanged
        rec.curveEnabled = false;
    }
    // Pumps constant blocks of 256 samples through the device's callback. Distinct levels let a
    // test tell later which stretch of the take a sample came from.
    void pumpBlocks(int blocks, float level)
    {
        const std::vector<float> block(256, level);
        for (int b = 0; b < blocks; ++b)
            devices.device()->pump(block);
    }

    // Members are destroyed in reverse order: the recorder goes first, while the device manager
    // still exists, and the folder holding its files goes last.
    test::TempFolder dir;
    test::TestDeviceManager devices;
    InputRecorder rec;
    // Tests pass a pointer to this as the take's clock, so changing it later changes what the
    // recorder reads.
    double clock = 16.0;
};

TEST_F(TakeFixture, TakeIsAMono24BitWavAtTheDeviceRate)
{
    ASSERT_NE(devices.device(), nullptr);
    // The test does not create the subfolder itself, so a successful start also covers a target
    // whose folder is new.
    const juce::File file = dir.child("Tonquill Recordings").getChildFile("take_1.wav");
    ASSERT_TRUE(rec.startTakeRecording(devices.manager, file, &clock, true)) << rec.getLastError();
    EXPECT_TRUE(rec.isTakeRecording());
    // A second start during a take returns true but opens nothing. The check further down that
    // other.wav does not exist confirms it.
    EXPECT_TRUE(rec.startTakeRecording(devices.manager, dir.child("other.wav"), nullptr, false));  // no change
    clock = 17.5;  // the stamp is taken at the first block
    // 188 blocks of 256 make 48128 samples, just over a second, and a whole number of blocks keeps
    // the slices below inside the vector.
    const std::vector<float> tone = [] {
        std::vector<float> x(188 * 256);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * 440.0 * static_cast<double>(i) / 48000.0));
        return x;
    }();
    for (size_t at = 0; at < tone.size(); at += 256)
        devices.device()->pump(std::vector<float>(tone.begin() + static_cast<long>(at), tone.begin() + static_cast<long>(at + 256)));
    // The frame log is checked at the end, so the analysis has to catch up before the take is
    // finished.
    test::waitForAnalysis(rec);
    const auto result = rec.finishTakeRecording();
    EXPECT_FALSE(rec.isTakeRecording());
    ASSERT_EQ(result.file, file);
    EXPECT_FALSE(dir.child("other.wav").exists());
    EXPECT_DOUBLE_EQ(result.startStamp, 17.5);
    EXPECT_NEAR(result.lengthSeconds, 188.0 * 256.0 / 48000.0, 1e-9);
    EXPECT_EQ(result.refusedSamples, 0u);

    EXPECT_EQ(soxInfo(file, "-c"), "1");
    EXPECT_EQ(soxInfo(file, "-b"), "24");
    EXPECT_EQ(soxInfo(file, "-r"), "48000");
    EXPECT_EQ(soxInfo(file, "-s"), juce::String(188 * 256));
    const auto back = soxSamples(dir, file);
    ASSERT_EQ(back.size(), tone.size());
    // Every 97th sample is enough to find a shift or a gap. The tolerance is far above one 24-bit
    // step of about 1.2e-7.
    for (size_t i = 0; i < back.size(); i += 97)
        ASSERT_NEAR(back[i], tone[i], 1e-5) << i;
    EXPECT_GT(rec.getFrameLogCount(), 100u);  // the take was analysed
}

TEST_F(TakeFixture, RefusedBlocksBecomeSilenceInTheirPlace)
{
    const juce::File file = dir.child("refused.wav");
    ASSERT_TRUE(rec.startTakeRecording(devices.manager, file, nullptr, false));
    // With the writer held nothing leaves the buffer, so the point at which it fills depends on
    // the sample count and not on disk speed.
    rec.holdTakeWriter(true);
    // 262143 samples fit: 1023 blocks of 256; the next 10 are refused
    pumpBlocks(1033, 0.5f);
    // 1023 blocks are 261888 samples, which leaves room for 255, one short of a block. The next
    // block is refused whole, not in part, and so are the nine after it.
    EXPECT_EQ(rec.getTakeRefusedSamples(), 10u * 256u);
    rec.holdTakeWriter(false);
    // The backlog must be gone before more blocks arrive, or some of those could be refused as
    // well and upset the exact counts.
    for (int i = 0; i < 20000 && rec.getTakeBacklog() > 0; ++i)  // the writer catches up
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(rec.getTakeBacklog(), 0);
    pumpBlocks(20, -0.25f);
    const auto result = rec.finishTakeRecording();
    EXPECT_EQ(result.refusedSamples, 2560u);
    const auto back = soxSamples(dir, file);
    // 1023 stored, 10 refused and 20 later blocks: the refused ones still take up their time in
    // the file, so what follows stays in position.
    ASSERT_EQ(back.size(), 1053u * 256u);
    EXPECT_NEAR(result.lengthSeconds, 1053.0 * 256.0 / 48000.0, 1e-9);
    // The last sample before the gap and the first after it pin the silence to exactly the refused
    // blocks.
    EXPECT_NEAR(back[1023 * 256 - 1], 0.5f, 1e-5);
    for (size_t i = 1023 * 256; i < 1033 * 256; i += 31)
        ASSERT_EQ(back[i], 0.0f) << i;
    EXPECT_NEAR(back[1033 * 256], -0.25f, 1e-5);
    EXPECT_NEAR(back.back(), -0.25f, 1e-5);
}

TEST_F(TakeFixture, TakeOfFortyMillisecondsLeavesNoFile)
{
    const juce::File file = dir.child("short.wav");
    ASSERT_TRUE(rec.startTakeRecording(devices.manager, file, nullptr, true));
    pumpBlocks(7, 0.1f);  // 1792 samples, 37 ms
    const auto result = rec.finishTakeRecording();
    // The file is discarded and the result names none, though it still reports the length that was
    // recorded.
    EXPECT_EQ(result.file, juce::File());
    EXPECT_FALSE(file.exists());
    EXPECT_GT(result.lengthSeconds, 0.0);
    EXPECT_EQ(rec.finishTakeRecording().lengthSeconds, 0.0);  // no take: the empty result
}

TEST_F(TakeFixture, DeviceCallbackNeitherAllocatesNorLocksDuringATake)
{
    ASSERT_TRUE(rec.startTakeRecording(devices.manager, dir.child("rt.wav"), &clock, true));
    const std::vector<float> block(256, 0.2f);
    // The callback is called directly with buffers made beforehand, so allocations in the pump
    // helper cannot enter the count.
    const float* ins[] = { block.data() };
    std::vector<float> l(256), r(256);
    float* outs[] = { l.data(), r.data() };
    rec.liveMonitorOn = true;
    long allocations = 0, locks = 0;
    {
        test::AllocationCounter a;
        test::LockCounter lc;
        for (int i = 0; i < 100; ++i)
            rec.audioDeviceIOCallbackWithContext(ins, 1, outs, 2, 256, {});
        allocations = a.count();
        locks = lc.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // Monitoring scales the input by 0.85, so 0.2 comes out as 0.17.
    EXPECT_NEAR(l[0], 0.85f * 0.2f, 1e-5);  // live monitoring into the outputs
    rec.finishTakeRecording();
}

TEST(TakeStart, FailuresNameTheirReason)
{
    // The first block below uses a bare AudioDeviceManager, so the test sets up JUCE's message
    // system itself for its whole length.
    juce::ScopedJuceInitialiser_GUI juce;
    test::TempFolder dir;
    InputRecorder rec;
    {
        // The manager has not been initialised, so it has no current device.
        juce::AudioDeviceManager none;
        EXPECT_FALSE(rec.startTakeRecording(none, dir.child("a.wav"), nullptr, false));
        EXPECT_EQ(rec.getLastError(), "No audio device open");
    }
    {
        // The arguments are input and output channels: this device opens, but has nothing to
        // record from.
        test::TestDeviceManager noInputs(0, 2);
        ASSERT_NE(noInputs.device(), nullptr);
        EXPECT_FALSE(rec.startTakeRecording(noInputs.manager, dir.child("b.wav"), nullptr, false));
        EXPECT_EQ(rec.getLastError(), "No input channels enabled");
        EXPECT_FALSE(rec.startWithDevice(noInputs.manager, true));
    }
    {
        test::TestDeviceManager devices;
        // A folder cannot be created under a plain file, which makes the failure certain without
        // relying on permissions.
        const juce::File blocker = dir.child("plain-file");
        blocker.replaceWithText("x");
        const juce::File target = blocker.getChildFile("take.wav");  // its parent is a file
        EXPECT_FALSE(rec.startTakeRecording(devices.manager, target, nullptr, false));
        EXPECT_EQ(rec.getLastError(), "Could not create " + target.getFullPathName());
        EXPECT_FALSE(rec.isTakeRecording());
    }
}

struct PlayingFile : InputRecorder::FileSource
{
    int readFileBlock(float* dest, int numSamples) noexcept override
    {
        std::fill(dest, dest + numSamples, 0.3f);
        return numSamples;
    }
    bool isFileMonitorMuted() const noexcept override { return muted; }
    bool muted = false;
};

TEST(TakeStart, FileSourceRecordsWithoutDeviceInputs)
{
    test::TempFolder dir;
    InputRecorder rec;
    rec.hpfHz = 0.0f;
    rec.curveEnabled = false;
    PlayingFile file;
    // Set before the take starts: with a file source the missing device inputs are no reason to
    // refuse, as they are in the test above.
    rec.setFileSource(&file);
    test::TestDeviceManager noInputs(0, 2);
    const juce::File wav = dir.child("file-take.wav");
    ASSERT_TRUE(rec.startTakeRecording(noInputs.manager, wav, nullptr, false)) << rec.getLastError();
    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
        out = noInputs.device()->pump(std::vector<float>(256, 0.0f));
    EXPECT_NEAR(out[0], 0.85f * 0.3f, 1e-5);  // file playback is monitored
    file.muted = true;
    // Muting silences the outputs but not the recording, so this block is the 41st in the length
    // checked below.
    out = noInputs.device()->pump(std::vector<float>(256, 0.0f));
    EXPECT_EQ(out[0], 0.0f);
    const auto result = rec.finishTakeRecording();
    ASSERT_EQ(result.file, wav);
    EXPECT_EQ(soxInfo(wav, "-s"), juce::String(41 * 256));
    rec.setFileSource(nullptr);
}

TEST(DeviceCapture, DeviceBlocksReachTheAnalysis)
{
    test::TestDeviceManager devices(2, 2, 44100.0);
    InputRecorder rec;
    ASSERT_TRUE(rec.startWithDevice(devices.manager, true));
    // The device path counts as live, while isCapturing belongs to the path where blocks are
    // handed in through pushInput.
    EXPECT_TRUE(rec.isLiveStarted());
    EXPECT_FALSE(rec.isCapturing());
    EXPECT_EQ(rec.getSampleRate(), 44100.0);
    std::vector<float> block(256);
    for (int b = 0; b < 200; ++b)
    {
        // The phase runs on across blocks through b * 256 + i, so the tracker sees one steady
        // tone.
        for (int i = 0; i < 256; ++i)
            block[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(6.283185307179586 * 330.0 * (b * 256 + i) / 44100.0));
        devices.device()->pump(block);
    }
    test::waitForAnalysis(rec);
    EXPECT_EQ(rec.getProcessedSamples(), 200u * 256u);
    // 330 Hz is three quarters of 440 Hz, which makes 69 + 12 * log2(0.75), or about 64.02.
    EXPECT_NEAR(rec.getLastPitch(), 69.0f + 12.0f * std::log2(330.0f / 440.0f), 0.1f);
    rec.detachFromDevice();
    EXPECT_FALSE(rec.isAnalysisThreadRunning());
    devices.device()->pump(block);  // unregistered: nothing arrives
    EXPECT_EQ(rec.getProcessedSamples(), 200u * 256u);
}

}  // namespace
}  // namespace tq
