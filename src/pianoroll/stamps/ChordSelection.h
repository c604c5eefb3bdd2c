#pragma once

// The Stamp tool's chord choice and voicing options: the one record the palette, the
// collapsed bar, the wheel, the placement, the builder and the audition read and write.
// Reset with the roll; never saved.

namespace tq
{

struct RollChordSelection
{
    int chordFamilyIndex = 2;  // Triads
    int chordIndex = 0;
    int chordInversion = 0;    // 0..3
    bool chordBassEnabled = false;
    bool chordBassBelow = true;  // false: "Root is bass"
    bool chordArpEnabled = false;
    bool chordArpIncludesBass = false;
    int chordArpRateIndex = 3;  // into kChordArpSteps
    int chordArpRateType = 0;   // straight, dotted, triplet
    int chordArpPattern = 0;    // up, down, up-down, down-up, converge, random
    int chordArpOctaves = 1;
    double chordArpGate = 0.8;
    // Set by every change of family, chord, inversion or bass mode; the builder clears it.
    bool chordSelectionChanged = false;
    bool chordPreviewEnabled = true;
};

} // namespace tq
