#pragma once

// Numbers in the voice engine's XML elements: floats written with nine significant digits (they
// read back to the same float); a value that does not parse, or is not finite, leaves the field.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

juce::String formatVoiceFloat(float value);
// The text as a finite float, or nothing when it is not a number.
std::optional<float> parseVoiceFloat(const juce::String& text);
// The attribute as a finite float, or nothing when it is missing or not a number.
std::optional<float> readVoiceFloat(const juce::XmlElement& e, const char* name);
// The attribute as an integer (optional sign and digits, nothing else), or nothing.
std::optional<int> readVoiceInt(const juce::XmlElement& e, const char* name);

}  // namespace tq
