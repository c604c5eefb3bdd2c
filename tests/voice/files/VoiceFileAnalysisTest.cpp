// Offline analysis of a decoded file: the frames an analyser gives on the played samples, the
// fixed gain, the filters and the dynamics curve of the chain, the recorder's settings, and the
// job that posts the frames.

#include "voice/engine/VoiceAnalyser.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFilePlayer.h"

#include "voice/files/VoiceFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using namespace testvoice;
using Frame = PitchTracker::Frame;

// A 24-bit WAV made by sox.
juce::File soxTone(const test::TempFolder& dir, const juce::String& name, const juce::StringArray& effect, int channels = 1,
                   double rate = 44100.0)
{
    return soxFile(dir, name + ".wav", { "-r", juce::String(rate, 0), "-c", juce::String(channels), "-b", "24" }, effect);
}

// The chain left out: no filters, no curve, unity gain.
OfflineChainSettings plainChain()
{
    OfflineChainSettings s;
    s.hpfHz = 0.0f;
    s.curveEnabled = false;
    return s;
}

std::vector<float> played(VoiceFilePlayer& p)
{
    std::vector<float> out(static_cast<size_t>(p.getFileLength()));
    p.setFilePlaying(true);
    EXPECT_EQ(p.readFileBlock(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    p.seekFileSample(0);
    return out;
}

double medianRms(const std::vector<Frame>& frames)
{
    std::vector<double> r;
    for (size_t i = frames.size() / 4; i < frames.size(); ++i)
        r.push_back(frames[i].rms);
    return median(r);
}

TEST(VoiceFileAnalysis, FramesAreTheAnalysersOnThePlayedSamples)
{
    // 48 kHz stereo decoded for a capture at 44.1, 48, 88.2 or 96 kHz; the analysis equals a
    // decimated analyser fed the same samples in one go, at both hops, its pitch path at 11 to
    // 12 kHz (decimation 4, and 8 at the two high rates), and says how it was decimated.
    test::TempFolder dir("tq-voicefile-");
    const auto wav = soxTone(dir, "saw", { "synth", "2", "sawtooth", "220", "sawtooth", "220", "vol", "0.4" }, 2, 48000.0);
    for (const auto& [rate, decimation] : { std::pair { 44100.0, 4 }, std::pair { 48000.0, 4 }, std::pair { 88200.0, 8 },
                                            std::pair { 96000.0, 8 } })
    {
        VoiceFilePlayer p;
        loadInto(p, wav, rate);
        const auto length = static_cast<int>(2.0 * rate);
        ASSERT_EQ(p.getFileLength(), length) << rate;
        const auto samples = played(p);
        for (int hop : { 256, 128 })
        {
            std::vector<Frame> frames;
            p.analyseDecodedFile(frames, hop, plainChain());
            EXPECT_EQ(p.getAnalysisTiming().decimation, decimation) << rate;
            VoiceAnalyser reference;
            reference.decimation = decimation;
            const auto expected = analyse(reference, samples, rate, hop);
            ASSERT_EQ(frames.size(), expected.size()) << hop;
            EXPECT_EQ(static_cast<int>(frames.size()), (length - 1024) / hop + 1) << hop;
            for (size_t i = 0; i < frames.size(); ++i)
            {
                EXPECT_EQ(frames[i].samplePos, expected[i].samplePos) << i;
                EXPECT_EQ(frames[i].pitch, expected[i].pitch) << i;
                EXPECT_EQ(frames[i].rms, expected[i].rms) << i;
                EXPECT_EQ(frames[i].f1Hz, expected[i].f1Hz) << i;
            }
            EXPECT_NEAR(frames.back().pitch, 57.0, 0.05) << rate;
        }
    }
}

TEST(VoiceFileAnalysis, PitchFramesAreTimedWhereTheirWindowLies)
{
    // An exponential glide of an octave in 2 s, decoded for a capture at 44.1, 48, 88.2 and
    // 96 kHz: each decimated frame's pitch is the glide's pitch where the analysis's timing
    // places its window (half a tenth of a semitone is 4 ms of the glide; a window placed as the
    // other decimation's would lie 20 ms or more away).
    test::TempFolder dir("tq-voicefile-");
    const auto wav = soxTone(dir, "glide", { "synth", "2", "sawtooth", "220/440", "vol", "0.4" }, 1, 48000.0);
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        VoiceFilePlayer p;
        loadInto(p, wav, rate);
        std::vector<Frame> frames;
        p.analyseDecodedFile(frames, 128, plainChain());
        const auto timing = p.getAnalysisTiming();
        std::vector<double> off;
        for (const auto& f : frames)
        {
            const double t = VoiceAnalyser::pitchCentreOf(f.samplePos, timing.decimation) / rate;
            if (f.samplePos + 1024 >= 1024 * timing.decimation && t > 0.2 && t < 1.8 && f.pitch > 0.0f)
                off.push_back(f.pitch - (57.0 + 12.0 * t / 2.0));
        }
        ASSERT_GT(off.size(), 100u) << rate;
        std::sort(off.begin(), off.end());
        EXPECT_LT(std::abs(off[off.size() / 2]), 0.05) << rate << " Hz, decimation " << timing.decimation;
    }
}

TEST(VoiceFileAnalysis, GainFiltersAndCurveOfTheChain)
{
    test::TempFolder dir("tq-voicefile-");
    struct Case
    {
        const char* name;
        const char* tone;
        std::function<void(OfflineChainSettings&)> set;
        double rmsRatioLow, rmsRatioHigh;  // against the plain chain
        bool pitched;
    };
    const Case cases[] = {
        { "unity", "300", [](OfflineChainSettings&) {}, 0.999, 1.001, true },
        { "gain+6dB", "300", [](OfflineChainSettings& s) { s.gainDb = 6.0206f; }, 1.99, 2.01, true },
        { "muted", "300", [](OfflineChainSettings& s) { s.gainDb = -100.0f; }, 0.0, 0.0, false },
        { "autoGainUsesItsGain", "300", [](OfflineChainSettings& s) { s.autoGain = true; s.gainDb = 20.0f; s.appliedGainDb = -6.0206f; }, 0.49, 0.51, true },
        // 3 kHz lies above the pitch range.
        { "lowPass1k", "3000", [](OfflineChainSettings& s) { s.lpfHz = 1000.0f; }, 0.0, 0.15, false },
        { "lowPassBelow1kIsOff", "3000", [](OfflineChainSettings& s) { s.lpfHz = 999.0f; }, 0.999, 1.001, false },
        { "lowPassClampedBelowNyquist", "300", [](OfflineChainSettings& s) { s.lpfHz = 30000.0f; }, 0.97, 1.03, true },
        { "highPass300", "100", [](OfflineChainSettings& s) { s.hpfHz = 300.0f; }, 0.0, 0.2, true },
        { "highPassBelow30IsOff", "100", [](OfflineChainSettings& s) { s.hpfHz = 29.0f; }, 0.999, 1.001, true },
        { "identityCurve", "300", [](OfflineChainSettings& s) { s.curveEnabled = true; }, 0.97, 1.03, true },
        // A flat curve at 0.5 levels everything to -30 dB.
        { "flatCurve", "300", [](OfflineChainSettings& s) { s.curveEnabled = true; s.curve.fill(0.5f); }, 0.05, 0.12, true },
    };
    for (const auto& c : cases)
    {
        VoiceFilePlayer p;
        loadInto(p, soxTone(dir, juce::String("tone") + c.tone, { "synth", "1", "sine", c.tone, "vol", "0.5" }));
        std::vector<Frame> plain, shaped;
        p.analyseDecodedFile(plain, 256, plainChain());
        auto settings = plainChain();
        c.set(settings);
        p.analyseDecodedFile(shaped, 256, settings);
        ASSERT_EQ(plain.size(), shaped.size()) << c.name;
        const double ratio = medianRms(shaped) / medianRms(plain);
        EXPECT_GE(ratio, c.rmsRatioLow) << c.name;
        EXPECT_LE(ratio, c.rmsRatioHigh) << c.name;
        EXPECT_EQ(shaped.back().pitch > 0.0f, c.pitched) << c.name;
    }
}

TEST(VoiceFileAnalysis, TheRecordersAnalyserSettingsReachTheAnalysis)
{
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    loadInto(p, soxTone(dir, "hum", { "synth", "1", "sawtooth", "150", "vol", "0.3" }));
    std::vector<Frame> without;
    p.analyseDecodedFile(without, 256, plainChain());
    for (const auto& f : without)
        EXPECT_EQ(f.vowel, -1);

    // One template of the tone's own shape: every voiced frame then names its vowel.
    VowelTemplateTable table;
    table.count = 1;
    std::copy(std::begin(without.back().shape), std::end(without.back().shape), table.shape[0]);
    table.vowel[0] = 2;
    int calls = 0;
    auto settings = plainChain();
    settings.applyFormantSettings = [&](VoiceAnalyser& a) {
        ++calls;
        EXPECT_EQ(a.decimation.load(), 4);
        EXPECT_EQ(a.getHop(), 256);
        EXPECT_EQ(a.getSampleRate(), 44100.0);
        a.setVowelTemplates(table);
    };
    std::vector<Frame> with;
    p.analyseDecodedFile(with, 256, settings);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(with.back().vowel, 2);
}

TEST(VoiceFileAnalysis, EspeakFilesAgreeWithAubio)
{
    // espeak-ng's 22.05 kHz files loaded for a 44.1 kHz capture and analysed with the recorder's
    // default chain (decimated), beside aubiopitch on sox's 44.1 kHz copy of the same file.
    test::TempFolder dir("tq-voicefile-");
    AubioComparison c;
    for (const char* vowel : { "[[i::::::]]", "[[A::::::]]", "[[o::::::]]" })
        for (int espeakPitch : { 15, 55, 95 })
        {
            const juce::File wav = espeakWav(dir, juce::String(vowel).retainCharacters("iAo") + juce::String(espeakPitch), vowel, espeakPitch);
            VoiceFilePlayer p;
            loadInto(p, wav);
            std::vector<Frame> frames;
            p.analyseDecodedFile(frames, 256, OfflineChainSettings {});
            ASSERT_TRUE(c.addAgainst(frames, soxResampled(dir, wav, 44100.0), 44100.0));
        }
    ASSERT_GT(c.compared, 150);
    EXPECT_LT(median(c.differences), 0.15) << "semitones";
    EXPECT_LE(c.octaveErrors * 50, c.compared) << c.octaveErrors << " of " << c.compared;
}

struct FakeRecorder
{
    std::atomic<float> gainDb { 3.0f }, hpfHz { 80.0f }, lpfHz { 5000.0f }, appliedGainDb { -4.0f };
    std::atomic<bool> autoGain { true }, curveEnabled { false };
    mutable int applied = 0;
    void applyFormantSettings(VoiceAnalyser& a) const { ++applied; a.templateLock = 0.25f; }
    static constexpr int kCurvePoints = 65;
    void copyDynamicsCurve(float (&points)[kCurvePoints]) const noexcept
    {
        for (int i = 0; i < kCurvePoints; ++i)
            points[i] = std::sqrt(i / 64.0f);
    }
};

TEST(VoiceFileAnalysis, ChainSettingsAreTheRecordersOwn)
{
    FakeRecorder r;
    const auto s = chainSettingsOf(r);
    EXPECT_EQ(s.gainDb, 3.0f);
    EXPECT_EQ(s.hpfHz, 80.0f);
    EXPECT_EQ(s.lpfHz, 5000.0f);
    EXPECT_EQ(s.appliedGainDb, -4.0f);
    EXPECT_TRUE(s.autoGain);
    EXPECT_FALSE(s.curveEnabled);
    EXPECT_EQ(s.curve[16], 0.5f);
    EXPECT_EQ(s.curve[64], 1.0f);
    VoiceAnalyser a;
    s.applyFormantSettings(a);
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(a.templateLock.load(), 0.25f);
}

TEST(VoiceFileAnalysis, TheJobPostsItsFrames)
{
    MessageLoop loop;
    test::TempFolder dir("tq-voicefile-");
    VoiceFilePlayer p;
    std::vector<Frame> none { Frame {} };
    p.analyseDecodedFile(none, 256, plainChain());  // nothing decoded
    EXPECT_TRUE(none.empty());

    std::shared_ptr<std::vector<Frame>> result;
    bool onMessageThread = false;
    p.decodeFileAsync(256, plainChain(), [&](std::shared_ptr<std::vector<Frame>> frames) {
        result = std::move(frames);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    loop.runUntil([&] { return result != nullptr; });
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->empty());  // an empty buffer gives an empty track, not a refusal
    EXPECT_TRUE(onMessageThread);

    loadInto(p, soxTone(dir, "tone", { "synth", "1", "sine", "440", "vol", "0.4" }));
    result.reset();
    p.decodeFileAsync(128, plainChain(), [&](std::shared_ptr<std::vector<Frame>> frames) { result = std::move(frames); });
    loop.runUntil([&] { return result != nullptr; });
    ASSERT_NE(result, nullptr);
    std::vector<Frame> direct;
    p.analyseDecodedFile(direct, 128, plainChain());
    ASSERT_EQ(result->size(), direct.size());
    EXPECT_EQ(result->back().pitch, direct.back().pitch);
    EXPECT_NEAR(result->back().pitch, 69.0, 0.05);
}

}  // namespace
}  // namespace tq
