/*
 * Changes the length of a sample buffer by laying windowed input frames at a fixed output spacing,
 * each read from about its output position divided by the ratio. Before a frame is added, dot()
 * scores nearby read positions against the samples that would follow the previous frame, first in
 * steps of 8 and then one by one around the winner. The window weights are summed beside the
 * audio, and a last division by that sum evens out the level.
 */
#include "analysis/TimeStretch.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

constexpr int kFrame = 2048, kOutHop = 512, kCompare = 256, kSearch = 640;

double dot (const float* a, const float* b) noexcept
{
    // Four running sums keep the additions independent.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    // kCompare must stay a multiple of 4, or the last pass would read beyond the compared stretch.
    for (int i = 0; i < kCompare; i += 4)
    {
        s0 += static_cast<double> (a[i]) * b[i];
        s1 += static_cast<double> (a[i + 1]) * b[i + 1];
        s2 += static_cast<double> (a[i + 2]) * b[i + 2];
        s3 += static_cast<double> (a[i + 3]) * b[i + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

} // namespace

std::vector<float> timeStretchWsola (const std::vector<float>& input, double ratio, const std::atomic<bool>* cancel)
{
    const int n = static_cast<int> (input.size());
    const long long outLength = std::llround (n * ratio);
    if (n <= 8191 || ratio <= 0.05 || ratio > 20.0 || outLength < kFrame)
        return input;

    std::vector<double> window (kFrame);
    for (int i = 0; i < kFrame; ++i)
        window[static_cast<size_t> (i)] = 0.5 * (1.0 - std::cos (2.0 * 3.141592653589793 * i / (kFrame - 1)));

    // The spare frame at the end lets a frame that starts just before outLength be added whole;
    // the resize below cuts it off.
    std::vector<float> out (static_cast<size_t> (outLength + kFrame), 0.0f);
    std::vector<float> sum (out.size(), 0.0f);
    const float* in = input.data();
    const int maxStart = std::max (0, n - kFrame);

    int previous = 0;
    for (long long c = 0;; ++c)
    {
        const long long d = c * kOutHop;
        if (d >= outLength)
            break;
        if (c % 64 == 0 && cancel != nullptr && cancel->load())
            return {};

        int f = std::clamp (static_cast<int> (static_cast<double> (d) / ratio), 0, maxStart);
        // The stretch at natural starts 512 samples after previous and is 256 long, hence the 768.
        if (c > 0 && previous + 768 < n)
        {
            const float* natural = in + previous + kOutHop;
            const auto usable = [&] (int o) { return f + o >= 0 && f + o + kFrame <= n; };
            int best = 0;
            double bestValue = 0.0;
            bool found = false;
            for (int o = -kSearch; o <= kSearch; o += 8)
            {
                if (! usable (o))
                    continue;
                const double v = dot (in + f + o, natural);
                if (! found || v > bestValue)
                {
                    best = o;
                    bestValue = v;
                    found = true;
                }
            }
            if (found)
            {
                const int coarse = best;
                for (int o = coarse - 7; o <= coarse + 7; ++o)
                {
                    if (o == coarse || ! usable (o))
                        continue;
                    const double v = dot (in + f + o, natural);
                    if (v > bestValue)
                    {
                        best = o;
                        bestValue = v;
                    }
                }
                // The search is relative to the unshifted f, so the shift is applied once here,
                // and the next frame continues from the shifted place.
                f = std::clamp (f + best, 0, maxStart);
            }
        }

        float* o = out.data() + d;
        float* s = sum.data() + d;
        const int count = std::min (kFrame, n - f);
        for (int j = 0; j < count; ++j)
        {
            o[j] += static_cast<float> (in[f + j] * window[static_cast<size_t> (j)]);
            s[j] += static_cast<float> (window[static_cast<size_t> (j)]);
        }
        previous = f;
    }

    out.resize (static_cast<size_t> (outLength));
    // The Hann window is 0 at its first sample, so the sum at output sample 0 is 0 too; such
    // places become silence instead of a division by almost nothing.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = sum[i] > 0.001f ? out[i] / sum[i] : 0.0f;
    return out;
}

} // namespace tq
