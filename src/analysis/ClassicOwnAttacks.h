#pragma once

// The classic extractor's notes after a tone that beats begun at their key's own attack, and its
// held notes played again at once more quietly split.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <vector>

namespace tq
{

// Each note on another key than the note before (which reads on to 150 ms or less before it)
// begins at its own attack (`ownAttackStart`) when it holds 60 ms or more from there: one whose
// key's attack comes only at its end is a reading before the next note on its key, which begins
// there. The note before, when it read on to the note's start, reads on to there. `notes` are in
// start order; needs the input.
void startNotesAtOwnAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// Each note played again at once more quietly (`quieterRestrikes`) is two notes, the second
// begun where the level fell. `notes` are in start order.
void splitAtQuieterRestrikes (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

} // namespace tq
