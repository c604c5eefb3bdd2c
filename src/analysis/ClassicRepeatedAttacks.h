#pragma once

// The classic scan's held notes split where their attack sounds again: a lead's key played again
// at once repeats how its partials moved as it began, where the tone held on does not.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <vector>

namespace tq
{

// Each note split where its attack sounds again (`AttackRecurrence`), the second begun there, when
// the key was let go as it sounded again: the input's short-block level dips 2.5 to 10 dB there
// (`letGoBefore`) and the key's own partials (`partialLevels`) sink to a trough within 50 ms of
// it, a trough that is none of a swing the held tone repeats at its own rate (`beatTroughAt`: a
// tremolo's or a beat's troughs lie a period apart before the dip and after it, where a key played
// again brings its attack once). A dip of the whole sound where the key's partials hold on is
// another key's release fading or a filter closing over its upper partials. `notes` are in start
// order, and stay so.
void splitAtRepeatedAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

} // namespace tq
