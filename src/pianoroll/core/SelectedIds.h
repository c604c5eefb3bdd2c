#pragma once

// A flat copy of a set of note ids for code that asks, for every cached note, whether it is in
// the set: a bit per id over the ids' range when they lie close together (imported and drawn
// notes do), else the sorted ids searched by halves. Made in one walk of the set, which also
// gives the set's hash (the ids in ascending order, FNV-style).

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace tq
{

class SelectedIds
{
public:
    explicit SelectedIds (const std::set<int>& ids)
    {
        sorted.reserve (ids.size());
        for (const int id : ids)
        {
            sorted.push_back (id);
            hash = (hash ^ static_cast<std::uint64_t> (static_cast<std::int64_t> (id) + 7)) * kFnvPrime;
        }
        if (sorted.empty())
            return;
        low = sorted.front();
        const auto span = static_cast<std::uint64_t> (static_cast<std::int64_t> (sorted.back()) - low) + 1;
        if (span > 8 * static_cast<std::uint64_t> (sorted.size()) + 4096)
            return;  // far apart: searched
        bits.assign (static_cast<size_t> ((span + 63) / 64), 0);
        for (const int id : sorted)
        {
            const auto at = static_cast<std::uint64_t> (static_cast<std::int64_t> (id) - low);
            bits[static_cast<size_t> (at >> 6)] |= std::uint64_t { 1 } << (at & 63);
        }
    }

    bool contains (int id) const noexcept
    {
        if (bits.empty())
            return std::binary_search (sorted.begin(), sorted.end(), id);
        const auto at = static_cast<std::int64_t> (id) - low;
        if (at < 0 || static_cast<std::uint64_t> (at) >= bits.size() * 64)
            return false;
        return ((bits[static_cast<size_t> (at >> 6)] >> (at & 63)) & 1u) != 0;
    }

    size_t size() const noexcept { return sorted.size(); }
    bool empty() const noexcept { return sorted.empty(); }
    const std::vector<int>& ascending() const noexcept { return sorted; }
    std::int64_t signature() const noexcept { return static_cast<std::int64_t> (hash); }

private:
    static constexpr std::uint64_t kFnvPrime = 1099511628211ull;
    std::vector<int> sorted;
    std::vector<std::uint64_t> bits;
    std::int64_t low = 0;
    std::uint64_t hash = kFnvPrime;
};

} // namespace tq
