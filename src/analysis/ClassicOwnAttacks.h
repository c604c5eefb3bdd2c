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

// A quiet note on another key taking over under the release of the note before (which reads on
// to within 30 ms of it) begins where its key's partials climbed (`quietAttackStart`, read from
// 60 ms into the note before); the note before ends there. A short reading of the key before
// split off its release just before the note (300 ms or less, within 30 ms of the note it was
// split off), is read from that note, and dropped where the note begins before it.
void startNotesAtQuietAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

} // namespace tq
