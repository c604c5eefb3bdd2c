/*
 * Reads the power of one stretch at many frequencies, either by Goertzel's recurrence four lanes
 * to an AVX register or against tables of rotations kept from earlier reads. The wide reading
 * returns false before it writes anything where AVX is missing, so its caller can fall back to
 * pairs. The tables belong to the innermost scope on the calling thread; scopes form a stack
 * through a thread-local pointer, so they must end in the reverse order of their making, on the
 * same thread.
 */
#include "analysis/LanePowers.h"

#include <algorithm>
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
    // Keyed by the exact bits of cos and sin, so only a bit-identical step shares a table. Adding
    // entries to the map leaves the other tables where they are, which lets one call hand out
    // several pointers.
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

// (four doubles a vector)
typedef double Quad __attribute__ ((vector_size (32)));

// Goertzel's recurrence for `Q` quads of coefficients, as `goertzelPairs` runs it for pairs.
template <int Q>
__attribute__ ((target ("avx"))) inline void goertzelQuads (const double* x, int size, const double* cs, double* power) noexcept
{
    Quad c[Q], s1[Q], s2[Q];
    for (int q = 0; q < Q; ++q)
    {
        c[q] = Quad { cs[4 * q], cs[4 * q + 1], cs[4 * q + 2], cs[4 * q + 3] };
        s1[q] = s2[q] = Quad { 0.0, 0.0, 0.0, 0.0 };
    }
    for (int i = 0; i < size; ++i)
    {
        const Quad v = Quad { x[i], x[i], x[i], x[i] };
        for (int q = 0; q < Q; ++q)
        {
            const Quad s0 = v + c[q] * s1[q] - s2[q];
            s2[q] = s1[q];
            s1[q] = s0;
        }
    }
    for (int q = 0; q < Q; ++q)
    {
        const Quad e = s1[q] * s1[q] + s2[q] * s2[q] - c[q] * s1[q] * s2[q];
        for (int l = 0; l < 4; ++l)
            power[4 * q + l] = e[l];
    }
}

__attribute__ ((target ("avx"))) void wideGoertzel (const double* x, int size, const double* cs, int count, double* power) noexcept
{
    // (up to five quads a pass, as many pairs fit the narrower registers; the last quad's
    // missing lanes read the last coefficient again and are let go)
    constexpr int kMost = 5;
    for (int k = 0; k < count;)
    {
        // Rounds up to whole quads: 22 coefficients take five quads, then one that reads indices
        // 20, 21, 21, 21 and of which two powers are copied. Going through `out` keeps the spare
        // lanes from writing past `power`.
        const int quads = std::min ((count - k + 3) / 4, kMost);
        double c[4 * kMost], out[4 * kMost];
        for (int l = 0; l < 4 * quads; ++l)
            c[l] = cs[std::min (k + l, count - 1)];
        switch (quads)
        {
            case 1: goertzelQuads<1> (x, size, c, out); break;
            case 2: goertzelQuads<2> (x, size, c, out); break;
            case 3: goertzelQuads<3> (x, size, c, out); break;
            case 4: goertzelQuads<4> (x, size, c, out); break;
            default: goertzelQuads<5> (x, size, c, out); break;
        }
        const int read = std::min (4 * quads, count - k);
        std::copy (out, out + read, power + k);
        k += read;
    }
}

} // namespace

bool lanes::wideGoertzelPowers (const double* x, int size, const double* cs, int count, double* power) noexcept
{
    static const bool wide = __builtin_cpu_supports ("avx");
    if (! wide)
        return false;
    wideGoertzel (x, size, cs, count, power);
    return true;
}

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
    // Counts the whole request as new even if it is already kept. Clearing comes before the loop,
    // since clearing inside it would free tables already put into `turns`.
    if (k.samples + static_cast<size_t> (count) * static_cast<size_t> (size) > kMostKept)
    {
        k.turns.clear();
        k.samples = 0;
    }
    for (int l = 0; l < count; ++l)
    {
        auto& t = k.turns[{ bitsOf (cw[l]), bitsOf (sw[l]) }];
        // A longer table serves shorter reads, as its first values are the same. Growing may move
        // it, so pointers from an earlier call can go stale.
        if (t.size() < static_cast<size_t> (size))
        {
            // (turned as the recurrence turns them, from the first sample)
            k.samples += static_cast<size_t> (size) - t.size();
            t.resize (static_cast<size_t> (size));
            double c = 1.0, s = 0.0;
            for (int i = 0; i < size; ++i)
            {
                t[static_cast<size_t> (i)] = pairOf (c, -s);
                // `nc` waits because the next line still needs the old `c`.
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
