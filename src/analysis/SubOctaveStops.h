#pragma once

// A tone read an octave under its key: a pipe organ's stop an octave under the key, as loud as
// the key's own, gives the tone a partial there, and a period read over all partials takes it.

#include <cstdint>

namespace tq
{

// Whether a tone read on `key` over seconds [from, to] of the input sounds the key an octave over
// it, with a stop an octave under that key. Its partials 0.5 to 8 of `key` are read as each one's
// median over five windows of about 93 ms from 80 ms into the tone to 50 ms before its end, over
// the first three of which the tone holds its level within 6 dB (a struck or plucked tone dies
// away): the
// even ones (the partials of the key an octave up) outsound the odd ones 3, 5 and 7 by 12 dB or
// more (their mean powers); each odd one but one lies 10 dB or more under both its neighbours;
// that key's own fundamental (the second partial) lies no more than 6 dB over the first nor 5 dB
// under it (the stop as loud as the key; a flute's fundamental outsounds its octave further); and nothing sounds an octave under the reading
// within 10 dB of it (a reading of the key's octave has the key there). A tone on its key has
// its odd partials (a clarinet's outsound the even ones), a vowel's formant lifts one partial
// alone, and an organ whose octave stops sound over its key, with no partial between, has its
// octave 6 dB or more over its fundamental.
bool soundsAnOctaveOver (const float* x, std::int64_t n, double rate, double from, double to, int key);

} // namespace tq
