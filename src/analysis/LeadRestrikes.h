#pragma once

// Where a held tone is let go and played again at once more quietly: a synth lead's new note
// sounds under the old one's release with no dip to climb out of and no burst, the level only
// falling from where the old note held to where the new one holds. Read by both extractors.

#include <vector>

namespace tq
{

// The moments in a tone sounding from `begins` to `ends` (seconds) where it is played again more
// quietly, read from the input's short-block levels `db` (blocks of `seconds`, each smoothed
// over three): where the level, held within 6 dB over the 150 to 20 ms before, first falls 3 dB
// under that hold's median, and from 80 to 200 ms after lies 4 dB or more under it (and under
// the hold's own falling trend carried on to there: a decaying tone falls on as it did), to
// within 30 dB of it, itself held within 6 dB and not still falling (its halves within 2.5 dB), and never
// climbs back to within 2 dB of the old hold up to 350 ms after (a beat's trough comes back, a
// release falls on). Each 200 ms or more after the one before, inside the tone; the level after
// is read on up to `until` (the next note's start), where the pitch frames may have lost a new
// note too quiet for them.
struct QuieterRestrike
{
    double at;     // where the level fell (seconds)
    double holds;  // where the new note's level, held within 6 dB of its own, ends
};
std::vector<QuieterRestrike> quieterRestrikes (const std::vector<double>& db, double seconds, double begins, double ends, double until);

} // namespace tq
