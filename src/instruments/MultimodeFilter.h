#pragma once

// Per-voice stereo filter with an input drive stage: two- and four-pole low-, high- and
// band-pass, notch, peak and two feedback combs. One sample of one channel per call;
// channel 0 is left, 1 right. The owner smooths the cutoff; the filter does not.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tq
{

class MultimodeFilter
{
public:
    enum Type : std::int32_t
    {
        lowPass12 = 0,
        lowPass24 = 1,
        highPass12 = 2,
        bandPass12 = 3,
        notch = 4,
        highPass24 = 5,
        bandPass24 = 6,
        peak = 7,
        combPlus = 8,
        combMinus = 9,
    };

    static constexpr int numTypes = 10;

    // Label shown for a filter type; empty for values outside 0..9.
    static const char* typeLabel(int type) noexcept;

    MultimodeFilter() = default;

    // Stores the rate, sizes the comb lines for a 20 Hz delay and resets every memory.
    void prepare(double newSampleRate);

    // Zeroes both stages, both comb lines and the write positions.
    void reset() noexcept;

    // Clamps to 20..20000 Hz; marks the coefficients stale only when the value changed.
    void setCutoff(double hz) noexcept;

    // Clamps to 0..1 and refreshes the shaper constants when needed; returns tanh(driveK).
    double setDrive(double amount) noexcept;

    inline float processSample(float x, int channel) noexcept;

    // processSample over a block of both channels, in place.
    void processBlock(float* left, float* right, int n) noexcept;

    double getCutoff() const noexcept { return cutoff; }
    double getDrive() const noexcept { return drive; }
    bool isDirty() const noexcept { return dirty; }
    int getCombLineLength() const noexcept { return static_cast<int>(combLine[0].size()); }

    double combDelay = 2.0;
    double combFeedback = 0.25;
    double sampleRate = 44100.0;
    std::int32_t type = lowPass12;
    double cutoff = 20000.0;
    double resonance = 0.0;
    double drive = 0.0;
    double driveK = 1.0;
    double driveNorm = 0.0;
    bool enabled = false;
    bool dirty = true;
    double g = 0.0;
    double k = 2.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double b1 = 0.0, b2 = 0.0, b3 = 0.0;

private:
    void updateCoefficients() noexcept;

    double stage1[2][2] = {};
    double stage2[2][2] = {};
    std::vector<float> combLine[2];
    std::int32_t combWrite[2] = {};
};


namespace detail
{
struct FilterStageOut
{
    double band, low;
};

// One trapezoidal state-variable stage; m holds the two integrator memories.
inline FilterStageOut runFilterStage(double s, double c1, double c2, double c3, double* m) noexcept
{
    const double band = c1 * m[0] + c2 * (s - m[1]);
    const double low = m[1] + c2 * m[0] + c3 * (s - m[1]);
    m[0] = 2.0 * band - m[0];
    m[1] = 2.0 * low - m[1];
    return { band, low };
}
}  // namespace detail

inline float MultimodeFilter::processSample(float input, int channel) noexcept
{
    if (! enabled)
        return input;

    const int ch = channel == 0 ? 0 : 1;
    if (dirty)
        updateCoefficients();

    double x = input;
    if (drive > 0.0)
        x = std::tanh(x * driveK) / driveNorm * drive + (1.0 - drive) * x;

    if (type == combPlus || type == combMinus)
    {
        auto& line = combLine[ch];
        const int length = static_cast<int>(line.size());
        if (length <= 7)
            return static_cast<float>(x);
        const double delay = std::max(std::min(combDelay, static_cast<double>(length - 4)), 2.0);
        double r = combWrite[ch] - delay;
        if (r < 0.0)
            r += length;
        const int i = static_cast<int>(r);
        const int next = i + 1 >= length ? 0 : i + 1;
        const double frac = r - i;
        const double read = line[static_cast<std::size_t>(i)]
                            + (line[static_cast<std::size_t>(next)] - line[static_cast<std::size_t>(i)]) * frac;
        const double f = type == combPlus ? combFeedback : -combFeedback;
        const double y = x + f * read;
        line[static_cast<std::size_t>(combWrite[ch])] = static_cast<float>(y);
        if (++combWrite[ch] >= length)
            combWrite[ch] = 0;
        return static_cast<float>((1.0 - combFeedback) * y);
    }

    double* m1 = stage1[ch];
    double* m2 = stage2[ch];
    switch (type)
    {
        case lowPass12:
            return static_cast<float>(detail::runFilterStage(x, a1, a2, a3, m1).low);
        case lowPass24:
        {
            const auto s1 = detail::runFilterStage(x, b1, b2, b3, m1);
            return static_cast<float>(detail::runFilterStage(s1.low, a1, a2, a3, m2).low);
        }
        case highPass12:
        {
            const auto s = detail::runFilterStage(x, a1, a2, a3, m1);
            return static_cast<float>(x - k * s.band - s.low);
        }
        case bandPass12:
            return static_cast<float>(detail::runFilterStage(x, a1, a2, a3, m1).band * k);
        case notch:
            return static_cast<float>(x - k * detail::runFilterStage(x, a1, a2, a3, m1).band);
        case highPass24:
        {
            const auto s1 = detail::runFilterStage(x, b1, b2, b3, m1);
            const double h1 = x - 2.0 * s1.band - s1.low;
            const auto s2 = detail::runFilterStage(h1, a1, a2, a3, m2);
            return static_cast<float>(h1 - k * s2.band - s2.low);
        }
        case bandPass24:
        {
            const auto s1 = detail::runFilterStage(x, a1, a2, a3, m1);
            return static_cast<float>(detail::runFilterStage(s1.band * k, a1, a2, a3, m2).band * k);
        }
        case peak:
            return static_cast<float>(x + 2.98 * k * detail::runFilterStage(x, a1, a2, a3, m1).band);
        default:
            return static_cast<float>(x);
    }
}

}  // namespace tq
