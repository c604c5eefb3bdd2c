#pragma once

// The 64-bit FNV-1a-style fold behind the chord caches' keys and the build's signature; 0 is
// kept for "none".

#include "model/NoteData.h"

#include <cstdint>
#include <cstring>

namespace tq
{

struct ChordHash
{
    std::uint64_t h = 1469598103934665603ull;

    void add (std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; }
    void add (int v) { add (static_cast<std::uint64_t> (static_cast<std::int64_t> (v))); }
    void add (bool v) { add (static_cast<std::uint64_t> (v ? 1 : 0)); }
    void add (double d)
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &d, sizeof bits);
        add (bits);
    }
    // A note's pitch, offset, place, LFO count and pitch points.
    void addNote (const NoteData& n)
    {
        add (n.nn);
        add (n.mp);
        add (n.start);
        add (n.len);
        add (static_cast<int> (n.LFO.size()));
        for (const auto& p : n.PP)
        {
            add (p.t);
            add (p.p);
        }
    }
    std::uint64_t key() const { return h == 0 ? 1 : h; }
};

} // namespace tq
