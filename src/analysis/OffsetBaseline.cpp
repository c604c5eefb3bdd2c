/*
 * Estimates the slow drift of a recording on a coarse grid and subtracts it in place. The samples
 * are averaged into grid means, the means are low-passed with a kernel that also reads
 * extrapolated points past both ends, and the smoothed line is interpolated back to each sample.
 * The whole line is finished before the first sample is changed, so the estimate never reads its
 * own output.
 */
#include "analysis/OffsetBaseline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kGridSeconds = 0.01, kCutoffHz = 4.0, kHalfKernelSeconds = 0.6, kEndFitSeconds = 0.25;

// A non-finite sample counts as 0 but keeps its weight, so one NaN can't spread through the means.
double finiteAt (const float* x, std::ptrdiff_t i) noexcept
{
    return std::isfinite (x[i]) ? static_cast<double> (x[i]) : 0.0;
}

// The parabola fitted (least squares) to `count` evenly spaced points, at point q (0 the first).
struct Parabola
{
    double a = 0.0, b = 0.0, c = 0.0;
    double at (double q) const noexcept { return a + q * (b + q * c); }
};

// Returns coefficients in q, though it solves in x = q - middle. For the values 1, 4, 9 the
// centred fit is 4 + 4x + x * x, and moving it by the middle of 1 gives 1 + 2q + q * q. With fewer
// than three points it falls back to their mean, a flat curve.
template <typename At>
Parabola fitParabola (std::ptrdiff_t count, At at) noexcept
{
    // centred on the points' middle, so the normal equations stay well conditioned
    const double middle = 0.5 * static_cast<double> (count - 1);
    double s[5] = {}, t[3] = {};
    for (std::ptrdiff_t q = 0; q < count; ++q)
    {
        const double x = static_cast<double> (q) - middle, y = at (q);
        double p = 1.0;
        for (int e = 0; e < 5; ++e)
        {
            s[e] += p;
            if (e < 3)
                t[e] += p * y;
            p *= x;
        }
    }
    // (s[1] and s[3] vanish about the middle)
    const double det = s[0] * s[4] - s[2] * s[2];
    Parabola centred;
    if (count < 3 || ! (std::abs (det) > 0.0) || ! (s[2] > 0.0))
    {
        centred.a = t[0] / static_cast<double> (count);
    }
    else
    {
        centred.c = (s[0] * t[2] - s[2] * t[0]) / det;
        centred.a = (t[0] - centred.c * s[2]) / s[0];
        centred.b = t[1] / s[2];
    }
    // moved to point 0
    Parabola p;
    p.a = centred.a - centred.b * middle + centred.c * middle * middle;
    p.b = centred.b - 2.0 * centred.c * middle;
    p.c = centred.c;
    return p;
}

} // namespace

void subtractOffsetBaseline (float* samples, std::size_t count, double sampleRate)
{
    const auto n = static_cast<std::ptrdiff_t> (count);
    if (samples == nullptr || n < 2 || ! (sampleRate > 0.0))
        return;
    // Whole samples, at least one: 441 at 44100 Hz.
    const auto h = std::max<std::ptrdiff_t> (1, std::llround (kGridSeconds * sampleRate));
    // Counts the grid points that lie on a sample: 1000 samples with h = 441 give 3, at 0, 441 and
    // 882.
    const std::ptrdiff_t m = (n - 1) / h + 1;

    // the means on the grid: point j at sample j * h
    std::vector<double> grid (static_cast<size_t> (m));
    for (std::ptrdiff_t j = 0; j < m; ++j)
    {
        const auto centre = j * h;
        double weights = 0.0, sum = 0.0;
        for (auto i = std::max<std::ptrdiff_t> (0, centre - 2 * h + 1); i < std::min (n, centre + 2 * h); ++i)
        {
            const double u = std::abs (static_cast<double> (i - centre) / static_cast<double> (h));
            const double w = u < 1.0 ? (4.0 - 6.0 * u * u + 3.0 * u * u * u) / 6.0 : (2.0 - u) * (2.0 - u) * (2.0 - u) / 6.0;
            weights += w;
            sum += w * finiteAt (samples, i);
        }
        // Dividing by the weights actually used keeps the mean right at the ends, where part of
        // the spline hangs outside. The sum can't be zero, as the centre itself is always a
        // sample.
        grid[static_cast<size_t> (j)] = sum / weights;
    }

    // The true grid rate, not a flat 100 Hz, since h was rounded: 22050 Hz gives h = 221 and about
    // 99.8 points a second.
    const double gridRate = sampleRate / static_cast<double> (h);
    const auto r = std::max<std::ptrdiff_t> (1, std::llround (kHalfKernelSeconds * gridRate));
    std::vector<double> kernel (static_cast<size_t> (2 * r + 1));
    double kernelSum = 0.0;
    for (std::ptrdiff_t i = -r; i <= r; ++i)
    {
        const double t = static_cast<double> (i) / gridRate, a = kPi * static_cast<double> (i + r) / static_cast<double> (r);
        // At i = 0 the quotient would be 0 / 0, so its limit stands in.
        const double sinc = i == 0 ? 2.0 * kCutoffHz : std::sin (2.0 * kPi * kCutoffHz * t) / (kPi * t);
        auto& k = kernel[static_cast<size_t> (i + r)];
        k = sinc * (0.42 - 0.5 * std::cos (a) + 0.08 * std::cos (2.0 * a));
        kernelSum += k;
    }
    // With a sum of 1 a constant offset passes the filter unchanged and is then removed in full.
    for (auto& k : kernel)
        k /= kernelSum;

    // past each end the parabola of the first or last 250 ms of means carried on, with what the
    // means hold about it mirrored (odd), so a line and a bend through the end carry on
    const auto fit = std::min<std::ptrdiff_t> (m, std::max<std::ptrdiff_t> (3, std::llround (kEndFitSeconds * gridRate)));
    const auto g = [&grid] (std::ptrdiff_t q) { return grid[static_cast<size_t> (q)]; };
    const auto front = fitParabola (fit, [&] (std::ptrdiff_t q) { return g (q); });
    // Counted inward from the last point, so positions past the end are negative here, as they are
    // for the front.
    const auto back = fitParabola (fit, [&] (std::ptrdiff_t q) { return g (m - 1 - q); });
    const auto extended = [&] (std::ptrdiff_t q)
    {
        if (q < 0)
        {
            // If the parabola gives 2 at q = -3 and 8 at q = 3, where the mean is 9, the mean's
            // excess of 1 is turned over and the point becomes 1. The clamp keeps the mirror on
            // the grid when the recording is shorter than the kernel's reach.
            const auto mirror = std::min (m - 1, -q);
            return front.at (static_cast<double> (q)) + front.at (static_cast<double> (mirror)) - g (mirror);
        }
        if (q >= m)
        {
            const auto past = q - (m - 1), mirror = std::min (m - 1, past);
            return back.at (static_cast<double> (-past)) + back.at (static_cast<double> (mirror)) - g (m - 1 - mirror);
        }
        return g (q);
    };
    std::vector<double> line (static_cast<size_t> (m));
    for (std::ptrdiff_t j = 0; j < m; ++j)
    {
        double sum = 0.0;
        for (std::ptrdiff_t i = -r; i <= r; ++i)
            sum += kernel[static_cast<size_t> (i + r)] * extended (j + i);
        line[static_cast<size_t> (j)] = sum;
    }

    // (a point past either end mirrored about the end, so the curve keeps its slope there)
    const auto at = [&line, m] (std::ptrdiff_t q)
    {
        const auto l = [&line] (std::ptrdiff_t k) { return line[static_cast<size_t> (k)]; };
        if (q < 0)
            return 2.0 * l (0) - l (std::min (m - 1, -q));
        if (q >= m)
            return 2.0 * l (m - 1) - l (std::max<std::ptrdiff_t> (0, 2 * (m - 1) - q));
        return l (q);
    };
    for (std::ptrdiff_t i = 0; i < n; ++i)
    {
        // Non-finite samples are left as they are.
        if (! std::isfinite (samples[i]))
            continue;
        const auto j = i / h;
        const double f = static_cast<double> (i - j * h) / static_cast<double> (h);
        const double p0 = at (j - 1), p1 = at (j), p2 = at (j + 1), p3 = at (j + 2);
        // Runs through the grid points themselves: f = 0 gives p1, and f near 1 approaches p2.
        const double v = p1 + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
        samples[i] = static_cast<float> (samples[i] - v);
    }
}

} // namespace tq
