#pragma once

// The classic extractor's notes after a tone that beats begun at their key's own attack.

#include "analysis/ClassicExtractor.h"

#include <vector>

namespace tq
{

// Each note on another key than the note before (which reads on to 150 ms or less before it)
// begins at its own attack (`ownAttackStart`, else `resolvedAttackStart`) when it holds 60 ms or
// more from there: one whose
// key's attack comes only at its end is a reading before the next note on its key, which begins
// there. The note before, when it read on to the note's start, reads on to there. `notes` are in
// start order; needs the input.
void startNotesAtOwnAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

} // namespace tq
