#pragma once

// Edits of a finished note's times that the native note builder's passes share.

#include "analysis/ExtractTypes.h"

#include <functional>
#include <vector>

namespace tq
{

// Begins n at `start` beats (earlier than its start), its bends kept where they lie in time.
void startNoteEarlier (ExtractedNote& n, double start);

// Ends n at `at` beats into it, its bends up to there kept (nothing when `at` lies outside it).
void endNoteAt (ExtractedNote& n, double at);

// Cuts n at `at` beats into it (inside it): n keeps the bends up to there, the note returned the
// rest, its first point read where the cut lies.
ExtractedNote cutNoteAt (ExtractedNote& n, double at);

// a lengthened to end where n ends (on its key, beginning after a's start), n's bends following
// a's along the note they make together.
void joinNoteInto (ExtractedNote& a, const ExtractedNote& n);

// Whether n, sounding from `begins` to `ends` (seconds), holds one key over the `side` seconds
// either side of t (within it).
bool keepsItsKeyOver (const ExtractedNote& n, double begins, double ends, double t, double side);

// Each note split at the moments (seconds) `cuts` gives for it from its start and end (seconds)
// where it keeps its key over the 120 ms either side, the second part begun there (the input
// heard from `startBeat` at `tempo`).
void splitNotesWhereTheyKeepTheirKey (std::vector<ExtractedNote>& notes, double startBeat, double tempo,
                                      const std::function<std::vector<double> (const ExtractedNote& n, double from, double to)>& cuts);

// The velocity of a note whose attack peaks at `db` (dBFS): 40 at -40 dB and under, 127 at -6 dB
// and over.
int velocityOfAttackDb (double db);

// n's bend in cents at `position` (0..1 of its length), read between its points; its cents
// offset when it has none.
double noteCentsAt (const ExtractedNote& n, double position);

} // namespace tq
