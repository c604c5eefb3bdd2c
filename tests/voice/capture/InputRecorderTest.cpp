// The input recorder fed through pushInput: the input chain, the file source, the capture FIFO
// and the analysis thread.

#define TQ_LOCK_COUNTER_MAIN
#include "support/LockCounter.h"

#include "voice/capture/InputRecorder.h"

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

// Passing the number of samples already generated as offset continues the phase, so a tone built
// in several calls has no click at the joins. The index is turned into time by rate, which must
// match the rate the recorder was started with for hz to come out as the pitch.
std::vector<float> sine(double hz, double amplitude, int n, double rate = kRate, int offset = 0)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * (i + offset) / rate));
    return x;
}

// A recorder whose chain passes samples unchanged until a test switches a stage on.
struct PlainRecorder
{
    // The stages are switched off before startCapture, so the first block already runs through the
    // plain chain. Passing analyse as true also starts the analysis thread, which the FIFO and
    // frame tests need.
    explicit PlainRecorder(bool analyse = false)
    {
        rec->hpfHz = 0.0f;
        rec->curveEnabled = false;
        EXPECT_TRUE(rec->startCapture(kRate, analyse));
    }
    // Feeds x in slices of block samples, the last one shorter when the length does not divide
    // evenly: 48000 samples in blocks of 512 make 93 full blocks and one of 384.
    void push(const std::vector<float>& x, int block = 512)
    {
        for (size_t at = 0; at < x.size(); at += static_cast<size_t>(block))
        {
            const float* ch[] = { x.data() + at };
            rec->pushInput(ch, 1, static_cast<int>(std::min<size_t>(static_cast<size_t>(block), x.size() - at)));
        }
    }
    // The newest n samples after the input chain, oldest first, so recent(1)[0] is the last sample
    // processed.
    std::vector<float> recent(int n) const
    {
        std::vector<float> out(static_cast<size_t>(n));
        rec->copyRecentSamples(out.data(), n);
        return out;
    }
    // Needed before reading anything the analysis thread produces, since pushInput returns without
    // waiting for it.
    void drain() const { test::waitForAnalysis(*rec); }
    std::unique_ptr<InputRecorder> rec = std::make_unique<InputRecorder>();
};

// The divisor is held at 1 or more, so an empty vector gives 0 instead of dividing by zero. from
// must not exceed the size, as the subtraction is unsigned.
double rms(const std::vector<float>& x, size_t from = 0)
{
    double s = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / static_cast<double>(std::max<size_t>(1, x.size() - from)));
}

TEST(InputRecorderStart, RateOfZeroChangesNothing)
{
    InputRecorder rec;
    // Zero and negative rates are both refused, and the expectations below check that a refused
    // start leaves no partial state behind.
    EXPECT_FALSE(rec.startCapture(0.0, true));
    EXPECT_FALSE(rec.startCapture(-48000.0, false));
    EXPECT_FALSE(rec.isCapturing());
    EXPECT_FALSE(rec.isLiveStarted());
    EXPECT_FALSE(rec.isAnalysisThreadRunning());
    EXPECT_EQ(rec.getSampleRate(), 0.0);
    const float one[] = { 1.0f };
    const float* ch[] = { one };
    rec.pushInput(ch, 1, 1);  // not capturing: ignored
    EXPECT_EQ(rec.getPushedSamples(), 0u);
}

TEST(InputRecorderStart, SecondStartKeepsTheFirstAndDetachStopsAnalysisOnly)
{
    InputRecorder rec;
    ASSERT_TRUE(rec.startCapture(44100.0, true));
    EXPECT_TRUE(rec.isAnalysisThreadRunning());
    // Starting again while capturing reports success but takes over neither the new rate nor the
    // new analysis flag.
    EXPECT_TRUE(rec.startCapture(48000.0, false));
    EXPECT_EQ(rec.getSampleRate(), 44100.0);
    EXPECT_TRUE(rec.isAnalysisEnabled());
    rec.detachFromDevice();
    EXPECT_FALSE(rec.isAnalysisThreadRunning());
    EXPECT_TRUE(rec.isCapturing());  // processor-fed blocks still reach the meters
    // After a detach the thread is started afresh, and this time the new rate replaces the 44100
    // of the first start.
    EXPECT_TRUE(rec.ensureAnalysisRunning(48000.0));
    EXPECT_TRUE(rec.isAnalysisThreadRunning());
    EXPECT_EQ(rec.getSampleRate(), 48000.0);
}

TEST(InputRecorderChain, SourceMixAndManualGain)
{
    struct Case
    {
        const char* what;
        std::vector<float> channelLevels;
        float gainDb;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are summed and divided by their count: (0.3 + 0.3 - 0.3) / 3 = 0.1. A NaN sample
    // counts as 0 but its channel stays in the divisor, hence (0 + 0.4) / 2 = 0.2. Applying the
    // 0.009 dB would give about 0.3003, which the tolerance of 1e-4 would reject.
    for (const auto& c : std::vector<Case>{ { "one channel unchanged", { 0.3f }, 0.0f, 0.3f },
                                            { "two averaged", { 0.2f, 0.6f }, 0.0f, 0.4f },
                                            { "three averaged", { 0.3f, 0.3f, -0.3f }, 0.0f, 0.1f },
                                            { "gain within 0.01 dB ignored", { 0.3f }, 0.009f, 0.3f },
                                            { "+6.02 dB doubles", { 0.2f }, 6.0206f, 0.4f },
                                            { "-100 dB mutes", { 0.5f }, -100.0f, 0.0f },
                                            { "non-finite is 0", { nan, 0.4f }, 0.0f, 0.2f } })
    {
        // Each case gets its own recorder, so no gain or ring content carries over from the one
        // before.
        PlainRecorder p;
        p.rec->gainDb = c.gainDb;
        std::vector<std::vector<float>> chans;
        std::vector<const float*> ptrs;
        for (float level : c.channelLevels)
            chans.emplace_back(256, level);
        for (auto& ch : chans)
            ptrs.push_back(ch.data());
        p.rec->pushInput(ptrs.data(), static_cast<int>(ptrs.size()), 256);
        const auto out = p.recent(256);
        // Checking both ends of the block shows that the gain holds from the very first sample,
        // without a ramp.
        EXPECT_NEAR(out[0], c.expected, 1e-4) << c.what;
        EXPECT_NEAR(out[255], c.expected, 1e-4) << c.what;
    }
}

TEST(InputRecorderChain, BlockLongerThan8192IsCutThere)
{
    PlainRecorder p;
    const std::vector<float> x(10000, 0.25f);
    const float* ch[] = { x.data() };
    p.rec->pushInput(ch, 1, 10000);
    // The device position advances by the whole block while the processed count stops at 8192, so
    // the last 1808 samples count as pushed but do not enter the chain.
    EXPECT_EQ(p.rec->getPushedSamples(), 10000u);
    EXPECT_EQ(p.rec->getProcessedSamples(), 8192u);
    // One sample more than was processed, so the first element reaches back to before the block.
    const auto out = p.recent(8193);
    EXPECT_EQ(out[0], 0.0f);  // the ring before the block
    EXPECT_FLOAT_EQ(out[1], 0.25f);
}

// The two filters against sox's biquads of the same corner and Q on the same noise.
TEST(InputRecorderChain, FiltersMatchSox)
{
    test::TempFolder dir;
    // Half a second at 48000 Hz, the 24000 samples asserted next.
    const auto noise = testvoice::soxSignal(dir, kRate, { "synth", "0.5", "whitenoise", "vol", "0.3" });
    ASSERT_EQ(noise.size(), 24000u);
    struct Case
    {
        float hpf, lpf;
        juce::StringArray soxEffect;
    };
    // A corner of 0 leaves that filter out, so each case measures one filter alone. The q suffix
    // tells sox to read the width as a Q factor.
    for (const auto& c : { Case{ 120.0f, 0.0f, { "highpass", "120", "0.7071q" } },
                           Case{ 0.0f, 3000.0f, { "lowpass", "3000", "0.7071q" } } })
    {
        // sox reads the noise back from a raw file and filters it
        const juce::File in = dir.child("noise.f32"), out = dir.child("filtered.f32");
        in.replaceWithData(noise.data(), noise.size() * sizeof(float));
        // A raw file has no header, so the rate, channel count and sample format must be spelled
        // out for the input. They have to agree with the floats written above.
        juce::StringArray args{ "sox", "-V1", "-t", "raw", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point",
                                in.getFullPathName(), "-t", "raw", "-b", "32", "-e", "floating-point",
                                out.getFullPathName() };
        args.addArray(c.soxEffect);
        testvoice::runTool(args);
        const auto reference = testvoice::readRawFloats(out);
        // The comparison below indexes reference by our sample numbers, so a failed or shortened
        // sox run has to stop the test here.
        ASSERT_EQ(reference.size(), noise.size());

        PlainRecorder p;
        p.rec->hpfHz = c.hpf;
        p.rec->lpfHz = c.lpf;
        // Both filters start from rest at the first noise sample, so the outputs line up index by
        // index without any delay correction.
        p.push(std::vector<float>(noise.begin(), noise.begin() + 8192), 512);
        const auto ours = p.recent(8192);
        double err = 0.0;
        for (size_t i = 0; i < ours.size(); ++i)
            err = std::max(err, static_cast<double>(std::abs(ours[i] - reference[i])));
        EXPECT_LT(err, 2e-3) << c.soxEffect.joinIntoString(" ");
        // Two nearly silent outputs would also agree, so the result must carry real signal.
        EXPECT_GT(rms(ours), 0.02);
    }
}

TEST(InputRecorderChain, DynamicsCurveShapesSteadyLevels)
{
    // identity: unity above -60 dB
    PlainRecorder identity;
    identity.rec->curveEnabled = true;
    // A constant level held for 4096 samples gives the envelope time to settle before the last
    // sample is read.
    identity.push(std::vector<float>(4096, 0.1f));
    EXPECT_NEAR(identity.recent(1)[0], 0.1f, 1e-4);

    // a flat curve at 0.5 puts every level at -30 dB
    PlainRecorder flat;
    flat.rec->curveEnabled = true;
    float points[InputRecorder::kCurvePoints];
    std::fill(std::begin(points), std::end(points), 0.5f);
    flat.rec->writeDynamicsCurve(points);
    float live[InputRecorder::kCurvePoints];
    flat.rec->copyDynamicsCurve(live);
    EXPECT_EQ(live[0], 0.5f);
    EXPECT_EQ(live[64], 0.5f);
    flat.push(std::vector<float>(4096, 0.1f));
    // A curve value v stands for -60 + 60 * v dB here, so 0.5 is -30 dB, or 10^(-1.5) = 0.0316.
    // The input of 0.1 is at -20 dB, which means the curve has to take off 10 dB.
    EXPECT_NEAR(flat.recent(1)[0], std::pow(10.0f, -1.5f), 1e-4);
    EXPECT_NEAR(flat.rec->inputLevel.load(), 0.1f, 1e-5);  // the envelope is taken before the curve
}

TEST(InputRecorderChain, AutoGainBringsASteadyLevelToMinusOneDb)
{
    PlainRecorder p;
    p.rec->autoGain = true;
    p.rec->gainDb = 20.0f;  // ignored while Auto-Gain is on
    // Four seconds leave the gain time to settle, and only the last 0.1 s is measured.
    const auto tone = sine(440.0, 0.1, static_cast<int>(kRate) * 4);
    p.push(tone);
    const auto out = p.recent(4800);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::abs(v));
    // 0.89 is about -1.01 dB. Had the manual 20 dB been applied instead, the peak would be 1.0 or
    // 0 dB, outside the tolerance of 0.5 dB.
    EXPECT_NEAR(20.0 * std::log10(peak), 20.0 * std::log10(0.89), 0.5);
    // Raising 0.1 to 0.89 takes a gain of about 19 dB.
    EXPECT_NEAR(p.rec->appliedGainDb.load(), 20.0 * std::log10(0.89 / 0.1), 0.5);

    p.rec->autoGain = false;
    p.push(std::vector<float>(512, 0.1f));
    // This value reports the automatic gain alone: it falls to 0 although the manual gain still
    // multiplies 0.1 by 10.
    EXPECT_EQ(p.rec->appliedGainDb.load(), 0.0f);
    EXPECT_NEAR(p.recent(1)[0], 1.0f, 1e-3);  // the manual 20 dB again
}

// A file source that returns 0 samples while paused and a constant 0.5 while playing. The constant
// differs from the input levels pushed in the tests, so the output shows which source was read.
struct PausedFile : InputRecorder::FileSource
{
    int readFileBlock(float* dest, int numSamples) noexcept override
    {
        if (!playing)
            return 0;
        std::fill(dest, dest + numSamples, 0.5f);
        return numSamples;
    }
    bool isFileMonitorMuted() const noexcept override { return false; }
    std::atomic<bool> playing{ false };
};

TEST(InputRecorderChain, PausedFileSourceRunsOnSilenceWithoutMovingTheStream)
{
    PlainRecorder p(true);
    PausedFile file;
    // The recorder is given a plain pointer to a local that is destroyed before p, which is why
    // the test sets the source back to null at the end.
    p.rec->setFileSource(&file);
    EXPECT_TRUE(p.rec->isSourceFile());
    p.push(std::vector<float>(4800, 0.9f));  // the inputs are not read
    // Filled with ones, so the zeros checked below must have been written by the copy.
    std::vector<float> monitor(4800, 1.0f);
    p.rec->copyRecentMonitorSamples(monitor.data(), 4800);
    for (float v : monitor)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(p.rec->getProcessedSamples(), 0u);
    EXPECT_EQ(p.rec->getFifoFill(), 0);
    EXPECT_EQ(p.recent(1)[0], 0.0f);

    file.playing = true;
    // The inputs are zeros, so the 0.5 found afterwards can come from the file alone.
    p.push(std::vector<float>(512, 0.0f));
    EXPECT_EQ(p.rec->getProcessedSamples(), 512u);
    EXPECT_FLOAT_EQ(p.recent(1)[0], 0.5f);
    p.rec->setFileSource(nullptr);
    EXPECT_FALSE(p.rec->isSourceFile());
}

TEST(InputRecorderChain, LatencyPingThresholdFollowsTheInputPeak)
{
    struct Case
    {
        float peak, threshold;
    };
    // The thresholds fit 2.5 times the peak, held between 0.06 and 0.4: 0.01 gives 0.025 and is
    // raised to 0.06, 0.1 gives 0.25, and 0.5 gives 1.25 and is lowered to 0.4.
    for (const auto c : { Case{ 0.01f, 0.06f }, Case{ 0.1f, 0.25f }, Case{ 0.5f, 0.4f } })
    {
        PlainRecorder p;
        p.push(std::vector<float>(256, c.peak), 256);
        ASSERT_FLOAT_EQ(p.rec->getInputPeak(), c.peak);
        p.rec->armLatencyPing();
        EXPECT_FLOAT_EQ(p.rec->getPingThreshold(), c.threshold) << c.peak;
        EXPECT_TRUE(p.rec->isPingArmed());
        // Just below the threshold nothing fires. This block also changes the input peak, yet the
        // next one at 1.01 times the old threshold does fire, so the threshold is the one fixed
        // when the ping was armed. In the first case a peak of 0.0594 would otherwise have raised
        // it to about 0.15.
        p.push(std::vector<float>(256, c.threshold * 0.99f), 256);
        EXPECT_TRUE(p.rec->isPingArmed());
        EXPECT_EQ(p.rec->getPingTime(), 0u);
        // Read before the block goes in, so the recorded ping time cannot be smaller.
        const auto before = static_cast<std::uint64_t>(juce::Time::getHighResolutionTicks());
        p.push(std::vector<float>(256, c.threshold * 1.01f), 256);
        EXPECT_FALSE(p.rec->isPingArmed());
        EXPECT_GE(p.rec->getPingTime(), before);
    }
}

TEST(PitchMedian, ThirdConfidentFrameInARowIsSmoothed)
{
    struct Step
    {
        float pitch, clarity, expected;
    };
    // One instance runs through all the steps, because each result depends on the frames before
    // it. The window holds the pitches as they came in: at 90 it is 72, 61, 90, and the median is
    // 72.
    PitchMedian m;
    for (const auto s : { Step{ 60.0f, 0.9f, 60.0f }, Step{ 72.0f, 0.9f, 72.0f },  // run of 1, 2: unchanged
                          Step{ 61.0f, 0.9f, 61.0f },                                // median(60, 72, 61)
                          Step{ 90.0f, 0.9f, 72.0f },                                // median(90, 72, 61)
                          Step{ 62.0f, 0.1f, 62.0f },                                // unconfident: kept, resets
                          Step{ 70.0f, 0.9f, 70.0f }, Step{ 50.0f, 0.9f, 50.0f },
                          Step{ 60.0f, 0.9f, 60.0f },  // median(70, 50, 60)
                          Step{ 0.0f, 0.9f, 0.0f },    // no pitch resets too
                          Step{ 55.0f, 0.9f, 55.0f } })
        EXPECT_FLOAT_EQ(m.apply(s.pitch, s.clarity), s.expected) << s.pitch;
    PitchMedian longRun;
    // The run ends on 60 and 61, so with 100 the last three frames have the median 61. A history
    // that stopped sliding in a long run would show here.
    for (int i = 0; i < 50; ++i)
        longRun.apply(60.0f + static_cast<float>(i % 2), 0.9f);
    EXPECT_FLOAT_EQ(longRun.apply(100.0f, 0.9f), 61.0f);  // median(60 or 61, 61 or 60, 100)
}

// ---- the analysis thread ------------------------------------------------------------------

TEST(InputRecorderAnalysis, ToneArrivesAsItsPitchAndConsumerCanBeRemoved)
{
    PlainRecorder p(true);
    // The consumer runs on the analysis thread while the test reads the vector, hence the lock on
    // both sides.
    std::mutex m;
    std::vector<PitchTracker::Frame> frames;
    p.rec->setFrameConsumer([&](const PitchTracker::Frame& f) {
        const std::lock_guard<std::mutex> l(m);
        frames.push_back(f);
    });
    p.push(sine(220.0, 0.3, 48000));
    p.drain();
    {
        const std::lock_guard<std::mutex> l(m);
        // With windows of 1024 samples every 256, one second holds about 184 frames. The bound
        // leaves some room.
        ASSERT_GT(frames.size(), 150u);
        // Pitches are MIDI note numbers: 69 + 12 * log2(220 / 440) = 57.
        EXPECT_NEAR(frames.back().pitch, 57.0f, 0.1f);
        EXPECT_EQ(static_cast<int>(frames.size()), p.rec->getFrameCounter());
    }
    EXPECT_NEAR(p.rec->getLastPitch(), 57.0f, 0.1f);
    EXPECT_GT(p.rec->getLastClarity(), 0.8f);
    EXPECT_EQ(p.rec->getLastFrameEnd(), p.rec->getLastFrameDevicePos());  // nothing dropped

    p.rec->setFrameConsumer({});
    // With the consumer removed nothing writes to frames any more, so it is read without the lock
    // from here on.
    const auto calls = frames.size();
    const int counted = p.rec->getFrameCounter();
    // The offset of 48000 continues the first tone's phase. These 12000 samples hold about 46 more
    // hops, so the counter must move on by more than 30 even with no consumer set.
    p.push(sine(220.0, 0.3, 12000, kRate, 48000));
    p.drain();
    EXPECT_EQ(frames.size(), calls);
    EXPECT_GT(p.rec->getFrameCounter(), counted + 30);
}

// The thread is held inside the consumer while blocks arrive: the FIFO fills, the newest
// samples of each block are dropped and counted, and frames logged later carry the drop.
TEST(InputRecorderAnalysis, FullFifoCountsExactlyWhatItDropsAndShiftsLoggedFrames)
{
    PlainRecorder p(true);
    std::atomic<bool> entered{ false }, release{ false };
    p.rec->setFrameConsumer([&](const PitchTracker::Frame&) {
        entered = true;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    p.rec->startFrameLog(4.0);
    EXPECT_TRUE(p.rec->isFrameLogging());
    // Enough samples for a first frame, which carries the thread into the consumer, where it stays
    // until release is set.
    p.push(sine(220.0, 0.3, 2048), 2048);
    for (int i = 0; i < 10000 && !entered.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(entered.load());
    // The thread has taken all 2048 samples out before calling the consumer, so the full capacity
    // is free and the drop count below is exact.
    ASSERT_EQ(p.rec->getFifoFill(), 0);

    // 65535 samples fit; 70000 arrive in blocks of 1000
    p.push(sine(220.0, 0.3, 70000, kRate, 2048), 1000);
    // The first 65 blocks fit. Block 66 gets its first 535 samples in and loses 465, and the last
    // four are lost whole: 465 + 4000 = 4465.
    EXPECT_EQ(p.rec->getFifoOverflowCount(), 70000u - 65535u);
    EXPECT_EQ(p.rec->getDroppedSamples(), 70000u - 65535u);
    // This must come before drain, since the FIFO cannot empty while the thread sits in the
    // consumer.
    release = true;
    p.drain();
    EXPECT_TRUE(p.rec->stopFrameLog());
    EXPECT_FALSE(p.rec->isFrameLogging());

    const auto count = p.rec->getFrameLogCount();
    ASSERT_GT(count, 200u);
    const PitchTracker::Frame& last = p.rec->getFrameLog()[count - 1];
    // The last window ends within one hop of everything pushed, counted in device time.
    const auto end = static_cast<std::uint64_t>(last.samplePos + 1024);
    // Worked through: 2048 + 65535 = 67583 samples are analysed, and with windows counted from
    // sample 0 the last whole one starts at 259 * 256 = 66304. Adding the 4465 dropped samples
    // gives 70769, so it ends at 71793, which is 255 short of the 72048 pushed. Without the shift
    // it would miss by thousands.
    EXPECT_LE(end, p.rec->getPushedSamples());
    EXPECT_GT(end + 256, p.rec->getPushedSamples());
    EXPECT_DOUBLE_EQ(p.rec->getTakeStartStamp(), 4.0);
}

TEST(InputRecorderAnalysis, BeatRingPairsPushedSamplesWithBeats)
{
    PlainRecorder p;
    for (int b = 0; b < 1100; ++b)
    {
        // The block goes in before its beat is noted, so entry b is paired with the sample count
        // after the block, (b + 1) * 64.
        p.push(std::vector<float>(64, 0.0f), 64);
        p.rec->notePlayheadBeat(0.5 * b);
    }
    // The count runs on past the ring's 1024 entries, and entries are addressed by their running
    // number, not by their slot.
    EXPECT_EQ(p.rec->getBeatRingCount(), 1100);
    EXPECT_EQ(p.rec->getBeatRingSample(1099), 1100 * 64);
    EXPECT_DOUBLE_EQ(p.rec->getBeatRingBeat(1099), 0.5 * 1099);
    EXPECT_EQ(p.rec->getBeatRingSample(1099 - 1023), (1099 - 1023 + 1) * 64);  // oldest kept
    EXPECT_EQ(p.rec->getLastBeatSample(), 1100 * 64);
    // Skipped samples move the device position forward and are counted as dropped as well, so the
    // two counts stay consistent.
    p.rec->addSkippedSamples(100);
    EXPECT_EQ(p.rec->getPushedSamples(), 1100u * 64u + 100u);
    EXPECT_EQ(p.rec->getDroppedSamples(), 100u);
}

TEST(InputRecorderAnalysis, FormantSettingsAndTemplatesReachAnotherAnalyser)
{
    InputRecorder rec;
    ASSERT_TRUE(rec.startCapture(44100.0, false));
    rec.f1Min = 300.0f;
    rec.f2Max = 2200.0f;
    rec.templateLock = 0.3f;
    rec.setLevelWindowMs(10.0f);
    // The window is kept in samples: 10 ms at 44100 Hz is 441. This needs the rate, so capture is
    // started first.
    EXPECT_EQ(rec.getAnalyser().levelWindow.load(), 441);
    VowelTemplateTable table;
    table.count = 2;
    table.jaw[1] = 0.75f;
    table.vowel[1] = 3;
    rec.setVowelTemplates(table);
    EXPECT_EQ(rec.getAnalyser().vowelTemplates().count, 2);

    VoiceAnalyser other;
    // Carries over the ranges, the level window and the template table in one call. The values are
    // copied unchanged, so they are compared exactly.
    rec.applyFormantSettings(other);
    EXPECT_EQ(other.f1Min.load(), 300.0f);
    EXPECT_EQ(other.f2Max.load(), 2200.0f);
    EXPECT_EQ(other.templateLock.load(), 0.3f);
    EXPECT_EQ(other.levelWindow.load(), 441);
    const auto copied = other.vowelTemplates();
    EXPECT_EQ(copied.count, 2);
    EXPECT_EQ(copied.jaw[1], 0.75f);
    EXPECT_EQ(copied.vowel[1], 3);
}

TEST(InputRecorderRealtime, AudioSideNeitherAllocatesNorLocks)
{
    // Every stage of the chain and the analysis feed are switched on, so the count covers the
    // longest path through pushInput.
    PlainRecorder p(true);
    p.rec->hpfHz = 80.0f;
    p.rec->lpfHz = 5000.0f;
    p.rec->autoGain = true;
    p.rec->curveEnabled = true;
    PausedFile file;
    const auto tone = sine(330.0, 0.4, 512);
    const float* ch[] = { tone.data(), tone.data() };
    p.rec->pushInput(ch, 2, 512);  // the filters' first coefficients
    long allocations = 0, locks = 0;
    {
        test::AllocationCounter a;
        test::LockCounter l;
        for (int i = 0; i < 200; ++i)
        {
            p.rec->pushInput(ch, 2, 512);
            p.rec->notePlayheadBeat(i * 0.1);
            p.rec->armLatencyPing();
            p.rec->addSkippedSamples(1);
        }
        // The counts are read inside the scope and tested after it, which keeps the test
        // framework's own work out of them.
        allocations = a.count();
        locks = l.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

// Audio, analysis and message threads at once: consumers are swapped while frames flow, and
// no consumer is ever called after the setter destroyed it.
TEST(InputRecorderConcurrency, ConsumersSwapWhileAudioAndAnalysisRun)
{
    PlainRecorder p(true);
    // The callable is copied when it is handed over, and all its copies share one flag through the
    // shared_ptr. The test raises that flag once the setter has returned, so a call that sees it
    // ran too late.
    struct Probe
    {
        std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);
        std::atomic<int>* calls;
        std::atomic<int>* lateCalls;
        void operator()(const PitchTracker::Frame&) const
        {
            if (destroyed->load())
                lateCalls->fetch_add(1);
            // Stretches the call so that a removal often lands in the middle of it. The flag is
            // tested again afterwards to catch a setter that returned without waiting for the
            // running call.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (destroyed->load())
                lateCalls->fetch_add(1);
            calls->fetch_add(1);
        }
    };
    std::atomic<int> calls{ 0 }, lateCalls{ 0 };
    std::atomic<bool> stop{ false };
    std::thread audio([&] {
        int offset = 0;
        while (!stop.load())
        {
            const auto block = sine(200.0 + offset % 7, 0.3, 256, kRate, offset);
            const float* ch[] = { block.data() };
            p.rec->pushInput(ch, 1, 256);
            offset += 256;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        Probe probe{ std::make_shared<std::atomic<bool>>(false), &calls, &lateCalls };
        auto flag = probe.destroyed;
        // The flag was copied out of the probe first, so the test can still raise it after the
        // recorder has dropped its copy.
        p.rec->setFrameConsumer(probe);
        p.rec->gainDb = static_cast<float>(i % 12);
        float curve[InputRecorder::kCurvePoints];
        for (int k = 0; k < InputRecorder::kCurvePoints; ++k)
            curve[k] = static_cast<float>(k) / 64.0f * (i % 2 == 0 ? 1.0f : 0.9f);
        p.rec->writeDynamicsCurve(curve);
        // Gives the analysis thread time to deliver frames to this consumer before it is removed.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        p.rec->setFrameConsumer({});
        flag->store(true);  // the recorder's copy is gone by now
    }
    stop = true;
    // The thread uses p and stop by reference and must end before they do. Destroying a
    // std::thread that is still joinable would also terminate the program.
    audio.join();
    EXPECT_EQ(lateCalls.load(), 0);
    // Without any calls the check for late ones would prove nothing.
    EXPECT_GT(calls.load(), 0);
}

}  // namespace
}  // namespace tq
