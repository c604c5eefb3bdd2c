/*
 * Fills and reads the 33-point transfer curves. Both writers build the new curve in the table that
 * is not active and then switch the index, so a lookup moves from the old curve to the complete
 * new one. Stored values lie in 0..1.
 */
#include "voice/engine/RouteCurve.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
float clamp01(float v) noexcept
{
    // The finite test comes first because std::clamp would let a NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

void resampleCurvePoints(const float* points, int count, float* out, int outCount) noexcept
{
    if (points == nullptr || count < 2 || outCount < 2)
        return;
    for (int i = 0; i < outCount; ++i)
    {
        // Output index mapped to a position among the inputs: from 5 points to 33, i = 4 gives
        // 0.5, halfway between the first two.
        const double x = static_cast<double>(i) / (outCount - 1) * (count - 1);
        // The last output falls exactly on the last input; capping j keeps points[j + 1] in range
        // and reaches that value with a fraction of 1.
        const int j = std::min(static_cast<int>(x), count - 2);
        out[i] = clamp01(static_cast<float>(points[j] + (points[j + 1] - points[j]) * (x - j)));
    }
}

void resetRouteCurve(RouteCurve& curve) noexcept
{
    // The identity as a line through five breakpoints mapped onto themselves.
    constexpr float kBreaks[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    const int inactive = 1 - (curve.activeCurve.load(std::memory_order_relaxed) & 1);
    for (int i = 0; i < RouteCurve::kPoints; ++i)
    {
        const float x = static_cast<float>(i) / 32.0f;
        int s = 0;
        while (s < 3 && x > kBreaks[s + 1])
            ++s;
        const float width = std::max(kBreaks[s + 1] - kBreaks[s], 0.0001f);
        const float y = kBreaks[s] + (kBreaks[s + 1] - kBreaks[s]) * (x - kBreaks[s]) / width;
        curve.tables[static_cast<size_t>(inactive)][static_cast<size_t>(i)].store(clamp01(y), std::memory_order_relaxed);
    }
    // The release store pairs with the acquire load in lookupCurveTable33: a reader that sees the
    // new index also sees the relaxed table stores made before it.
    curve.activeCurve.store(inactive, std::memory_order_release);
}

void writeCurveTable33(RouteCurve& curve, const float* points, int count) noexcept
{
    if (points == nullptr || count < 2)
        return;
    float values[RouteCurve::kPoints];
    resampleCurvePoints(points, count, values, RouteCurve::kPoints);
    const int inactive = 1 - (curve.activeCurve.load(std::memory_order_relaxed) & 1);
    for (int i = 0; i < RouteCurve::kPoints; ++i)
        curve.tables[static_cast<size_t>(inactive)][static_cast<size_t>(i)].store(values[i], std::memory_order_relaxed);
    curve.activeCurve.store(inactive, std::memory_order_release);
}

float lookupCurveTable33(const RouteCurve& curve, float x) noexcept
{
    // The index is loaded once, so both interpolated values come from the same table.
    const auto& t = curve.tables[static_cast<size_t>(curve.activeCurve.load(std::memory_order_acquire) & 1)];
    const float u = (std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f) * 32.0f;
    // x = 0.7 gives u = 22.4 and blends entries 22 and 23 by 0.4. At x = 1 the cap selects entries
    // 31 and 32 with fraction 1.
    const int j = std::min(static_cast<int>(u), 31);
    const float a = t[static_cast<size_t>(j)].load(std::memory_order_relaxed);
    const float b = t[static_cast<size_t>(j + 1)].load(std::memory_order_relaxed);
    return a + (b - a) * (u - static_cast<float>(j));
}

}  // namespace tq
