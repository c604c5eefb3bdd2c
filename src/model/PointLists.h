#pragma once

// Helpers for the time-ordered point lists of notes and lanes, whose regions and ranges name
// their points by index.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace tq
{

template <typename List>
bool isValidIndex(const List& list, int index) noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// Stable sort of the points by time; returns the old -> new index map.
template <typename List>
std::vector<int> sortByTimeKeepingIndices(List& points)
{
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&points](int a, int b) {
        return points[static_cast<std::size_t>(a)].t < points[static_cast<std::size_t>(b)].t;
    });

    List sorted;
    sorted.reserve(points.size());
    std::vector<int> oldToNew(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back(points[static_cast<std::size_t>(order[i])]);
        oldToNew[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    points = std::move(sorted);
    return oldToNew;
}

}  // namespace tq
