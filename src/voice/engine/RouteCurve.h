#pragma once

// Transfer curves of the expression routes: two tables of 33 values with an active index. The
// message thread writes the inactive table and flips the index; the analysis thread reads the
// active one.

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

struct RouteCurve
{
    static constexpr int kPoints = 33;
    std::array<std::array<std::atomic<float>, kPoints>, 2> tables{};
    std::atomic<std::int32_t> activeCurve{ 0 };
};

// Identity curve y = x into the inactive table, then makes it active.
void resetRouteCurve(RouteCurve& curve) noexcept;
// Resamples count evenly spaced values (0..1 inputs) onto the 33 points; count < 2 does nothing.
void writeCurveTable33(RouteCurve& curve, const float* points, int count) noexcept;
// The active table at x (clamped to 0..1), linearly interpolated.
float lookupCurveTable33(const RouteCurve& curve, float x) noexcept;
// The same resampling onto any number of points (the 65-point dynamics curve uses it).
void resampleCurvePoints(const float* points, int count, float* out, int outCount) noexcept;

}  // namespace tq
