#pragma once

// Where a note of a sound whose attacks swell slowly (a bowed string's) begins when it follows
// another note without a silence: its tone rises so slowly under the release of the note before
// that the level's trough, and the point where its pitch takes over, come up to 150 ms after it
// was played. What marks it is the note before being let go: where the level began to fall into
// that trough. Both note extractors ask it about their finished notes.

#include <vector>

namespace tq
{

// How long the sound's attacks out of silence take to swell (seconds): the median, over its
// attacks (a block 30 dB or more over the quietest of the 50 ms before it, sounding on for 300 ms
// or more), of the time from that block to the first block, 30 ms smoothed, within 6 dB of the
// loudest of its first 300 ms before it falls 6 dB under that (a plucked note let go and struck
// again within them: the second attack is no swell of the first). -1 without such attacks. `db`
// is a short-block level envelope.
double attackSwellSeconds (const std::vector<double>& db, double seconds);

// A sound swells slowly when its attacks take 100 ms or more to come within 6 dB of their level.
constexpr double kSlowSwell = 0.1;

struct NoteSpan
{
    double start = 0.0, end = 0.0;  // seconds into the input
    int key = -1;                   // MIDI, -1 where unknown
};

// The starts of the notes (in start order) that sit in a dip of the level out of the note before:
// the level fell from its loudest of the 250 ms before the dip's trough (the lowest from 50 ms
// before the start to 150 ms after it), and the note begins where the fall passed 1.5 dB under
// that loudest, when that is 30 ms or more before its start and 60 ms or more after the start of
// the note before. In a sound that swells slowly, out of a fall of 5 to 12 dB; in one whose
// attacks take half as long or more, out of a deeper fall into a note on another key that the
// level climbs back from by less than half its depth within the note's next 500 ms: a quieter
// key played at once, held under the release until it fell (a key bowed again is read by its
// stroke's own rules). A deep dip the level climbs further out of is the note before let go well
// before the next (detached): its release fell on alone until the new note came. Gives each
// note's start (unchanged where it does not move). `db` is the input's short-block level
// envelope (`InputLevels::db`), `seconds` a block's length.
std::vector<double> startsAtReleases (const std::vector<NoteSpan>& notes, const std::vector<double>& db, double seconds);

} // namespace tq
