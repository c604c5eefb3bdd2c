#pragma once

// Where a note on another key begins that was read to start before its own partials come in: a
// reading of where its key came to outsound the key before, taken while that key's partials leak
// into its own (a partial of the key before a semitone under one of the new key's, as the new
// key's level crossed the old one's falling release).

#include <cstdint>

namespace tq
{

// How many partials of `before` reach past the fourth of `pitch` (8 at least, 40 at most): a
// saw's partials go on high, and one of them within a bin of a partial of `pitch` leaks into its
// reading as loud as a quiet note.
int partialsReaching (int pitch, int before);

// Where at t the partials of `pitch` that a 64 ms window holds apart from every partial of
// `before` up to their fourth lie 15 dB or more under their top of the 250 ms after it (up to
// `end`) and stay 12 dB or more under it, outsounded by `before`'s by 10 dB, until they climb
// from 15 dB under it to within 6 dB of it in 40 ms or less (an attack, no swell), the note begins where
// that climb passed 12 dB under their top, when that is 50 to 150 ms after t (a flute's chiff
// sounds up to 50 ms before its tone), and the keys lie more than a semitone apart. Seconds into
// the input x (n samples at `rate`); t when not so.
double resolvedAttackStart (const float* x, std::int64_t n, double rate, double t, double end, int pitch, int before);

} // namespace tq
