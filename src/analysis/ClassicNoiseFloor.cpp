/*
 * Measures the steady noise under a recording and subtracts it, as power, from the extractor's
 * grid or from a list of block levels. The grid path finds the frames whose input is no louder
 * than that noise, takes each row's median power over them as the row's floor, then subtracts the
 * floors from every frame and rescales it. The block path subtracts one mean square, which for
 * first-difference levels is the noise's spectrum reweighted. Nothing is kept between calls, and
 * the request's own grid is only read.
 */
#include "analysis/ClassicNoiseFloor.h"

#include "analysis/NoiseFloor.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tq
{
namespace
{

constexpr int kFewestNoiseFrames = 8;
constexpr double kNoiseShare = 0.5;  // a row's noise: its median reading over the noise's frames

// A grid level ((dB + 90) / 90, before the frame's scaling) as a power, and back.
double powerOf (double level) noexcept { return level > 0.0 ? std::pow (10.0, (90.0 * level - 90.0) / 10.0) : 0.0; }
// A row at or under its floor leaves zero or negative power, which maps to 0 here and so never
// reaches the logarithm; powers under -90 dB clamp to 0 too.
double levelOf (double power) noexcept { return power > 0.0 ? std::max ((10.0 * std::log10 (power) + 90.0) / 90.0, 0.0) : 0.0; }

} // namespace

NoiseFloor inputNoiseFloor (const ClassicExtractRequest& q)
{
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0))
        return {};
    const int window = powerOfTwoBlock (0.093, q.inputRate);
    auto noise = measureNoiseFloor (q.input, q.inputCount, window, window / 8, 2 * window, q.inputRate);
    if (! noise.present() || noise.betweenPartials || ! (noise.meanSquare > 0.0))
        return {};
    return noise;
}

void takeNoiseOffLevels (std::vector<double>& db, double noiseMeanSquare, int block)
{
    if (! (noiseMeanSquare > 0.0) || block < 1)
        return;
    // With a block of 128 samples this is 3 * sqrt (2 / 128) = 0.375 of the noise's mean square,
    // about 4.3 dB under it. It also keeps the logarithm below off zero and negative values.
    const double least = 3.0 * std::sqrt (2.0 / block) * noiseMeanSquare;
    for (auto& d : db)
    {
        const double ms = d > -120.0 ? std::pow (10.0, d / 10.0) : 0.0;
        d = 10.0 * std::log10 (std::max (ms - noiseMeanSquare, least));
    }
}

double brightMeanSquareOf (const NoiseFloor& noise)
{
    constexpr double pi = 3.14159265358979323846;
    if (! noise.present() || noise.fftSize <= 0)
        return 0.0;
    double all = 0.0, weighted = 0.0;
    for (size_t k = 1; k < noise.power.size(); ++k)
    {
        // A first difference scales power at bin k by 4 sin^2 (pi k / fftSize), so for flat noise
        // the result is about twice its mean square.
        const double s = std::sin (pi * static_cast<double> (k) / noise.fftSize);
        all += noise.power[k];
        weighted += noise.power[k] * 4.0 * s * s;
    }
    return all > 0.0 ? noise.meanSquare * weighted / all : 0.0;
}

ClassicNoiseGrid gridOverTheNoise (const ClassicExtractRequest& q)
{
    ClassicNoiseGrid none;
    if (q.grid == nullptr || q.frameLevels == nullptr || q.frames <= 0 || q.bins <= 0 || q.input == nullptr || q.inputCount <= 0
        || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0) || ! (q.endBeat > q.startBeat))
        return none;
    const auto noise = inputNoiseFloor (q);
    if (! noise.present())
        return none;
    const int window = noise.window;

    // each frame's mean square over at least the window around its centre
    const double frameBeats = (q.endBeat - q.startBeat) / q.frames, secondsPerBeat = 60.0 / q.tempo;
    const auto span = static_cast<std::int64_t> (std::max (static_cast<double> (window), 2.0 * frameBeats * secondsPerBeat * q.inputRate));
    // A span of 4096 samples allows 6.6 % over the noise's mean square, about 0.3 dB; a longer
    // span narrows that.
    const double within = noise.meanSquare * (1.0 + 3.0 * std::sqrt (2.0 / static_cast<double> (span)));
    std::vector<int> noiseFrames;
    for (int t = 0; t < q.frames; ++t)
    {
        const double centre = (q.startBeat + (t + 0.5) * frameBeats - q.inputStartBeat) * secondsPerBeat * q.inputRate;
        // A span that runs past either end of the input is skipped, which also keeps the sum's
        // indices in range.
        const auto a = static_cast<std::int64_t> (std::llround (centre)) - span / 2, b = a + span;
        if (a < 0 || b > q.inputCount)
            continue;
        double sum = 0.0;
        for (auto i = a; i < b; ++i)
            sum += static_cast<double> (q.input[i]) * q.input[i];
        if (sum / static_cast<double> (span) <= within)
            noiseFrames.push_back (t);
    }
    if (static_cast<int> (noiseFrames.size()) < kFewestNoiseFrames)
        return none;

    const auto bins = static_cast<size_t> (q.bins);
    const auto at = [&] (int t, size_t r) { return static_cast<size_t> (t) * bins + r; };
    // Each frame is stored scaled to its own top, so its level must be multiplied back in before
    // powers can be compared across frames.
    const auto powerAt = [&] (int t, size_t r) {
        return powerOf (static_cast<double> (q.grid[at (t, r)]) * static_cast<double> (q.frameLevels[t]));
    };
    std::vector<double> floor (bins), row (noiseFrames.size());
    // With 8 frames the rank is 3, the lower of the two middle readings.
    const auto rank = static_cast<std::ptrdiff_t> (kNoiseShare * static_cast<double> (noiseFrames.size() - 1));
    for (size_t r = 0; r < bins; ++r)
    {
        for (size_t k = 0; k < noiseFrames.size(); ++k)
            row[k] = powerAt (noiseFrames[k], r);
        std::nth_element (row.begin(), row.begin() + rank, row.end());
        floor[r] = row[static_cast<size_t> (rank)];
    }

    ClassicNoiseGrid out;
    out.grid.resize (static_cast<size_t> (q.frames) * bins);
    out.frameLevels.resize (static_cast<size_t> (q.frames));
    for (int t = 0; t < q.frames; ++t)
    {
        float top = 0.0f;
        for (size_t r = 0; r < bins; ++r)
        {
            const auto level = static_cast<float> (levelOf (powerAt (t, r) - floor[r]));
            out.grid[at (t, r)] = level;
            top = std::max (top, level);
        }
        out.frameLevels[static_cast<size_t> (t)] = top;
        // A frame left with nothing over the noise stays all zero, with level 0, and is not
        // divided.
        if (top > 0.0f)
            for (size_t r = 0; r < bins; ++r)
                out.grid[at (t, r)] /= top;
    }
    return out;
}

} // namespace tq
