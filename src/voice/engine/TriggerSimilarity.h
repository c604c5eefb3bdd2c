#pragma once

// The weighted cosine that the trigger bank and the live matching share: sum(w a b) over the
// product of the weighted lengths, in double precision, the denominator floored at 1e-9.

#include <algorithm>
#include <cmath>

namespace tq
{

inline double weightedTriggerCosine(const float* w, const float* a, const float* b, int dims) noexcept
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int k = 0; k < dims; ++k)
    {
        ab += static_cast<double>(w[k]) * a[k] * b[k];
        aa += static_cast<double>(w[k]) * a[k] * a[k];
        bb += static_cast<double>(w[k]) * b[k] * b[k];
    }
    return ab / std::max(std::sqrt(aa) * std::sqrt(bb), 1e-9);
}

}  // namespace tq
