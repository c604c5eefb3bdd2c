// The native note builder's choice between attacks that follow each other closely.

#include "analysis/NoteBuilder.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// A pitch frame's window reaches a whole window past the onset that begins it, so a weak rise
// just before a stronger attack (a string let go or its ring shivering, a breath before a sung
// tone) is read on the key the stronger one strikes, and the sample grid decides which of the two
// the walk meets first as the new note's start. The first stronger onset within that reach, in
// the same sound (no gap between), is the attack: a note begun at a key change takes it as its
// anchor, and a note is split there instead, unless it starts no note of its own (then the weaker
// attack splits).
int NoteBuilder::strongerOnsetAhead (int k) const
{
    if (k < 0 || k >= count)
        return -1;
    const double strength = ev.frames[static_cast<size_t> (k)].onsetStrength;
    const int reach = std::max (static_cast<int> (std::lround (2.0 * halfWindow / hopTime)), 1);
    for (int j = k + 1, gap = 0; j <= std::min (k + reach, count - 1) && gap < gapFrames; ++j)
    {
        gap = voiced (j) ? 0 : gap + 1;
        const double s = ev.frames[static_cast<size_t> (j)].onsetStrength;
        if (gap == 0 && s > strength && s > onsetThreshold)
            return j;
    }
    return -1;
}

int NoteBuilder::strongerAttackAhead (int from, int k, double pitch) const
{
    const int j = strongerOnsetAhead (k);
    return j > k && attacksAgain (from, j, pitch, true) ? j : -1;
}

} // namespace tq
