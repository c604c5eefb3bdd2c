/*
 * Works out a pad's transfer curve segment by segment: evaluation finds the segment under the
 * input, bends the position inside it and scales that between the two end heights. The inverse and
 * the sampling both go through this evaluation, so they follow the same shape. The segment search
 * relies on points sorted by x, which is what the repair restores for a list read from outside.
 */
#include "voice/panel/PadCurve.h"

#include <algorithm>
#include <cmath>

namespace tq
{

float padBendShape (float t, float bend) noexcept
{
    if (std::abs (bend) < 0.001f)
        return t;
    const float e = 3.0f * std::abs (bend) + 1.0f;
    return bend > 0.0f ? std::pow (t, e) : 1.0f - std::pow (1.0f - t, e);
}

float evaluatePadCurve (const PadPointList& points, float x) noexcept
{
    const auto n = points.size();
    if (n < 2)
        return x;
    const float u = std::clamp (x, 0.0f, 1.0f);
    // The last segment is the fallback. An input left of the first point lands in segment 0, where
    // t clamps to 0 and gives that point's y.
    size_t i = n - 2;
    for (size_t k = 0; k + 1 < n; ++k)
    {
        if (u <= points[k + 1].x)
        {
            i = k;
            break;
        }
    }
    const auto& a = points[i];
    const auto& b = points[i + 1];
    // The floor of 0.0001 avoids a division by zero when two points share an x.
    const float t = std::clamp ((u - a.x) / std::max (b.x - a.x, 0.0001f), 0.0f, 1.0f);
    return a.y + padBendShape (t, a.bend) * (b.y - a.y);
}

float inversePadCurve (const PadPointList& points, float v) noexcept
{
    float a = evaluatePadCurve (points, 0.0f);
    if (v <= a)
        return 0.0f;
    for (int i = 1; i <= 128; ++i)
    {
        const float b = evaluatePadCurve (points, static_cast<float> (i) / 128.0f);
        if (v <= b)
        {
            // On the straight diagonal, v = 0.3 is first reached at step 39: f is 0.4, giving 38.4
            // / 128 = 0.3.
            const float f = b - a > 0.000001f ? (v - a) / (b - a) : 0.0f;
            return (static_cast<float> (i - 1) + f) / 128.0f;
        }
        a = b;
    }
    return 1.0f;
}

void samplePadCurve (const PadPointList& points, float (&samples)[kPadCurveSamples]) noexcept
{
    for (int k = 0; k < kPadCurveSamples; ++k)
    {
        const float x = static_cast<float> (k) / static_cast<float> (kPadCurveSamples - 1);
        samples[k] = points.size() < 2 ? x : evaluatePadCurve (points, x);
    }
}

PadPointList diagonalPadPoints()
{
    PadPointList points;
    for (const float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        points.push_back ({ v, v, 0.0f });
    return points;
}

void restorePadPointInvariants (PadPointList& points)
{
    if (points.empty())
        return;
    const auto tame = [] (float v, float lo, float hi) { return std::isfinite (v) ? std::clamp (v, lo, hi) : 0.0f; };
    for (auto& p : points)
    {
        p.x = tame (p.x, 0.0f, 1.0f);
        p.y = tame (p.y, 0.0f, 1.0f);
        p.bend = tame (p.bend, -1.0f, 1.0f);
    }
    // Sorting comes after the clean-up because a NaN in x would break the ordering that the
    // comparison must provide.
    std::stable_sort (points.begin(), points.end(), [] (const PadPoint& a, const PadPoint& b) { return a.x < b.x; });
    if (points.size() == 1)
    {
        const float y = points.front().y;
        points = { { 0.0f, y, 0.0f }, { 1.0f, y, 0.0f } };
    }
    if (points.size() > static_cast<size_t> (kPadMaxPoints))
    {
        // Copied first, since the resize drops it.
        const auto last = points.back();
        points.resize (static_cast<size_t> (kPadMaxPoints - 1));
        points.push_back (last);
    }
}

} // namespace tq
