#pragma once

// Where one sound gives way to another in an input: a recording of instruments in turn is read
// passage by passage, so that what a rule measures over a sound's attacks (how they die away or
// dip) is measured over the instrument that plays them and not over the whole file.

#include <functional>
#include <vector>

namespace tq
{

// A stretch of the input's short blocks, [from, to).
struct SoundPassage
{
    int from = 0, to = 0;
};

// Whether a scan's own measures (how the attacks die away, dip) read two stretches apart.
using ReadApart = std::function<bool (const SoundPassage&, const SoundPassage&)>;

// The passages of a short-block level envelope (`db`, and `bright` its `brightLevelsDb`, dB per
// block of `seconds`): the input splits at a rest (250 ms or more 35 dB or more under the
// loudest of the 2 s around it) between two stretches of 3 s or more whose tones differ in
// their balance of high partials (the median, over the blocks within 20 dB of each stretch's
// loudest, of `bright` over `db`) by 4 dB or more, or that `apart` reads apart. A sound of one
// instrument whose phrases the scan reads alike is one passage, the whole input (so is an input
// too short to tell).
std::vector<SoundPassage> soundPassages (const std::vector<double>& db, const std::vector<double>& bright, double seconds,
                                         const ReadApart& apart = {});

// The passage that holds block k (the last one before it in a rest; 0 for none).
int passageAt (const std::vector<SoundPassage>& passages, int k);

} // namespace tq
