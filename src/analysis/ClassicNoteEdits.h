#pragma once

// Edits of the classic extractor's finished notes (in start order) where one sound was read as
// two notes or a note as longer than it sounds.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <functional>
#include <vector>

namespace tq
{

class BetweenPartials;
class PartialDrift;

// Whether `key` is the key of one of the partials 2 to 8 of `base` (an octave, a twelfth, two
// octaves and so on up to three octaves above it).
bool onAPartialOf (int key, int base);

// The note begun earlier at `start` (beats), its curve held at its first value over the gain.
void startNoteAt (SketchNote& n, double start);

// The note begun later at `start` (beats, inside it), its curve from there on, the last point
// before the cut standing at the new start.
void delayNoteStart (SketchNote& n, double start);

// The note cut to `length` (shorter than its own), its curve kept where it lies.
void endNoteAt (SketchNote& n, double length);

// The note held on to `length` (longer than its own), its curve kept where it lies and held at
// its last value over what it gains.
void endNoteLater (SketchNote& n, double length);

// `a` held on to the end of `n` (a later note on its key, ending after `a`), with `n`'s curve
// after its own and the confidence weighed by length.
void joinNoteInto (SketchNote& a, const SketchNote& n);

// A note of 140 ms or less that the next note follows at once (beginning from 50 ms before its
// end, or a grid column, to 30 ms or a grid column after it) on the key of one of its partials 2
// to 8 (an octave, a twelfth, two octaves and so on up to three octaves) joins it (its attack
// read at a multiple of its period); one that follows at once so a note on such a key joins that
// note (read on at a multiple of its period as it gives way). So does one a fifth under the next
// key whose own partials do not sound there (the next key's strike read on its second partial as
// a third), and a note of 300 ms or less split off the note before on its key where its key was
// let go and the next key, on one of its partials, outsounds it (the input read with a short
// window).
void joinMultipleReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// In a sound whose attacks swell slowly, each note that sits in a dip of the level out of the note
// before begins where that note was let go (`startsAtReleases`); the note before ends there.
void startNotesAtReleases (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// A short, weak note that a longer, stronger note overlaps or follows at once goes (a reading
// of that note's attack).
void dropAttackReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// A note that starts 15 to 100 ms before a strong onset of the input, with no onset from 30 ms
// before its start up to that one, starts at that onset: a long window reads a struck tone's key
// while the window's end alone holds its attack.
void startNotesAtLaterAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// A note on the key of the note it follows at once (within 50 ms), over whose length (from 60 ms
// in) the key's octave outsounds the key by 6 dB or more, where over the note before the key
// stood 8 dB or more higher against its octave than that: a long window read the new note, an
// octave up, on the partials the two keys share, the key before ringing on beside it. It takes
// the octave. A note on the octave of the note it follows at once starts where, along that note
// (from 60 ms in), its key lay 6 dB or more under its octave and 8 dB further under than over the
// note's first half, to its end: a long window held the key before on into the change.
void rekeyOctaveReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// A note of 150 ms or less on the key of the note let go within 150 ms before it, that a note on
// another key follows at once (within 50 ms) whose key outsounds its own along it by 1.5 dB or
// more: that note's attack, read on the string before while it still rang. It goes, the note
// after starting in its place.
void joinRingingAttackReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// A note that starts with no onset of the input within 50 ms, 150 ms or more after the last
// onset, where the input has sunk 6 dB or more under its loudest since that onset (which it
// reached within 100 ms of it) and does not swell again over the 120 ms after, while a note begun
// at that onset (within 100 ms) is kept, on the key of that note or of the one let go as it
// began (within 150 ms), reads that sound's decay (a harp's string ringing on beside the next one,
// their beats): it goes, the note begun at the onset held to its end when it is on its key.
void dropDecayReadings (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// Notes held to where the input sounds over its floor (the loud end of its quietest 200 ms): one
// that starts within 6 dB of it, or 30 dB or more under its own loudest (a long window's smear
// into the silence or the faint bed before the first attack), starts where the sound comes up
// over that, joining the note it then meets on its key; one that never comes 3 dB over the floor
// along its length, or lies before the input's first start over it or after its last (a pitch
// read in silence or in steady noise), goes, as does one that never rises out of the ring before
// it and stays 35 dB under that ring's loudest of the 2 s before it (its fading tail). A recording
// whose loud blocks lie within 8 dB of that floor has none (its quietest stretch is music) unless
// its quietest stretches read as flat noise alone (`NoiseFloor`: a sparse sound over a noise bed).
void keepNotesToTheSound (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// A note with no onset of the input that doubles its level within 50 ms of its start that never
// sounds within 10 dB of the loudest of the 300 ms before it lies in the fading tail of what
// sounded there (a release's reverb read on an overtone): it goes. So does one with such an onset
// that stays 15 dB under when it lies on an overtone of a note begun before it and let go 300 ms
// or less before it or later (a release sounding on), or 30 dB under (a beat in the reverb). `notes` are in start order.
void dropReleaseTails (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// A held note is two where its key is struck again (`BetweenPartials::strokes`), the second
// begun there. `notes` are in start order, and stay so.
void splitAtStrokeBursts (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// Each note split at the moments (seconds) `cuts` gives for it from its start and end (seconds),
// the second part begun there; the notes in start order after.
void splitNotesAtMoments (std::vector<SketchNote>& notes, const ClassicExtractRequest& q,
                          const std::function<std::vector<double> (const SketchNote& n, double from, double to)>& cuts);

// Each note split at the times (seconds into the input) that `read` of the input's partials
// gives over it (its key's pitch in Hz, its start and end in seconds), the later parts begun
// there. `notes` are in start order, and stay so.
using BetweenPartialsTimes = std::vector<double> (BetweenPartials::*) (const std::vector<double>& db, double seconds, double hz,
                                                                       double begins, double ends) const;
void splitAtBetweenPartials (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q, BetweenPartialsTimes read);

// Two notes on one key, the second beginning within two grid columns (or 30 ms) of the first's
// end, where the level came back without an attack (`comesBackWithoutAttack`), no strong onset
// begins in its climb (`struckInTheClimb`) and the held tone was not bowed again there
// (`rebowedStarts` over both, no strong onset near, the partials apart not only deep in the
// trough: `apartOnlyInTheTrough`) nor struck again (a burst between its partials at the cut,
// `BetweenPartials`, read from 50 ms after the first note's start): one held note that swelled. Where a tone clear between its partials shows
// no burst (`BetweenPartials::Reading::unstruck`), two voices beat: the second may begin within
// 50 ms and the level climb back sooner (`beatSooner`). They become one, the curves placed along
// it.
// `notes` are in start order.
void joinSwells (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q, PartialDrift* drift);

} // namespace tq
