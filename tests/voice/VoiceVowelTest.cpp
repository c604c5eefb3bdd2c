// Envelope shape, formants, jaw and tongue and vowel template matching of the voice analyser.

#include "voice/engine/VoiceAnalyser.h"

#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>

namespace tq
{
namespace
{

using namespace testvoice;
using Frame = PitchTracker::Frame;

TEST(VoiceEnvelope, DecimationLowpassAndGrid)
{
    const auto& c = VoiceAnalyser::decimationLowpass();
    double sum = 0.0;
    for (float v : c)
        sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (int l = 0; l < 15; ++l)
    {
        EXPECT_EQ(c[static_cast<size_t>(l)], c[static_cast<size_t>(14 - l)]);
        if (l != 7)
        {
            EXPECT_LT(c[static_cast<size_t>(l)], c[7]);
        }
    }
    EXPECT_NEAR(VoiceAnalyser::gridHz(0), 150.0, 1e-9);
    EXPECT_NEAR(VoiceAnalyser::gridHz(127), 3000.0, 1e-6);
    EXPECT_NEAR(VoiceAnalyser::gridHz(64), 679.0, 1.0);
}

struct VowelCase
{
    const char* name;
    double f1, f2;
};

const VowelCase kVowels[] = { { "ee", 300.0, 2300.0 }, { "eh", 550.0, 1800.0 }, { "ah", 750.0, 1200.0 },
                              { "oh", 500.0, 900.0 },  { "oo", 320.0, 800.0 } };

std::vector<float> vowelSignal(const VowelCase& v, double rate, double f0, double seconds = 1.0, float level = 0.3f)
{
    return resonatorVowel(rate, f0, { { v.f1, 60.0 }, { v.f2, 90.0 }, { 2800.0, 150.0 } }, seconds, level);
}

struct Medians
{
    double f1 = -1, f2 = -1, jaw = -1, tongue = -1;
};

Medians formantMedians(const std::vector<Frame>& frames)
{
    // The loud frames, past the first quarter of them.
    float loudest = 0.0f;
    for (const auto& f : frames)
        loudest = std::max(loudest, f.rms);
    std::vector<const Frame*> loud;
    for (const auto& f : frames)
        if (f.rms >= 0.3f * loudest)
            loud.push_back(&f);
    std::vector<double> f1, f2, jaw, tongue;
    for (size_t i = loud.size() / 4; i < loud.size(); ++i)
    {
        const auto& f = *loud[i];
        if (f.f1Hz > 0)
            f1.push_back(f.f1Hz);
        if (f.f2Hz > 0)
            f2.push_back(f.f2Hz);
        if (f.jaw >= 0)
            jaw.push_back(f.jaw);
        if (f.tongue >= 0)
            tongue.push_back(f.tongue);
    }
    Medians m;
    m.f1 = f1.empty() ? -1 : median(f1);
    m.f2 = f2.empty() ? -1 : median(f2);
    m.jaw = jaw.empty() ? -1 : median(jaw);
    m.tongue = tongue.empty() ? -1 : median(tongue);
    return m;
}

TEST(VoiceFormants, ResonatorFormantsWithinAFewPercent)
{
    for (double rate : { 44100.0, 48000.0 })
        for (double f0 : { 110.0, 165.0 })
            for (const auto& v : kVowels)
            {
                VoiceAnalyser a;
                const auto m = formantMedians(analyse(a, vowelSignal(v, rate, f0), rate));
                EXPECT_NEAR(m.f1, v.f1, 0.1 * v.f1) << v.name << " f0 " << f0 << " rate " << rate;
                EXPECT_NEAR(m.f2, v.f2, 0.06 * v.f2) << v.name << " f0 " << f0 << " rate " << rate;
                const double jaw = std::clamp(std::log(v.f1 / 250.0) / std::log(900.0 / 250.0), 0.0, 1.0);
                const double tongue = std::clamp(std::log(v.f2 / 700.0) / std::log(2500.0 / 700.0), 0.0, 1.0);
                EXPECT_NEAR(m.jaw, jaw, 0.08) << v.name;
                EXPECT_NEAR(m.tongue, tongue, 0.08) << v.name;
            }
}

TEST(VoiceFormants, RestartHoldsJawAndTongueForThreeVoicedFrames)
{
    // Voice, then 12 frames of silence, then voice again: after the break the first three voiced
    // frames publish nothing, the fourth does, and moves by at most 0.18.
    const auto voice = vowelSignal(kVowels[2], 44100.0, 140.0, 0.5);
    std::vector<float> s = voice;
    s.insert(s.end(), 12 * 256 + 1024, 0.0f);
    s.insert(s.end(), voice.begin(), voice.end());
    VoiceAnalyser a;
    const auto frames = analyse(a, s, 44100.0);
    // The first frame past the gap that passes the voicing gate (its level against the held peak).
    size_t firstVoiced = 0;
    float hold = 0.0f;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        hold = std::max(hold * 0.999f, frames[i].rms);
        if (i > frames.size() / 2 && frames[i].rms > std::max(0.06f * hold, 0.003f))
        {
            firstVoiced = i;
            break;
        }
    }
    ASSERT_GT(firstVoiced, 0u);
    for (size_t i = firstVoiced; i < firstVoiced + 3; ++i)
    {
        EXPECT_EQ(frames[i].jaw, -1.0f) << i;
        EXPECT_EQ(frames[i].tongue, -1.0f) << i;
    }
    EXPECT_GE(frames[firstVoiced + 3].jaw, 0.0f);
    EXPECT_GE(frames[firstVoiced + 3].tongue, 0.0f);
    for (size_t i = firstVoiced + 4; i < frames.size(); ++i)
    {
        if (frames[i].jaw >= 0 && frames[i - 1].jaw >= 0)
        {
            EXPECT_LE(std::abs(frames[i].jaw - frames[i - 1].jaw), 0.18f + 1e-6f);
        }
    }
}

TEST(VoiceEnvelope, ShapeIgnoresGainAndLateShapeFollowsItsSwitch)
{
    const auto loud = vowelSignal(kVowels[0], 44100.0, 150.0, 0.4, 0.5f);
    auto quiet = loud;
    for (auto& v : quiet)
        v *= 0.05f;
    VoiceAnalyser a, b;
    b.lateShapeEnabled = true;
    const auto fa = analyse(a, loud, 44100.0), fb = analyse(b, quiet, 44100.0);
    ASSERT_EQ(fa.size(), fb.size());
    ASSERT_TRUE(fa.back().shapeValid && fb.back().shapeValid);
    double norm = 0.0;
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_NEAR(fa.back().shape[j], fb.back().shape[j], 2e-3) << j;
        norm += fa.back().shape[j] * fa.back().shape[j];
    }
    EXPECT_NEAR(norm, 1.0, 1e-5);
    for (const auto& f : fa)
    {
        EXPECT_FALSE(f.lateShapeValid);
        EXPECT_EQ(f.lateCentroid, 0.5f);
    }
    EXPECT_TRUE(fb.back().lateShapeValid);
    EXPECT_NE(fb.back().lateCentroid, 0.5f);
}

TEST(VoiceFormants, MissingF2CreepsTowardsTheBrightnessEstimate)
{
    // A vowel with both formants, then F1 alone: after ten frames without F2 the tongue moves
    // towards the F2 expected from brightness (0.3 here) by at most 0.027 a frame.
    VoiceAnalyser a;
    a.f2PriorLowHz = static_cast<float>(700.0 * std::pow(2500.0 / 700.0, 0.3));
    a.f2PriorHighHz = a.f2PriorLowHz.load();
    auto s = vowelSignal(kVowels[1], 44100.0, 140.0, 0.5);
    const auto f1Only = resonatorVowel(44100.0, 140.0, { { 400.0, 60.0 } }, 1.5);
    s.insert(s.end(), f1Only.begin(), f1Only.end());
    const auto frames = analyse(a, s, 44100.0);
    int missing = 0, published = 0;
    float previous = -1.0f;
    int withF2 = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const auto& f = frames[i];
        withF2 += f.f2Hz > 0.0f ? 1 : 0;
        if (f.f2Hz > 0.0f)
        {
            missing = 0;
        }
        else if (f.f1Hz > 0.0f && i >= 3)  // from the fourth voiced frame on
        {
            ++missing;
            EXPECT_EQ(f.tongue >= 0.0f, missing >= 10) << "frame " << i << " missing " << missing;
        }
        if (f.f2Hz < 0.0f && f.tongue >= 0.0f)
        {
            ++published;
            if (previous >= 0.0f)
            {
                EXPECT_LE(std::abs(f.tongue - previous), 0.027f + 1e-6f) << "frame " << i;
            }
        }
        if (f.tongue >= 0.0f)
            previous = f.tongue;
    }
    EXPECT_GT(withF2, 40);
    EXPECT_GT(published, 20);
    EXPECT_NEAR(previous, 0.3f, 0.01f);
}

// espeak-ng's "ee", "ah" and "oo" order on the vowel plane: "ah" opens the jaw most, "ee" puts
// the tongue furthest forward, "oo" furthest back. The German voice's "u:" is a back vowel (the
// English voice's is fronted, its F2 near 1400 Hz).
TEST(VoiceFormants, EspeakVowelsOrderOnJawAndTongue)
{
    test::TempFolder dir("tq-voicevowel-");
    for (int pitch : { 20, 50, 80 })
    {
        Medians m[3];
        const char* phonemes[3] = { "[[i::::::]]", "[[A::::::]]", "[[u::::::]]" };
        for (int v = 0; v < 3; ++v)
        {
            const auto wav = espeakWav(dir, "vowel" + juce::String(v) + "-" + juce::String(pitch), phonemes[v], pitch, "de");
            VoiceAnalyser a;
            m[v] = formantMedians(analyse(a, soxConvert(dir, wav, 44100.0), 44100.0));
        }
        const auto& ee = m[0];
        const auto& ah = m[1];
        const auto& oo = m[2];
        EXPECT_GT(ah.jaw, ee.jaw + 0.2) << "pitch " << pitch;
        EXPECT_GT(ah.jaw, oo.jaw + 0.2) << "pitch " << pitch;
        EXPECT_GT(ee.tongue, ah.tongue + 0.15) << "pitch " << pitch;
        EXPECT_GT(ah.tongue, oo.tongue) << "pitch " << pitch;
    }
}

// Templates taken from the analyser's own shapes, one per vowel.
VowelTemplateTable templatesFor(std::initializer_list<int> vowels, double rate = 44100.0)
{
    VowelTemplateTable t;
    for (int v : vowels)
    {
        VoiceAnalyser a;
        const auto frames = analyse(a, vowelSignal(kVowels[v], rate, 150.0, 0.5), rate);
        const auto& f = frames.back();
        const int j = t.count++;
        std::copy(std::begin(f.shape), std::end(f.shape), t.shape[j]);
        t.vowel[j] = 4 - v;  // profile order: 0 OO .. 4 EE
        t.jaw[j] = static_cast<float>(std::clamp(std::log(kVowels[v].f1 / 250.0) / std::log(900.0 / 250.0), 0.0, 1.0));
        t.tongue[j] = static_cast<float>(std::clamp(std::log(kVowels[v].f2 / 700.0) / std::log(2500.0 / 700.0), 0.0, 1.0));
    }
    return t;
}

TEST(VoiceVowels, EachVowelMatchesItsTemplate)
{
    const auto table = templatesFor({ 0, 1, 2, 3, 4 });
    for (double f0 : { 135.0, 165.0 })  // near the templates' 150 Hz, not at it
        for (int v = 0; v < 5; ++v)
        {
            VoiceAnalyser a;
            a.setVowelTemplates(table);
            const auto frames = analyse(a, vowelSignal(kVowels[v], 44100.0, f0, 1.0), 44100.0);
            const auto& f = frames.back();
            EXPECT_EQ(f.vowel, 4 - v) << kVowels[v].name << " f0 " << f0;
            EXPECT_GT(f.vowelMargin, 0.0f);
            EXPECT_EQ(f.vowelStability, 1.0f);
            // The template position, pulled a little towards the runner-up at most.
            EXPECT_NEAR(f.vowelJaw, table.jaw[v], 0.1) << kVowels[v].name << " f0 " << f0;
            EXPECT_NEAR(f.vowelTongue, table.tongue[v], 0.1) << kVowels[v].name << " f0 " << f0;
        }
}

TEST(VoiceVowels, TemplatesChangeWhileAnotherThreadAnalyses)
{
    // A writer swaps between two one-template tables as fast as it can; every frame sees one of
    // them whole enough to name its vowel and position.
    auto oo = templatesFor({ 4 });
    auto ee = templatesFor({ 0 });
    const auto voice = vowelSignal(kVowels[2], 44100.0, 150.0, 2.0);
    VoiceAnalyser a;
    a.setVowelTemplates(oo);
    std::atomic<bool> done { false };
    int writes = 0;
    std::thread writer([&] {
        while (! done.load())
        {
            a.setVowelTemplates((writes++ % 2) ? oo : ee);
            std::this_thread::yield();
        }
    });
    a.prepare(44100.0, 128);
    PitchTracker::Frame f;
    int matched = 0;
    for (float x : voice)
        if (a.pushSample(x, f) && f.vowel >= 0)
        {
            ++matched;
            EXPECT_TRUE(f.vowel == oo.vowel[0] || f.vowel == ee.vowel[0]) << f.vowel;
            EXPECT_TRUE(f.vowelJaw == oo.jaw[0] || f.vowelJaw == ee.jaw[0]) << f.vowelJaw;
        }
    done = true;
    writer.join();
    EXPECT_GT(matched, 500);
    EXPECT_GT(writes, 10);
}

TEST(VoiceVowels, MarginAndPositionEdgeCases)
{
    const auto ah = templatesFor({ 2 });
    // One vowel only: margin 1, confidence the level factor (1 at a steady level).
    {
        VoiceAnalyser a;
        a.setVowelTemplates(ah);
        const auto frames = analyse(a, vowelSignal(kVowels[2], 44100.0, 150.0, 0.5), 44100.0);
        EXPECT_EQ(frames.back().vowelMargin, 1.0f);
        EXPECT_FLOAT_EQ(frames.back().vowelConfidence, 1.0f);
        EXPECT_EQ(frames.back().vowelJaw, ah.jaw[0]);
    }
    // The same shape under two vowels: equal scores give the midpoint and no margin.
    {
        auto twin = ah;
        twin.count = 2;
        std::copy(std::begin(ah.shape[0]), std::end(ah.shape[0]), twin.shape[1]);
        twin.vowel[1] = 4;
        twin.jaw[1] = 0.0f;
        twin.tongue[1] = 1.0f;
        VoiceAnalyser a;
        a.setVowelTemplates(twin);
        const auto frames = analyse(a, vowelSignal(kVowels[2], 44100.0, 150.0, 0.5), 44100.0);
        const auto& f = frames.back();
        EXPECT_EQ(f.vowel, ah.vowel[0]);
        EXPECT_EQ(f.vowelMargin, 0.0f);
        EXPECT_EQ(f.vowelConfidence, 0.0f);
        EXPECT_NEAR(f.vowelJaw, ah.jaw[0] / 2.0f, 1e-6);
        EXPECT_NEAR(f.vowelTongue, (ah.tongue[0] + 1.0f) / 2.0f, 1e-6);
    }
}

TEST(VoiceVowels, ASteadyVowelPullsJawAndTongueToTheTemplate)
{
    // Templates whose positions lie far from the measured formants: with full confidence and a
    // held vowel the published positions settle 80 % of the way there.
    auto table = templatesFor({ 2 });
    table.jaw[0] = 0.0f;
    table.tongue[0] = 1.0f;
    VoiceAnalyser free, locked;
    locked.setVowelTemplates(table);
    const auto voice = vowelSignal(kVowels[2], 44100.0, 150.0, 2.0);
    const auto mf = formantMedians(analyse(free, voice, 44100.0));
    const auto ml = formantMedians(analyse(locked, voice, 44100.0));
    EXPECT_NEAR(ml.jaw, 0.2 * mf.jaw, 0.03);
    EXPECT_NEAR(ml.tongue, 0.8 + 0.2 * mf.tongue, 0.03);
    locked.templateLock = 0.0f;
    const auto m0 = formantMedians(analyse(locked, voice, 44100.0));
    EXPECT_NEAR(m0.jaw, mf.jaw, 0.01);
}

}  // namespace
}  // namespace tq
