#pragma once

// The file base name of a name the user typed: the ten characters a path cannot hold (space,
// "/", "\", ":", "*", "?", the double quote, "<", ">", "|") become "_", then everything but
// ASCII letters, digits, "_" and "-" is dropped; an empty result becomes `fallback`. So a typed
// name never leaves the folder it is saved in.

#include <juce_core/juce_core.h>

namespace tq
{

juce::String safeFileBaseName (const juce::String& name, const juce::String& fallback);

} // namespace tq
