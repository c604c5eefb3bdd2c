#pragma once

// Which notes sound at a beat, as the bass searches see it.

#include "model/NoteData.h"

#include <cmath>

namespace tq::coverage
{

constexpr double kEdge = 1e-9;

// The note `includedId` covers its whole closed span. Any other note covers [start, end)
// for a beat that is not a note's end point, and (start, end] for one that is, so that a
// note ending there counts and one starting there does not.
inline bool covers (const NoteData& n, double beat, int includedId, bool atEnd) noexcept
{
    const double end = n.start + n.len;
    if (n.id == includedId)
        return n.start <= beat && beat <= end;
    if (! atEnd)
        return n.start - kEdge <= beat && beat < end - kEdge;
    return n.start + kEdge < beat && beat <= end + kEdge;
}

// True when a beat is a point at the very end of its own note.
inline bool isEndOf (const NoteData& n, double beat) noexcept
{
    return n.len > 0.0 && beat >= n.start + n.len - kEdge;
}

inline double pointBeat (const NoteData& n, const PitchPoint& p) noexcept
{
    return n.start + n.len * p.t;
}

inline double firstPointValue (const NoteData& n) noexcept
{
    return n.PP.empty() ? 0.0 : n.PP.front().p;
}

// No points, or every point within 1e-6 of the first one.
inline bool isFlat (const NoteData& n) noexcept
{
    const double first = firstPointValue (n);
    for (const auto& p : n.PP)
        if (std::abs (p.p - first) > 1e-6)
            return false;
    return true;
}

}  // namespace tq::coverage
