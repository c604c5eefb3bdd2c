#pragma once

// Scale-folded pitch rows: the summary that decides when the folded rows are rebuilt, and the
// scale-degree text of the row labels.

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace tq
{

struct RollFoldState
{
    // Summary of the inputs of the last rebuild; none before the first.
    std::optional<std::uint64_t> signature;
};

// The summary of the fold's inputs: FNV-1a steps over 1, the root, the scale index and the two
// words of the occupied-row mask, or a fixed value of its own when the fold does not apply.
std::uint64_t computeFoldSignature (bool applies, int root, int scaleIndex, const std::bitset<128>& occupied);

// Text of a row's scale degree, with `flags` the scale's twelve flags counted from the root
// and `relative` the row's pitch class counted from the root (0..11): the degree number, the
// flat sign and the degree above, the sharp sign and the degree below, or relative + 1.
juce::String scaleDegreeText (const std::array<int, 12>& flags, int relative);

// The row of the scale root on an N-division grid: (N + r mod N) mod N with r the root pitch
// class times N / 12, rounded half away from zero.
int edoRootRow (int divisions, int rootPitchClass);

} // namespace tq
