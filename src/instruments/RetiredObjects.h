#pragma once

// Objects the message thread took away from the audio thread wait in a list, each with the
// block count of when it was taken away; two blocks later no block can still be reading it.

#include <cstdint>
#include <utility>
#include <vector>

namespace tq
{

// Deletes the objects retired at least two blocks before now and keeps the rest.
template <typename T>
void freeRetired(std::vector<std::pair<T*, std::uint64_t>>& list, std::uint64_t now)
{
    auto keep = list.begin();
    for (auto& r : list)
    {
        if (r.second + 2 <= now)
            delete r.first;
        else
            *keep++ = r;
    }
    list.erase(keep, list.end());
}

}  // namespace tq
