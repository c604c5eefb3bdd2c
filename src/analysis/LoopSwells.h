#pragma once

// A sampled tone's loop: its level sinks and climbs back at the same times after every start of
// its sample, those times shorter by 2^(k/12) for a key k semitones up (the sample played that
// much faster). A key sung again starts its attack where the sample's course would not put it.

#include <vector>

namespace tq
{

struct InputLevels;

// A note's span (seconds into the input) and key.
struct KeyedSpan
{
    double start = 0.0, end = 0.0;
    int key = 0;
};

// Per note of `notes` (in start order), whether it follows the note before on its key within
// 150 ms (no other key's note begun between) where the level sinks 6 dB or more into a loop's
// dip: the level's course over the 200 ms before the cut to 150 ms after it, counted from the
// start of the note it continues (which a note read so continues in turn), repeats that after
// the start of another note within 12 keys, in the same passage of `in` (`SoundPassages`), at
// the times its key's speed puts it, either start up to 30 ms off: the root mean square of the
// difference over the dip (from 80 ms before the cut) less its median over the whole stretch
// within 1 dB and a sixth of the dip's depth. A reference starts 150 ms or more after its key's
// note before, and its stretch lies before the next note off its key (its own key's pieces, cut
// at the same dips, read through).
std::vector<char> loopDipStarts (const std::vector<KeyedSpan>& notes, const InputLevels& in);

} // namespace tq
