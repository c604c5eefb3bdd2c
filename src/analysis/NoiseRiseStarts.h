#pragma once

// Notes rising out of a recording's steady noise begun where their key's partials first stand
// over the file's own floor: the summed level clears the noise only later, the more so the
// softer the tone's attack (a breath, a slow bow).

#include "analysis/ClassicExtractor.h"
#include "analysis/ExtractTypes.h"

#include <cstdint>
#include <vector>

namespace tq
{

struct NoiseFloor;

// The floor as the short windows of `riseOutOfNoise` read it (about 23 ms); none without one.
NoiseFloor riseFloorOf (const NoiseFloor& floor, double rate);

// Where the tone of `hz` sounding at `start` (seconds) rose out of the noise: walking back from
// `start` a quarter of floor.window at a time, the earliest centre of the windows whose partials
// stand 10 dB or more over the floor (`partialsOverWindowNoiseDb`, so a burst of noise reads as
// the noise) before a window's length of windows under it, where the input just before holds the
// noise alone (within twice its mean square); or the trough the partials rose from, where walking
// back they climb 6 dB over it again (another sound before the tone's rise, with the noise alone
// between them). `start` where the tone does not stand over the floor there, the walk reaches
// `earliest` or another sound lies just before the rise.
double riseOutOfNoise (const float* x, std::int64_t count, double rate, const NoiseFloor& floor, double hz, double start,
                       double earliest);

// Over a recording's steady noise (`inputNoiseFloor`), each note begun after every note before it
// has ended begins where its key rose out of the noise (`riseOutOfNoise`, at most 300 ms before
// it and not before the notes before end), when that is earlier. A clean recording's notes stay
// as they are. `notes` are in start order; needs the input.
void startNotesOverTheNoise (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

// The same for the native scan's notes (`startBeat` the beat of x's first sample at `tempo`),
// over the steady noise read from x's quietest flat stretches as the classic scan reads it.
void startNotesOverTheNoise (std::vector<ExtractedNote>& notes, const float* x, std::int64_t count, double rate, double tempo,
                             double startBeat);

} // namespace tq
