/*
 * Turns the map of armed lanes into a hash identity and a predicate over its own copy of the map,
 * which therefore outlives the caller's.
 */
#include "editor/timer/ArmedLaneOutputs.h"

namespace tq
{

LaneOutputSource armedLaneOutputs (const std::map<int, bool>& armed)
{
    // FNV-1a over the armed ids
    std::uint64_t hash = 1469598103934665603ull;
    // The map iterates in id order, so equal armed sets hash equally; a disarmed entry adds
    // nothing.
    for (const auto& [id, on] : armed)
        if (on)
            for (int shift = 0; shift < 32; shift += 8)
                hash = (hash ^ static_cast<std::uint64_t> ((id >> shift) & 0xff)) * 1099511628211ull;
    return { hash, [armed] (int lane)
             {
                 const auto it = armed.find (lane);
                 return it != armed.end() && it->second;
             } };
}

} // namespace tq
