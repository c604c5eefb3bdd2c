#pragma once

// The slices a chopped note is drawn as: pure functions of the note's chop record.

#include "model/NoteData.h"

#include <vector>

namespace tq
{

// One piece of a chopped note, in note fractions; m is its position in the chop range.
struct ChopPiece
{
    double u0 = 0.0, u1 = 0.0;
    double m = 0.5;
    bool edge = false;  // the head before the range or the tail after it: never gapped
};

// The pieces before gaps: explicit pairs (mode 1 and up), consecutive cuts, then head and tail.
void chopPieces (const NoteChop& chop, std::vector<ChopPiece>& out);

// The temporary notes the chopped note is drawn as: gaps applied, velocity curve applied,
// the parent's curve sampled onto each. Bad ranges give no slices.
void buildChopSlices (const NoteData& note, std::vector<NoteData>& out);

} // namespace tq
