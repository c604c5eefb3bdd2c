#pragma once

// Synth MPE guide records: the built-in table compiled in from resources/synth_guides.tsv and
// the downloaded guide list, both ordered maps from a lower-case synth name to a record.

#include <juce_core/juce_core.h>

#include <map>

namespace tq
{

struct SynthGuide
{
    int tier = 3;             // 0 MPE compatible, 1 basic MIDI only, 2 not compatible / effects, 3 unknown
    juce::String text;        // a plain note, or steps joined by U+001F (one step ends in U+001F)
    juce::String displayName; // the quick scan's name for a bundle this record finds; built-in rows only
};

// Keys compare by code point (juce::String's operator<).
using SynthGuideMap = std::map<juce::String, SynthGuide>;

// The unit separator that joins setup steps.
inline constexpr juce::juce_wchar guideStepSeparator = 0x1f;

// The built-in table, parsed once from the compiled-in data.
const SynthGuideMap& builtInSynthGuides();

// Parses the table's text form (key, tier, text, display name separated by tabs; lines
// starting with "#" are comments).
SynthGuideMap parseBuiltInGuideTable (const juce::String& data);

// Exact key, else the longest map key that is a prefix of key, else the longest map key that
// starts with key (first in key order among equals); nullptr when none.
const SynthGuide* findSynthGuide (const SynthGuideMap& map, const juce::String& key);

// Trailing separators removed, the rest replaced by "; ".
juce::String joinWithSemicolons (const juce::String& text);

// "synth_guides_remote.json" in the application-data folder; empty when that is unknown.
juce::File getRemoteGuidesFile();

// Reads a guide document (an array of entries, or an object whose "entries" is one) into map.
// False, with the map untouched, when it is not a guide document.
bool parseSynthGuides (const juce::String& jsonText, SynthGuideMap& map);

} // namespace tq
