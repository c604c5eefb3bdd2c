// The native pitch evidence: window and hop sizes, the FFT difference function against a
// direct sum, votes and re-estimate on steady tones and on weak fundamentals, the long window's
// level in every frame, confidence, silence and onsets.

#include "analysis/ExtractSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tq
{
namespace
{

using namespace testextract;

TEST (NativeYinAnalyser, WindowAndHopSizesFollowRateAndBand)
{
    struct Case
    {
        double rate, minHz, maxHz;
        int window, hop, shortWindow, smallestLag, largestLag;
    };
    const Case cases[] = {
        { 48000, 30, 4200, 8192, 256, 2048, 10, 1601 },
        { 44100, 30, 4200, 8192, 128, 2048, 9, 1471 },
        { 22050, 30, 4200, 4096, 64, 1024, 4, 736 },
        { 96000, 30, 4200, 16384, 512, 4096, 21, 3201 },
        { 44100, 200, 1000, 2048, 128, 2048, 43, 222 },   // no short window below the long one
        { 8000, 500, 3990, 2048, 64, 512, 2, 17 },        // smallest lag held at 2
        { 48000, 5, 4200, 16384, 256, 2048, 10, 8190 },   // largest lag held inside the window
    };
    for (const auto& c : cases)
    {
        const auto s = NativeYinAnalyser::sizesFor (c.rate, c.minHz, c.maxHz);
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (s.window, c.window);
        EXPECT_EQ (s.hop, c.hop);
        EXPECT_EQ (s.shortWindow, c.shortWindow);
        EXPECT_EQ (s.smallestLag, c.smallestLag);
        EXPECT_EQ (s.largestLag, c.largestLag);
        EXPECT_EQ (s.fftSize, 2 * c.window);
        EXPECT_DOUBLE_EQ (s.lowestHz, c.rate / c.largestLag);
    }
}

// d'(tau) by the direct sum of squared differences, normalised by its running mean.
std::vector<double> bruteNormalisedDifference (const std::vector<float>& x, int top)
{
    const int W = static_cast<int> (x.size());
    std::vector<double> dn (static_cast<size_t> (top) + 1, 1.0);
    double running = 0.0;
    for (int tau = 1; tau <= top; ++tau)
    {
        double d = 0.0;
        for (int j = 0; j + tau < W; ++j)
        {
            const double e = static_cast<double> (x[static_cast<size_t> (j)]) - x[static_cast<size_t> (j + tau)];
            d += e * e;
        }
        running += d;
        dn[static_cast<size_t> (tau)] = running > 1e-12 ? tau * d / running : 1.0;
    }
    return dn;
}

TEST (NativeYinAnalyser, DifferenceByFftMatchesTheDirectSumOnPeriodicSignals)
{
    constexpr double rate = 44100.0;
    constexpr int W = 2048;
    struct Case
    {
        const char* name;
        double hz;
        int harmonics;
    };
    const Case cases[] = { { "sine 220", 220.0, 1 }, { "five harmonics 330", 330.0, 5 }, { "sine 97.5", 97.5, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> x (W);
        for (int i = 0; i < W; ++i)
        {
            double v = 0.0;
            for (int h = 1; h <= c.harmonics; ++h)
                v += std::sin (kTwoPi * c.hz * h * i / rate + 0.3 * h) / h;
            x[static_cast<size_t> (i)] = static_cast<float> (0.3 * v);
        }
        const int a = 9, b = W / 2 - 2;
        const auto r = NativeYinAnalyser::analyseWindow (x.data(), W, 2 * W, a, b, 0.6f, rate, 30.0, 4200.0);
        ASSERT_TRUE (r.valid);
        ASSERT_FALSE (r.candidates.empty());
        const auto dn = bruteNormalisedDifference (x, b + 1);
        for (const auto& cand : r.candidates)
        {
            const int tau = static_cast<int> (std::lround (cand.lag));
            // the value belongs to the integer lag the parabola started from
            const double direct = std::min ({ dn[static_cast<size_t> (tau)], dn[static_cast<size_t> (std::max (tau - 1, 1))],
                                              dn[static_cast<size_t> (tau + 1)] });
            EXPECT_NEAR (cand.value, direct, 2e-3);
        }
        // the shortest candidate lies at the period
        float shortest = 1e9f;
        for (const auto& cand : r.candidates)
            shortest = std::min (shortest, cand.lag);
        EXPECT_NEAR (shortest, rate / c.hz, 0.1);
        EXPECT_LT (r.best, 0.05f);
    }
}

TEST (NativeYinAnalyser, SteadyToneChoosesTheShortWindowWithOneCandidate)
{
    test::TempFolder dir;
    const auto tone = testvoice::soxSignal (dir, 48000, { "synth", "1", "sine", "440", "vol", "0.5" });
    ASSERT_EQ (tone.size(), 48000u);
    const auto ev = NativeYinAnalyser::analyse (tone.data(), static_cast<std::int64_t> (tone.size()), 48000, {}, nullptr);
    EXPECT_EQ (ev.window, 8192);
    EXPECT_EQ (ev.shortWindow, 2048);
    EXPECT_EQ (ev.hop, 256);
    EXPECT_EQ (ev.analyserId, "native-yin/2");
    EXPECT_EQ (ev.firstWindowStart, -4096);
    EXPECT_EQ (ev.frames.size(), static_cast<size_t> ((48000 + 4096) / 256 + 1));
    int inside = 0;
    for (size_t k = 20; k + 36 < ev.frames.size(); ++k)  // long window inside the tone
    {
        const auto& f = ev.frames[k];
        ++inside;
        ASSERT_TRUE (f.usedShortWindow) << k;
        ASSERT_GE (f.candidateCount, 1);
        EXPECT_NEAR (f.candidateHz[0], 440.0f, 0.5f) << k;
        EXPECT_FLOAT_EQ (f.candidateWeight[0], 1.0f);
        EXPECT_GT (f.confidence, 0.8f);
        EXPECT_NEAR (f.level, -9.03f, 0.3f);  // RMS of a 0.5 sine
    }
    EXPECT_GT (inside, 100);
    // the first frames see the tone start
    float strongest = 0.0f;
    for (size_t k = 0; k < 20; ++k)
        strongest = std::max (strongest, ev.frames[k].onsetStrength);
    EXPECT_GT (strongest, 1.0f);
}

TEST (NativeYinAnalyser, SilenceGivesFramesWithoutCandidates)
{
    const std::vector<float> quiet (22050, 0.0f);
    const auto ev = NativeYinAnalyser::analyse (quiet.data(), 22050, 22050, {}, nullptr);
    EXPECT_EQ (ev.hop, 64);
    EXPECT_EQ (ev.shortWindow, 1024);
    EXPECT_EQ (ev.window, 4096);
    ASSERT_FALSE (ev.frames.empty());
    for (const auto& f : ev.frames)
    {
        ASSERT_EQ (f.candidateCount, 0);
        EXPECT_EQ (f.confidence, 0.0f);
        EXPECT_EQ (f.level, -120.0f);
        EXPECT_EQ (f.onsetStrength, 0.0f);
    }
}

TEST (NativeYinAnalyser, InvalidInputGivesEvidenceWithoutFrames)
{
    const std::vector<float> tone (4800, 0.1f);
    struct Case
    {
        const char* name;
        const float* samples;
        std::int64_t count;
        double rate, minHz, maxHz;
        std::int64_t limit;
    };
    const Case cases[] = {
        { "no samples", nullptr, 4800, 48000, 30, 4200, kExtractMaxSamples },
        { "empty", tone.data(), 0, 48000, 30, 4200, kExtractMaxSamples },
        { "rate 0", tone.data(), 4800, 0, 30, 4200, kExtractMaxSamples },
        { "rate infinite", tone.data(), 4800, INFINITY, 30, 4200, kExtractMaxSamples },
        { "min equals max", tone.data(), 4800, 48000, 440, 440, kExtractMaxSamples },
        { "min 0", tone.data(), 4800, 48000, 0, 440, kExtractMaxSamples },
        { "over the limit", tone.data(), 4800, 48000, 30, 4200, 4799 },
    };
    for (const auto& c : cases)
    {
        NativeYinSettings s;
        s.minHz = c.minHz;
        s.maxHz = c.maxHz;
        s.sampleLimit = c.limit;
        const auto ev = NativeYinAnalyser::analyse (c.samples, c.count, c.rate, s, nullptr);
        EXPECT_TRUE (ev.frames.empty()) << c.name;
        EXPECT_EQ (ev.hop, 0) << c.name;
        EXPECT_EQ (ev.analyserId, "native-yin/2") << c.name;
    }
    const std::atomic<bool> cancel { true };
    const auto ev = NativeYinAnalyser::analyse (tone.data(), 4800, 48000, {}, &cancel);
    EXPECT_TRUE (ev.frames.empty());
    EXPECT_TRUE (ev.analyserId.empty());
}

TEST (NativeYinAnalyser, NonFiniteSamplesReadAsSilence)
{
    auto tone = testextract::curveTone (44100, 0.5, [] (double) { return 69.0; });
    for (size_t i = 1000; i < 2000; ++i)
        tone[i] = i % 2 ? NAN : INFINITY;
    const auto ev = NativeYinAnalyser::analyse (tone.data(), static_cast<std::int64_t> (tone.size()), 44100, {}, nullptr);
    ASSERT_FALSE (ev.frames.empty());
    for (const auto& f : ev.frames)
    {
        ASSERT_TRUE (std::isfinite (f.level));
        ASSERT_TRUE (std::isfinite (f.confidence));
    }
}

// A tone of harmonic partials at the levels given (dB, the fundamental first).
std::vector<float> partialTone (double rate, double seconds, double midi, const std::vector<double>& partialDb)
{
    std::vector<float> out (static_cast<size_t> (std::lround (rate * seconds)));
    const double hz = 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        double v = 0.0;
        for (size_t h = 0; h < partialDb.size(); ++h)
            v += std::pow (10.0, partialDb[h] / 20.0) * std::sin (6.283185307179586 * hz * static_cast<double> (h + 1) * t);
        const double fade = std::min ({ 1.0, t / 0.005, (seconds - t) / 0.005 });
        out[i] = static_cast<float> (0.15 * fade * v);
    }
    return out;
}

// The first candidate's pitch over the frames in the middle of a signal.
std::vector<double> middlePitches (const std::vector<float>& x, double rate)
{
    const auto ev = NativeYinAnalyser::analyse (x.data(), static_cast<std::int64_t> (x.size()), rate, {}, nullptr);
    std::vector<double> out;
    const double length = static_cast<double> (x.size()) / rate;
    for (size_t k = 0; k < ev.frames.size(); ++k)
    {
        const double t = ev.pitchTime (static_cast<int> (k));
        if (t > 0.3 * length && t < 0.7 * length && ev.frames[k].candidateCount > 0)
            out.push_back (NoteBuilder::midiOf (ev.frames[k].candidateHz[0]));
    }
    return out;
}

// Low reed tones whose fundamental lies 20 to 30 dB under their strongest partial: the period of
// the strong upper partials alone (a twelfth or an octave up) is no reading of the tone.
// Every frame's level is its long window's, the squares of its samples added in order from the
// window's start: frames whose pitch the short window gives read it too, and so do the last
// frames of inputs whose frame counts are no multiple of the frames read together.
TEST (NativeYinAnalyser, EachFrameReadsItsLongWindowsLevel)
{
    constexpr double rate = 44100.0;
    std::mt19937 random (11);
    std::normal_distribution<float> noise (0.0f, 0.02f);
    // (a tone at 440 Hz, one at 55 Hz, then noise)
    for (const int length : { 3000, 44100 + 3 * 128, 88200 + 5 * 128 + 17 })
    {
        SCOPED_TRACE (length);
        std::vector<float> x (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            x[static_cast<size_t> (i)] = 3 * i < length       ? static_cast<float> (0.3 * std::sin (2.0 * M_PI * 440.0 * t))
                                       : 3 * i < 2 * length ? static_cast<float> (0.3 * std::sin (2.0 * M_PI * 55.0 * t))
                                                            : noise (random);
        }
        const auto ev = NativeYinAnalyser::analyse (x.data(), length, rate, {}, nullptr);
        ASSERT_FALSE (ev.frames.empty());
        int shortFrames = 0;
        for (size_t k = 0; k < ev.frames.size(); ++k)
        {
            double s = 0.0;
            for (int i = 0; i < ev.window; ++i)
            {
                const std::int64_t at = static_cast<std::int64_t> (k) * ev.hop + ev.firstWindowStart + i;
                const double v = at >= 0 && at < length ? x[static_cast<size_t> (at)] : 0.0;
                s += v * v;
            }
            const auto level = static_cast<float> (20.0 * std::log10 (std::max (std::sqrt (s / ev.window), 1e-6)));
            EXPECT_EQ (ev.frames[k].level, level) << "frame " << k;
            shortFrames += ev.frames[k].usedShortWindow ? 1 : 0;
        }
        if (length > 44100)
        {
            EXPECT_GT (shortFrames, 0);
            EXPECT_LT (shortFrames, static_cast<int> (ev.frames.size()));
        }
    }
}

// Each frame's periodicity and flatness are those its chosen window reads alone: the windows'
// energy sums made side by side and the flatness read for the chosen window only change no bit,
// at the start, inside and at the end of the input (windows past the last frame included).
TEST (NativeYinAnalyser, EachFrameReadsWhatItsChosenWindowReadsAlone)
{
    // (a tone at 330 Hz, silence, a low tone at 41 Hz read by the long window, a 2 kHz tone; at
    // two rates, whose windows and hops differ)
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const int length = static_cast<int> (0.75 * rate) + 8 * 128 + 37;
        std::vector<float> x (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const int part = 4 * i / length;
            const double hz = part == 0 ? 330.0 : part == 2 ? 41.0 : 2000.0;
            x[static_cast<size_t> (i)] = part == 1 ? 0.0f : static_cast<float> (0.3 * std::sin (2.0 * M_PI * hz * t) + 0.1 * std::sin (4.0 * M_PI * hz * t));
        }
        const auto ev = NativeYinAnalyser::analyse (x.data(), length, rate, {}, nullptr);
        const auto sz = NativeYinAnalyser::sizesFor (rate, 30.0, 4200.0);
        ASSERT_FALSE (ev.frames.empty());
        const int H = ev.window, S = ev.shortWindow;
        ASSERT_GT (S, 0);
        std::vector<float> padded (static_cast<size_t> (length + H / 2 + H), 0.0f);
        std::copy (x.begin(), x.end(), padded.begin() + H / 2);
        int longFrames = 0, shortFrames = 0;
        for (size_t k = 0; k < ev.frames.size(); ++k)
        {
            const auto& f = ev.frames[k];
            const float* start = padded.data() + k * static_cast<size_t> (ev.hop);
            const auto alone = f.usedShortWindow ? NativeYinAnalyser::analyseWindow (start + H / 2 - S / 2, S, sz.shortFftSize, sz.smallestLag,
                                                                                     sz.shortLargestLag, 0.6f, rate, 30.0, 4200.0)
                                                 : NativeYinAnalyser::analyseWindow (start, H, sz.fftSize, sz.smallestLag, sz.largestLag, 0.6f,
                                                                                     rate, 30.0, 4200.0);
            EXPECT_EQ (f.flatness, alone.flatness) << "frame " << k;
            EXPECT_EQ (f.periodicity, std::clamp (1.0f - alone.best, 0.0f, 1.0f)) << "frame " << k;
            (f.usedShortWindow ? shortFrames : longFrames) += 1;
        }
        EXPECT_GT (shortFrames, 0);
        EXPECT_GT (longFrames, 0);
    }
}

TEST (NativeYinAnalyser, WeakFundamentalsReadAtTheFundamental)
{
    struct Case
    {
        double midi;
        std::vector<double> partialDb;
    };
    const Case cases[] = {
        { 50.0, { -28.0, -13.0, 0.0, -7.0, -28.0, -27.0 } },  // the third partial strongest
        { 52.0, { -31.0, -14.0, 0.0, -11.0, -32.0, -28.0 } },
        { 48.0, { -18.0, -2.0, 0.0, -11.0, -14.0, -24.0 } },
        { 53.0, { -27.0, 0.0, -5.0, -32.0, -23.0, -18.0 } },  // the second strongest
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.midi);
        const auto pitches = middlePitches (partialTone (48000.0, 0.5, c.midi, c.partialDb), 48000.0);
        ASSERT_FALSE (pitches.empty());
        int wrong = 0;
        for (double p : pitches)
            wrong += std::abs (p - c.midi) > 0.5 ? 1 : 0;
        EXPECT_EQ (wrong, 0) << "of " << pitches.size() << " frames";
    }
}

} // namespace
} // namespace tq
