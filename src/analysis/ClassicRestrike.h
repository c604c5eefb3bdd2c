#pragma once

// Where the classic extractor reads a key sounded again: after a gap the line bridged, and on a
// tone still sounding, beside the rules both engines share (`RestrikeLevels`), a blown tone let
// go while it still swells and blown again at once.

#include "analysis/PartialDrift.h"
#include "analysis/RestrikeLevels.h"

#include <utility>
#include <vector>

namespace tq
{

// A blown tone let go while it still swelled or held and blown again at once: within 80 ms of
// its last peak the level sank 5 dB or more, lay under the middle of that fall for 35 ms or
// more (25 ms for a fall of 15 dB or more) and climbed 5 dB or more out of the trough within
// 150 ms; over the 250 ms up to the peak (100 ms or more of the tone) and the 200 ms from the
// trough it never sank under what it had reached by more than 3 dB, or than the fall less 3 dB.
// A tremolo's swing sinks as far before and after, a tone dying away does not climb back, and
// the notch between two phonemes of a held vowel is shorter. Gives the trough, or -1. (The
// native note builder asks it too, past a note's first quarter second.)
int reblownTrough (const RestrikeLevels& levels);

// An even tone let go and blown again at once on its key, its level falling and climbing back
// alike (a recorder or a pan pipe re-tongued): over the 200 to 60 ms before the trough the level
// kept to its own line (a straight fit of `median5`, a slow swell or fade allowed) within 3 dB,
// it sank under it 8 dB or more and five times that stray or more, lay under the middle of that
// fall for 15 to 60 ms (smoothed), came back within 3 dB of it within 50 ms and holds within
// 2.5 dB of it from 50 to 120 ms after. A vowel's notch or a tremolo's swing follows a level that
// strays further. (A held tone's short notch looks alike: the extractor asks it
// only of a sound that dips between its own notes, `InputLevels::dipsBetweenNotes`.) Gives the trough, or -1.
int evenToneDipTrough (const RestrikeLevels& levels);

// A steady tone let go and played again at once on its key at another level (an organ key played
// again louder or softer), read against how evenly the tone held: the trough is the lowest
// smoothed block from 30 ms before the rise; over the 200 to 60 ms before it the level kept to
// itself (`median5`) within 1.5 dB and over the 60 to 140 ms after it within 2 dB; the two levels
// lie 2.5 dB or more apart; the trough lies under the quieter by 2 dB and four times what the tone
// moved before or more, under the middle of that dip for 10 to 60 ms; and the level fell from
// within 1 dB of the old level and climbed to within 2 dB of the new one in 50 ms each. A fade or
// a swell into another level has no dip, a tremolo's level swings, a held tone's notch comes back
// to its level (`RestrikeLevels::heldDipTrough`). Gives the trough, or -1.
int otherLevelTrough (const RestrikeLevels& levels);

// The troughs of a level envelope that `reblownTrough` reads, each with the block where the
// level has come back 2.5 dB (as `dipReturns`).
std::vector<std::pair<int, int>> reblownReturns (const std::vector<double>& db, double seconds);

// The same of `evenToneDipTrough`.
std::vector<std::pair<int, int>> evenToneDipReturns (const std::vector<double>& db, double seconds);

// Whether the rise is the key sounded again (`RestrikeLevels::struckAgain`, or `reblownTrough`
// as a dip, or `evenToneDipTrough` in a sound that dips between its own notes, or `reattackDip`
// in a sound whose attacks dip inside themselves, which then gives the start), and the block
// where the new note starts: the rise's own start for an attack, else the middle of the dip's
// bottom (the blocks within 3 dB of its trough), where the new note speaks.
RestrikeLevels::Struck classicStruckAgain (const RestrikeLevels& levels, bool strongOnset, int attackStart, int* startBlock,
                                          bool dipsBetweenNotes = false, bool dipsInsideAttacks = false);

// The blocks of [from, to) (levels `db`, blocks `seconds` long) where a held tone of `hz` was let
// go and bowed again while it still rang, each where the new stroke starts (30 ms before its
// peak, or at its trough if that lies earlier): its partials drift apart (`drift`) 10 cents or more and 1.6 times as far as anywhere in
// the 150 to 350 ms on either side of it within [from, to) (its loop points' drift), its level
// sank 3 dB or more under the 175 to 60 ms before it and, within 460 ms, climbed 3 dB or more out
// of its trough and back to within 3 dB of where it was (a tone blown again swells past it), or,
// bowed again more quietly, climbed 5 dB out of its trough to a level it holds 3 dB or more under
// the old one (that stroke starts where the level fell). A quieter stroke that only stops the old
// one's release from falling on, holding 4 to 20 dB under it, is read from the level alone, its
// partials in step or not. A stroke 150 ms or less from either end is the note's own attack or release.
std::vector<int> rebowedStarts (const std::vector<double>& db, double seconds, PartialDrift& drift, double hz, int from, int to);

// Whether the partials of a held tone of `hz` drift apart at the stroke `rebowedStarts` read at
// block `stroke` only deep in the level's trough: over the blocks around the drift's peak (within
// 100 ms of the stroke) where it stays at half that peak or more (up to 350 ms either side of
// it), the level lies under the middle of its fall (from its loudest of the 175 to 60 ms before
// the peak to its trough within 60 ms of it). Two voices beating go apart only as they cancel; a
// string let go slowly and bowed again rings on beside the new stroke, its partials apart while
// the level stands high. (One let go at once as the new stroke swells in reads alike.)
bool apartOnlyInTheTrough (const std::vector<double>& db, double seconds, PartialDrift& drift, double hz, int stroke);

// [begin, end) pieces of frames [from, to) of a track (whose first frame is `first`) split where
// its key is played again after a gap: at an onset of the frame levels (`novelty`, per frame)
// that follows frames the track bridged without a reading (`strength` 0) for two frames and
// 15 ms or more (frames `hop` seconds apart), each piece `minNoteFrames` or more long.
std::vector<std::pair<int, int>> replayedPieces (const std::vector<double>& novelty, const std::vector<float>& strength, double hop,
                                                 int minNoteFrames, int first, int from, int to);

} // namespace tq
