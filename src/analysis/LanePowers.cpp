#include "analysis/LanePowers.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tq
{

struct RotationsScope::Kept
{
    struct Hash
    {
        size_t operator() (const std::pair<std::uint64_t, std::uint64_t>& k) const noexcept
        {
            return std::hash<std::uint64_t>() (k.first * 0x9e3779b97f4a7c15ull ^ k.second);
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<lanes::Pair>, Hash> turns;
    size_t samples = 0;
};

namespace
{

thread_local RotationsScope* innermostRotations = nullptr;

// (bounded: past this many samples' rotations those kept are let go)
constexpr size_t kMostKept = size_t { 1 } << 20;

std::uint64_t bitsOf (double v) noexcept
{
    std::uint64_t b = 0;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

} // namespace

RotationsScope::RotationsScope() : kept (new Kept()), outer (innermostRotations) { innermostRotations = this; }

RotationsScope::~RotationsScope()
{
    innermostRotations = outer;
    delete kept;
}

bool lanes::keptRotations (const double* cw, const double* sw, int count, int size, const Pair** turns)
{
    auto* scope = innermostRotations;
    if (scope == nullptr || size <= 0)
        return false;
    auto& k = *scope->kept;
    if (k.samples + static_cast<size_t> (count) * static_cast<size_t> (size) > kMostKept)
    {
        k.turns.clear();
        k.samples = 0;
    }
    for (int l = 0; l < count; ++l)
    {
        auto& t = k.turns[{ bitsOf (cw[l]), bitsOf (sw[l]) }];
        if (t.size() < static_cast<size_t> (size))
        {
            // (turned as the recurrence turns them, from the first sample)
            k.samples += static_cast<size_t> (size) - t.size();
            t.resize (static_cast<size_t> (size));
            double c = 1.0, s = 0.0;
            for (int i = 0; i < size; ++i)
            {
                t[static_cast<size_t> (i)] = pairOf (c, -s);
                const double nc = c * cw[l] - s * sw[l];
                s = s * cw[l] + c * sw[l];
                c = nc;
            }
        }
        turns[l] = t.data();
    }
    return true;
}

} // namespace tq
