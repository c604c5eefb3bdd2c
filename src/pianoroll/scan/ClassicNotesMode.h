#pragma once

// How the classic engine's notes come in the extraction's notes mode (STRAIGHT, STRAIGHT keeping
// the tuning, BENT).

#include "model/NoteData.h"

#include <vector>

namespace tq
{

// BENT (2) keeps the notes' curves; STRAIGHT puts each on the key nearest the pitch it holds (its
// curve's median over the middle 60 %) with a flat curve, and with the tuning kept (1) the rest
// as its pitch offset.
void shapeClassicNotes (std::vector<NoteData>& notes, int mode);

} // namespace tq
