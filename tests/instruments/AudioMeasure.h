#pragma once

// Small measurements on rendered audio: fundamental frequency, RMS contour and jumps.

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq::test
{

// Fundamental in Hz from the normalised autocorrelation: the smallest lag whose correlation
// comes within 0.9 of the best, refined by a parabola. 0 when nothing periodic is found.
inline double estimateHz(const float* x, int n, double rate, double lowHz = 30.0, double highHz = 4000.0)
{
    const int minLag = std::max(2, static_cast<int>(rate / highHz));
    const int maxLag = std::min(static_cast<int>(rate / lowHz), n / 2);
    if (minLag >= maxLag)
        return 0;
    std::vector<double> c(static_cast<std::size_t>(maxLag + 2), 0.0);
    double best = 0;
    for (int lag = minLag; lag <= maxLag + 1 && lag < n; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (int k = 0; k + lag < n; ++k)
        {
            xy += static_cast<double>(x[k]) * x[k + lag];
            xx += static_cast<double>(x[k]) * x[k];
            yy += static_cast<double>(x[k + lag]) * x[k + lag];
        }
        c[static_cast<std::size_t>(lag)] = (xx > 0 && yy > 0) ? xy / std::sqrt(xx * yy) : 0.0;
        if (lag <= maxLag)
            best = std::max(best, c[static_cast<std::size_t>(lag)]);
    }
    if (best < 0.5)
        return 0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        // Only local peaks count: the falling edge after lag 0 of a low tone is no period.
        const double here = c[static_cast<std::size_t>(lag)];
        if (here < 0.9 * best || lag == minLag || c[static_cast<std::size_t>(lag - 1)] > here
            || c[static_cast<std::size_t>(lag + 1)] > here)
            continue;
        const double a = c[static_cast<std::size_t>(lag - 1)], b = c[static_cast<std::size_t>(lag)],
                     d = c[static_cast<std::size_t>(lag + 1)];
        const double denom = a - 2 * b + d;
        const double shift = denom != 0 ? 0.5 * (a - d) / denom : 0.0;
        return rate / (lag + std::clamp(shift, -0.5, 0.5));
    }
    return 0;
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// RMS per window of w samples.
inline std::vector<double> rmsContour(const std::vector<float>& x, int w)
{
    std::vector<double> out;
    for (std::size_t i = 0; i + static_cast<std::size_t>(w) <= x.size(); i += static_cast<std::size_t>(w))
    {
        double s = 0;
        for (int k = 0; k < w; ++k)
            s += static_cast<double>(x[i + static_cast<std::size_t>(k)]) * x[i + static_cast<std::size_t>(k)];
        out.push_back(std::sqrt(s / w));
    }
    return out;
}

inline double maxJump(const float* x, int n)
{
    double m = 0;
    for (int i = 1; i < n; ++i)
        m = std::max(m, static_cast<double>(std::abs(x[i] - x[i - 1])));
    return m;
}

inline double toDb(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

}  // namespace tq::test
