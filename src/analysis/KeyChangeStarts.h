#pragma once

// Where a note that takes over from a note on another key begins, read from the input with a
// short window at both keys' partials: a long analysis window reads the new key's line only
// once the new tone fills much of it, and the columns of a large FFT place that late.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <functional>
#include <utility>
#include <vector>

namespace tq
{

// The level in dB of the partials 1 to 4 of `pitch` (MIDI) that lie a quarter tone or more off
// every partial 1 to `otherPartials` of `other`, in a Hann window of `window` samples centred on
// `centre` (samples outside the input count as silence). -120 without such partials or sound.
double keyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch, double other,
                   int otherPartials = 4);

// keyLevelDb over only the partials that the window holds apart from the other key's: two bins
// (its Hann main lobe's half width) or more from each. A partial of the other key a semitone
// from one of `pitch`'s (440 against 415 Hz) leaks into that reading and moves with its level.
double resolvedKeyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch, double other,
                           int otherPartials = 4);

// keyLevelDb of `pitch` against `other` and of `other` against `pitch` (against its partials 1
// to `pitchPartials`), from one windowed stretch read in one pass: each the same to the bit.
std::pair<double, double> keyLevelsDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch,
                                       double other, int otherPartials = 4, int pitchPartials = 4);
// The same for resolvedKeyLevelDb.
std::pair<double, double> resolvedKeyLevelsDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch,
                                               double other, int otherPartials = 4, int pitchPartials = 4);

// The level in dB of the partials 1 to 6 of `pitch` that lie 2.5 bins or more of a Hann window of
// `hann.size()` samples off every partial 1 to 8 of `other` (where its leak is under the window's
// side lobes), centred on `centre`; -120 without such partials or sound. For keys a semitone
// apart, read with a longer window than `resolvedKeyLevelDb`'s.
double semitoneKeyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, const std::vector<double>& hann, double pitch,
                           double other);

// A sung step of a semitone inside one note: the note's key (read by `keyAt`, 0..1 of its
// length, in semitones) holds one key steadily over 150 ms (its quartiles within `steady`) and,
// 30 ms on, the key a semitone away over 150 ms, each key's partials leading the other's by 3 dB
// or more there. `cut` is where the second key's partials came to outsound the first's, taken
// back while they hold within 10 dB of their level there (seconds); `held` the median key of
// each side. `found` is false where no such step lies in the note.
struct SemitoneStep
{
    bool found = false;
    double cut = 0.0;
    int from = 0, to = 0;
    double held[2] {};
};
SemitoneStep semitoneStepIn (const float* x, std::int64_t n, double rate, double begins, double seconds,
                             const std::function<double (double)>& keyAt, double steady);

// Each note that follows a note on another key (the one before reads on to 250 ms or less
// before it) begins where its key's partials come to outsound the other key's: back from its
// start as far as its key leads (by 3 dB somewhere) and sounds within 30 dB of its level at its
// start, within 250 ms, when that is 10 ms or more before its start and the other key led by
// 6 dB in the 60 ms before; or, when earlier, where its key rose there to within 6 dB of its
// level at its start (or at that point, when lower: a start a 46 ms column late reads the key
// near its full level) from 15 dB or more under it; one whose key the other key's tail
// outsounds at its start but that leads it by 3 dB within its first 100 ms begins only there,
// when 10 ms or more earlier, its level where it leads the reference. The note before ends there (when it keeps
// 60 ms and half its length), or goes when it began at most 50 ms before that point and is
// 120 ms or less or is outsounded by 6 dB over all of it after that point (the strike's smear
// read on its key); a note of 120 ms or less on a key that never led is weighed against the key
// before it. A note an octave above the note before whose key that key outsounds at its start
// but leads by 3 dB within its first 100 ms begins, when 10 ms or more earlier and 110 ms or less
// before its start, where that key fell 6 dB under its top in 100 ms or less (let go as it was
// struck). The curve is held at its first value over what the note gains. `notes` are in
// start order; needs the input.
void startNotesAtKeyChanges (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// Each note on the key of the note before that begins within 30 ms of that note's end but
// before the input's short-block level dips between them (its trough within 100 ms after the
// start, 6 dB or more under the level of the 30 ms before and of the 80 ms after) begins after
// the trough: the split was read on the release, not on the strike. It keeps 60 ms or more,
// its curve cut where it lies.
// In a passage whose attacks dip inside themselves (`InputLevels::dipsInsideAttacks` of `in`,
// when given), a note whose level climbs 2 dB over its start's before the trough keeps its
// start: the trough is its attack's own dip.
void startRestrikesAtTheirTroughs (std::vector<SketchNote>& notes, const ClassicExtractRequest& q, const InputLevels* in = nullptr);

// Each note split from the note before on its key where the input shows the key sounded again
// begins where that sounding starts (`starts`: seconds into the input and key) when the middle of the
// column nearest it (`hop` seconds long) lies 15 ms or more later: a column of a large FFT is
// 46 ms long. The note before ends there when it reads on over it.
void startRestrikesAtTheirSplits (std::vector<SketchNote>& notes, const std::vector<std::pair<double, int>>& starts, double hop,
                                  const ClassicExtractRequest& q);

// Each note split from the note before on its key where that tone was bowed again (`strokes`:
// seconds into the input and key, `rebowedStarts`) whose reading reached back over the note
// before, to two columns (`hop` seconds) or less before the stroke, begins at the stroke.
void startRebowsAtTheirStrokes (std::vector<SketchNote>& notes, const std::vector<std::pair<double, int>>& strokes, double hop,
                                const ClassicExtractRequest& q);

// Each note that follows a note on another key (the one before reads on to a column or less
// before it) and begins 30 ms or more, and half a column to a column and a half (`hop` seconds a
// column), before a strong attack of the input (`attacks`: seconds, in order), where its key does
// not outsound the other key over the 64 ms up to the attack but leads it by 3 dB over the 64 ms
// from it, begins at the attack: a long window reads a struck tone up to half its length before
// it sounds. The note before reads on to there; each keeps 60 ms.
void startNotesAtTheirStrikes (std::vector<SketchNote>& notes, const std::vector<double>& attacks, double hop, const ClassicExtractRequest& q);

} // namespace tq
