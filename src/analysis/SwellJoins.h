#pragma once

// Whether a held tone's level that dips and comes back on its key is a new attack: a key struck
// again comes back to what it then holds as fast as the tone's attacks do, a swell of the tone
// itself (two voices beating, an expression dip) climbs back slowly.

#include <utility>
#include <vector>

namespace tq
{

// dB an attack climbs out of what came before it (near silence) for its rise to tell how fast the
// sound's attacks rise.
constexpr double kAttackDepth = 20.0;

// Seconds either side of a note whose attacks tell how fast its sound's attacks rise.
constexpr double kAttacksReach = 4.0;

// How long the attack of a note begun at `start` (seconds) takes to rise: from where the level
// last lay `kAttackDepth` under the top it reaches over the 250 ms after the lowest block of the
// 50 ms before to 30 ms after (before `until`) until it comes within 3 dB of that top. Negative
// when it climbs less than `kAttackDepth` (over a floor 60 dB under its top), or out of a quiet
// that lasted under 240 ms (the level of the 300 to 60 ms before the start less than
// `kAttackDepth` under the top). `db` is a short-block level envelope, `seconds` a
// block's length.
double attackRiseSeconds (const std::vector<double>& db, double seconds, double start, double until);

// The attacks among `onsets` (seconds) that `attackRiseSeconds` reads (over 300 ms), each with
// its rise: the sound's own attacks out of a quiet.
std::vector<std::pair<double, double>> attackRises (const std::vector<double>& db, double seconds, const std::vector<double>& onsets);

// How fast the attacks of the sound at `t` rise: the median of `rises` (`attackRises`) within
// `kAttacksReach` of it (one instrument's after another's are read against their own), or the
// nearest one's; negative without any.
double attackAround (const std::vector<std::pair<double, double>>& rises, double t);

// dB darker a swell's tone may speak out of its dip than it held before: a blown tone tongued
// again speaks darker, its upper partials coming in after its fundamental (two voices beating
// sink at the fundamental first, brightening the tone in the trough).
constexpr double kSwellDarker = 1.5;

// A tone whose attacks rise in `attack` seconds (`attackAround`), read as cut at `cut` and sounding
// on to `end`: whether the rise out of the dip at the cut (its lowest block from 80 ms before the
// cut to 30 ms after, read as `attackRiseSeconds` reads an attack) takes more than twice as long,
// and 40 ms more, the level sank into it as slowly (from the last block within 3 dB of its top
// over the 250 ms before the trough to within 3 dB of the trough: no tone let go there), and the
// tone speaks out of it no darker than it held before (`kSwellDarker`:
// the input's high partials against its level over the 60 ms from where it leaves the trough and
// the 180 to 80 ms before; `bright` holds the same blocks' `brightLevelDb`). Such a cut is no new
// note. `margin` (seconds) is how much longer than that the rise and the fall must take.
bool comesBackWithoutAttack (const std::vector<double>& db, const std::vector<double>& bright, double seconds, double attack, double cut,
                             double end, double margin = 0.0);

// How much sooner than `comesBackWithoutAttack` asks a tone whose attacks rise in `attack`
// seconds may climb back out of a dip where two of its voices beat: 20 ms where its attacks rise
// within 20 ms (a synth's or an organ's), else none (a flute tongued again climbs back little
// slower than its attacks rise).
double beatSooner (double attack);

// `db` with each block the mean of itself and the blocks either side: blocks shorter than a low
// tone's period read its level swinging from block to block, which moves where a climb seems to
// begin by a block or two.
std::vector<double> smoothedLevels (const std::vector<double>& db);

// Whether one of `attacks` (seconds where strong onsets begin) begins in the climb out of the dip
// at `cut` (read as `comesBackWithoutAttack` reads it), 20 ms or more after the level left its
// trough and before it came within 3 dB of its top: the key struck again as the tone came back
// out of a dip of its own (a beat's trough just before the release).
bool struckInTheClimb (const std::vector<double>& db, double seconds, const std::vector<double>& attacks, double cut, double end);

} // namespace tq
