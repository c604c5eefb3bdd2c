#pragma once

// The words that rate a synth's MPE setup text, and the advice a loaded synth gets from the
// plug-in catalogue and the guide tables. Pure functions, message thread or any thread.

#include "hosting/PluginScanner.h"

#include <juce_core/juce_core.h>

namespace tq
{

// On lower-case text: "ready", "out of the box" or "mpe presets".
bool adviceSaysMpeReady (const juce::String& lowerText);
// On lower-case text: "no mpe", "not supported" or "basic midi only".
bool adviceSaysNoMpe (const juce::String& lowerText);

// "<name> may or may not be MPE compatible.\nPlease refer to <name>'s documentation for MPE
// setup instructions."
juce::String defaultMpeAdvice (const juce::String& synthName);

// The strip's rating of an advice text: 2 no MPE, 0 fully MPE, 3 may or may not, 1 unknown.
int rateMpeAdvice (const juce::String& adviceText);

// The advice for a synth: the catalogue entry of that exact name (ignoring case), else the
// longest catalogue name inside it that carries a note, else the downloaded guide (when its
// text is not blank), else the built-in guide, else the default sentence.
juce::String findMpeAdvice (const juce::String& synthName, const PluginScanner::EntryList& catalogue,
                            const SynthGuideMap& remoteGuides, const SynthGuideMap& builtInGuides);

} // namespace tq
