/*
 * Computes the filter's coefficients and runs the filter over whole blocks. prepare must come
 * first, as it sizes the comb lines for the sample rate. A changed cutoff only marks the
 * coefficients stale, and they are recomputed when audio is next processed, while setDrive
 * refreshes its constants at once. processBlock sends undriven state-variable types through a loop
 * compiled for each type and everything else through processSample; both work on the same stage
 * memories, so the path can change between blocks.
 */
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
    // The labels follow the order of the Type enum, so a new type needs its label at the same
    // index.
    return t >= 0 && t < numTypes ? labels[t] : "";
}

void MultimodeFilter::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    dirty = true;
    // At 44100 Hz this gives 2205 + 8 = 2213 samples. processSample caps the delay at length - 4 =
    // 2209, so the longest delay, 2205, still fits.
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
    // driveNorm starts at 0 and processSample divides by it, so the first call computes it even
    // when the drive is unchanged. Afterwards it is at least tanh(1), about 0.76.
    if (d != drive || driveNorm == 0.0)
    {
        drive = d;
        driveK = 4.0 * d + 1.0;
        driveNorm = std::tanh(driveK);
    }
    return driveNorm;
}

namespace
{

// The state-variable types over a block with their memories held in locals.
template <int Type>
void runStateVariableBlock(float* x, int n, double a1, double a2, double a3, double b1, double b2, double b3,
                           double k, double* s1, double* s2) noexcept
{
    // The single-stage types leave q as it was, so the second stage's memory passes through
    // unchanged.
    double m[2] = { s1[0], s1[1] };
    double q[2] = { s2[0], s2[1] };
    for (int i = 0; i < n; ++i)
    {
        const double in = x[i];
        double y;
        if constexpr (Type == MultimodeFilter::lowPass24)
        {
            const auto st1 = detail::runFilterStage(in, b1, b2, b3, m);
            y = detail::runFilterStage(st1.low, a1, a2, a3, q).low;
        }
        else if constexpr (Type == MultimodeFilter::highPass24)
        {
            const auto st1 = detail::runFilterStage(in, b1, b2, b3, m);
            // The factor 2.0 is the damping built into b1 to b3; the second stage uses k, which
            // belongs to a1 to a3. Each high-pass output must use the damping of its own
            // coefficients.
            const double h1 = in - 2.0 * st1.band - st1.low;
            const auto st2 = detail::runFilterStage(h1, a1, a2, a3, q);
            y = h1 - k * st2.band - st2.low;
        }
        else if constexpr (Type == MultimodeFilter::bandPass24)
        {
            const auto st1 = detail::runFilterStage(in, a1, a2, a3, m);
            y = detail::runFilterStage(st1.band * k, a1, a2, a3, q).band * k;
        }
        else
        {
            const auto st = detail::runFilterStage(in, a1, a2, a3, m);
            if constexpr (Type == MultimodeFilter::lowPass12)
                y = st.low;
            else if constexpr (Type == MultimodeFilter::highPass12)
                y = in - k * st.band - st.low;
            else if constexpr (Type == MultimodeFilter::bandPass12)
                y = st.band * k;
            else if constexpr (Type == MultimodeFilter::notch)
                y = in - k * st.band;
            else
                y = in + 2.98 * k * st.band;
        }
        x[i] = static_cast<float>(y);
    }
    s1[0] = m[0];
    s1[1] = m[1];
    s2[0] = q[0];
    s2[1] = q[1];
}

}  // namespace

void MultimodeFilter::processBlock(float* left, float* right, int n) noexcept
{
    if (! enabled)
        return;
    if (dirty)
        updateCoefficients();
    // The range test relies on lowPass12 to peak being consecutive in the enum. An unknown type
    // falls through to processSample, which passes the signal on after the drive stage.
    if (drive <= 0.0 && type >= lowPass12 && type <= peak)
    {
        float* channels[2] = { left, right };
        for (int ch = 0; ch < 2; ++ch)
        {
            auto run = [&](auto fn) { fn(channels[ch], n, a1, a2, a3, b1, b2, b3, k, stage1[ch], stage2[ch]); };
            switch (type)
            {
                case lowPass12: run(runStateVariableBlock<lowPass12>); break;
                case lowPass24: run(runStateVariableBlock<lowPass24>); break;
                case highPass12: run(runStateVariableBlock<highPass12>); break;
                case bandPass12: run(runStateVariableBlock<bandPass12>); break;
                case notch: run(runStateVariableBlock<notch>); break;
                case highPass24: run(runStateVariableBlock<highPass24>); break;
                case bandPass24: run(runStateVariableBlock<bandPass24>); break;
                default: run(runStateVariableBlock<peak>); break;
            }
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        left[i] = processSample(left[i], 0);
        right[i] = processSample(right[i], 1);
    }
}

void MultimodeFilter::updateCoefficients() noexcept
{
    // Resonance has no setter, so a new value takes effect only once dirty is set.
    const double res = std::clamp(resonance, 0.0, 1.0);
    // In samples: 441 Hz at 44100 Hz gives 100.
    combDelay = sampleRate / cutoff;
    // Runs from 0.25 to 0.96, staying below 1 so that the comb's echoes die away.
    combFeedback = res * 0.71 + 0.25;
    // The cap keeps the tangent's argument below pi / 2. At 32000 Hz a 20000 Hz cutoff is treated
    // as 15680 Hz.
    g = std::tan(std::min(0.49 * sampleRate, cutoff) * pi / sampleRate);
    // Damping falls from 2 at no resonance to about 0.03 at full. At 2 the a and b coefficients
    // are equal.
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
