#pragma once

// Small helpers the note extractors share.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace tq
{

// The element at index size / 2 of the sorted values (0 for none).
inline double upperMedian (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t> (v.size() / 2);
    std::nth_element (v.begin(), mid, v.end());
    return *mid;
}

// A cancel flag that may be absent.
inline bool cancelIsSet (const std::atomic<bool>* cancel) noexcept
{
    return cancel != nullptr && cancel->load (std::memory_order_relaxed);
}

} // namespace tq
