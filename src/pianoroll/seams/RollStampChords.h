#pragma once

// The Stamp tool's chord tables, which the stamps feature keeps: seven families (Single,
// Intervals, Triads, 7ths, Extended, Special, Custom), each an ordered list of chords given
// by their intervals in semitones above the root. Null: the wheel cannot step chords.

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

class RollStampChords
{
public:
    virtual ~RollStampChords() = default;
    virtual int chordCount (int family) const = 0;
    virtual std::vector<int> chordIntervals (int family, int chord) const = 0;
    virtual juce::String familyName (int family) const = 0;
    virtual juce::String chordName (int family, int chord) const = 0;
};

} // namespace tq
