#pragma once

// The classic extractor's reading of its input's short blocks: their levels and onsets.

#include "analysis/ClassicExtractor.h"
#include "analysis/SoundPassages.h"

#include <algorithm>
#include <vector>

namespace tq
{

// The input's short-block levels and their onsets: each run of rising energy, its first block
// and its steepest step, and how far it rose (as the native analysis marks its onsets).
struct InputLevels
{
    std::vector<double> db, bright;
    double seconds = 0.0;  // a block's length
    struct Onset
    {
        int rise = 0, at = 0;
        double strength = 0.0;
        int begins = 0;  // the block after the quietest of the rise up to its steepest step
    };
    std::vector<Onset> onsets;
    // Where one sound gives way to another (`soundPassages`); each passage is read on its own below.
    std::vector<SoundPassage> passages;
    // Per passage, two or more of its troughs read as a note let go and sounded again on its key
    // (`dipReturns`, `reblownReturns`): a sound that dips between its own notes, whose
    // even-toned dips (`evenToneDipTrough`) are read as such too.
    std::vector<char> passageDipsBetweenNotes;
    // Per passage, its attacks out of silence dip inside themselves (`attackDipsInside`): a dip
    // before an attack's own dip is read as the key tongued again (`reattackDip`).
    std::vector<char> passageDipsInsideAttacks;
    // Those of the passage that holds block k.
    bool dipsBetweenNotes (int k) const { return flagAt (passageDipsBetweenNotes, k); }
    bool dipsInsideAttacks (int k) const { return flagAt (passageDipsInsideAttacks, k); }

    static InputLevels of (const ClassicExtractRequest& q);

private:
    bool flagAt (const std::vector<char>& flags, int k) const
    {
        return ! flags.empty() && flags[static_cast<size_t> (std::clamp (passageAt (passages, k), 0, static_cast<int> (flags.size()) - 1))] != 0;
    }
};

} // namespace tq
