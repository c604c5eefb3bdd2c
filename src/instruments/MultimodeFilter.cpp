#include "instruments/MultimodeFilter.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double pi = 3.14159265358979323846;

struct StageOut
{
    double band, low;
};

// One trapezoidal state-variable stage; m holds the two integrator memories.
inline StageOut runStage(double s, double c1, double c2, double c3, double* m) noexcept
{
    const double band = c1 * m[0] + c2 * (s - m[1]);
    const double low = m[1] + c2 * m[0] + c3 * (s - m[1]);
    m[0] = 2.0 * band - m[0];
    m[1] = 2.0 * low - m[1];
    return { band, low };
}

}  // namespace

const char* MultimodeFilter::typeLabel(int t) noexcept
{
    static const char* const labels[numTypes] = { "LP 12", "LP 24", "HP 12", "BP 12", "Notch",
                                                  "HP 24", "BP 24", "Peak",  "Comb +", "Comb -" };
    return t >= 0 && t < numTypes ? labels[t] : "";
}

void MultimodeFilter::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    dirty = true;
    const auto length = static_cast<std::size_t>(static_cast<std::int64_t>(newSampleRate / 20.0) + 8);
    for (auto& line : combLine)
        line.assign(length, 0.0f);
    reset();
}

void MultimodeFilter::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        stage1[ch][0] = stage1[ch][1] = 0.0;
        stage2[ch][0] = stage2[ch][1] = 0.0;
        std::fill(combLine[ch].begin(), combLine[ch].end(), 0.0f);
        combWrite[ch] = 0;
    }
}

void MultimodeFilter::setCutoff(double hz) noexcept
{
    const double c = std::clamp(hz, 20.0, 20000.0);
    if (c != cutoff)
    {
        cutoff = c;
        dirty = true;
    }
}

double MultimodeFilter::setDrive(double amount) noexcept
{
    const double d = std::clamp(amount, 0.0, 1.0);
    if (d != drive || driveNorm == 0.0)
    {
        drive = d;
        driveK = 4.0 * d + 1.0;
        driveNorm = std::tanh(driveK);
    }
    return driveNorm;
}

void MultimodeFilter::updateCoefficients() noexcept
{
    const double res = std::clamp(resonance, 0.0, 1.0);
    combDelay = sampleRate / cutoff;
    combFeedback = res * 0.71 + 0.25;
    g = std::tan(std::min(0.49 * sampleRate, cutoff) * pi / sampleRate);
    k = 1.0 / (0.5 * std::pow(10.0, 1.8 * res));
    a1 = 1.0 / ((g + k) * g + 1.0);
    a2 = g * a1;
    a3 = g * a2;
    b1 = 1.0 / ((g + 2.0) * g + 1.0);
    b2 = g * b1;
    b3 = g * b2;
    dirty = false;
}

float MultimodeFilter::processSample(float input, int channel) noexcept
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
            return static_cast<float>(runStage(x, a1, a2, a3, m1).low);
        case lowPass24:
        {
            const auto s1 = runStage(x, b1, b2, b3, m1);
            return static_cast<float>(runStage(s1.low, a1, a2, a3, m2).low);
        }
        case highPass12:
        {
            const auto s = runStage(x, a1, a2, a3, m1);
            return static_cast<float>(x - k * s.band - s.low);
        }
        case bandPass12:
            return static_cast<float>(runStage(x, a1, a2, a3, m1).band * k);
        case notch:
            return static_cast<float>(x - k * runStage(x, a1, a2, a3, m1).band);
        case highPass24:
        {
            const auto s1 = runStage(x, b1, b2, b3, m1);
            const double h1 = x - 2.0 * s1.band - s1.low;
            const auto s2 = runStage(h1, a1, a2, a3, m2);
            return static_cast<float>(h1 - k * s2.band - s2.low);
        }
        case bandPass24:
        {
            const auto s1 = runStage(x, a1, a2, a3, m1);
            return static_cast<float>(runStage(s1.band * k, a1, a2, a3, m2).band * k);
        }
        case peak:
            return static_cast<float>(x + 2.98 * k * runStage(x, a1, a2, a3, m1).band);
        default:
            return static_cast<float>(x);
    }
}

}  // namespace tq
