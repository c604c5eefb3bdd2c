#pragma once

// The classic scan's held notes split where their attack sounds again, as the native scan's are.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <vector>

namespace tq
{

// A held note whose attack sounds again while it sounds (`AttackRecurrence`: a lead's
// oscillators and filter starting again repeat how its partials' balance moved at the key's
// attack) is two notes, the second begun there, when it keeps its key over the 120 ms either side
// and the input's short-block level dips 2.5 to 10 dB there (`letGoBefore` over the 50 ms after
// it: the old key let go as the new one began), deeper than it ever dips so on its own over the
// held stretch before (a voice lead's held level wobbles 3 dB). A vibrato or a loop does not dip
// so; a deeper dip is a gap, which the level rules read. `notes` are in start order, and stay so;
// needs the input.
void splitAtRepeatedAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

} // namespace tq
