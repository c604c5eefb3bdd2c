#include "instruments/MultimodeFilter.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double pi = 3.14159265358979323846;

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

void MultimodeFilter::processBlock(float* left, float* right, int n) noexcept
{
    if (! enabled)
        return;
    for (int i = 0; i < n; ++i)
    {
        left[i] = processSample(left[i], 0);
        right[i] = processSample(right[i], 1);
    }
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

}  // namespace tq
