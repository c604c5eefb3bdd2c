#pragma once

// What the single bend of mono-bend output plays, against a note's own curve.

#include "model/NoteData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

// The heard offset at beat b: the covering non-ghosted note with a curve before one without,
// then the later start, then the higher id; 0 when no note covers b.
template <typename Notes>
double monoBendOffsetAt (const Notes& notes, double b)
{
    const NoteData* best = nullptr;
    for (const NoteData& n : notes)
    {
        if (n.ghosted || ! (n.start <= b && b <= n.start + n.len))
            continue;
        if (best == nullptr)
        {
            best = &n;
            continue;
        }
        const bool curve = ! n.PP.empty(), bestCurve = ! best->PP.empty();
        if (curve != bestCurve ? curve : (n.start != best->start ? n.start > best->start : n.id > best->id))
            best = &n;
    }
    return best != nullptr ? best->getPitchOffsetAtTime (b) : 0.0;
}

// The note's own offset at beat b (0 for notes shorter than 1e-4 beat).
double ownBendOffsetAt (const NoteData& note, double b);

// True when, at one of max(12, widthPx / 3) + 1 samples along the note, the heard offset
// differs from the note's own by more than 0.05 semitone.
template <typename Notes>
bool monoBendDiffers (const NoteData& note, const Notes& notes, float widthPx)
{
    if (! (note.len > 0.0) || ! std::isfinite (note.start))
        return false;
    const int n = std::max (12, std::isfinite (widthPx) ? static_cast<int> (std::min (widthPx / 3.0f, 1.0e6f)) : 12);
    for (int i = 0; i <= n; ++i)
    {
        const double b = note.start + note.len * i / n;
        if (std::abs (monoBendOffsetAt (notes, b) - ownBendOffsetAt (note, b)) > 0.05)
            return true;
    }
    return false;
}

} // namespace tq
