#pragma once

// Set only by a benchmark, to measure the block's trigger work as it was before: copies that own
// their lists, marks of edited lists kept after publication, every note visited.

#include <atomic>

namespace tq
{
inline std::atomic<bool> measureBaseline{ false };
}  // namespace tq
