#pragma once

// The header of a Scala keyboard map (".kbm") and its use on a tuning: where degree 0 sits
// and which frequency the reference note has. The key-by-key mapping lines are not read.

#include "tuning/Tuning.h"

#include <juce_core/juce_core.h>

namespace tq
{

struct KbmHeader
{
    bool ok = false;
    juce::String problem;  // why a map with a readable header is refused: "declares -1 keys"
    int mapSize = 0;
    int middleNote = 60;
    int referenceNote = 69;
    double referenceFrequency = 440.0;
};

// Values are the first word of each line that is neither blank nor a "!" comment; fewer
// than six values, a note outside 0..127, a frequency of 0 or below, or a map size below 0
// or above kMaxScalaNotes (`problem` says so) is not ok.
KbmHeader parseKbmHeader (const juce::String& text);

// The tuning with the map's middle note as degree 0 and the shift that gives the reference
// note its frequency; a tuning without scale degrees becomes a twelve-degree scale first.
// Named "<name> @ <mapName>", category "Custom", not root-dependent, not built in.
Tuning applyKbmToTuning (const Tuning& base, const KbmHeader& header, const juce::String& mapName);

} // namespace tq
