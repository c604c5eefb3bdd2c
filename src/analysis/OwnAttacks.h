#pragma once

// Where a note that takes over from a tone that beats begins: where its key's own partials come
// in, not where the level climbed out of the beat's trough; and where a quiet note under the
// release of the note before begins. Read by the native note builder.

#include <cstdint>

namespace tq
{

// A tone of two voices beats: its level sinks deep and climbs back inside a held note, and a
// climb out of a trough just before the next key's attack reads as that attack's rise, the new
// note begun up to 100 ms before it sounds. The keys' own partials (each key's off every partial
// of the other, a 64 ms window) tell: where at t its key's (`pitch`) partials lie 15 dB or more
// under their top of the 250 ms after it (up to `end`), and the key before (`before`) sounds
// there 12 dB or more under its own top up to where the new key's partials come within 6 dB of
// theirs (a window centred on an attack reads half of it, 6 dB under), or over the 150 ms
// before t too where it climbs 6 dB after t (a key let go as it climbs out of the trough reads
// only part of that climb after t),
// those held 12 dB under their top and 10 dB under the key before until 30 ms before that, the
// note begins there, when that is 30 to 150 ms after t. Seconds into the input x (n samples at `rate`); t when not so.
double ownAttackStart (const float* x, std::int64_t n, double rate, double t, double end, int pitch, int before);

// A quiet note on another key that takes over under the release of the note before, as loud or
// louder, has no attack of its own in the sound's level, and the pitch frames read it only once
// that release has faded, up to 0.3 s after it sounds. Its key's own partials tell (those a
// 64 ms window holds apart from every partial of the key before's up to their fourth: a saw's
// high partial a bin from one of them leaks into it as loud as a quiet note,
// `resolvedKeyLevelDb`): where, back from t up to 400 ms (not before `from`), they climb from
// 12 dB or more under their top (up to 100 ms after t, not past `end`) to within 6 dB of it in
// 100 ms or less, and stay there 40 ms (a beat of the tone before lifts them only for a moment),
// out of a floor of 60 ms 12 dB or more under that top where the key before (`before`)
// outsounds them by 10 dB, the note begins where they passed 12 dB under their top, when that
// is 30 ms or more before t.
// Seconds into the input x (n samples at `rate`); t when not so.
double quietAttackStart (const float* x, std::int64_t n, double rate, double from, double t, double end, int pitch, int before);

} // namespace tq
