#pragma once

// The classic extractor's readings of a sung step: a sampled choir's crossfade to a key a
// semitone away leaves no onset, and the spectrogram's line glides across, so the step is read
// as one note bent a semitone over part of it.

#include "analysis/ClassicExtractor.h"

#include <vector>

namespace tq
{

// Where a note's curve holds one key over 150 ms (its quartiles within a third of a semitone)
// and then the key a semitone from it over the next 150 ms or more, 30 ms or less between them,
// and each of those keys' partials (those a 93 ms window holds off the other's) lead the other
// key's by 3 dB on average over its stretch, the note is two: cut where the second key's
// partials climbed to outsound the first's (from within 10 dB of their level there, inside the
// first key's stretch at the earliest), each keyed on its stretch's key, its curve kept where it
// lies. `notes` are in start order; needs the input.
void splitSemitoneSteps (std::vector<SketchNote>& notes, const ClassicExtractRequest& q);

} // namespace tq
