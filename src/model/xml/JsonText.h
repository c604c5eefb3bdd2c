#pragma once

// Checks on JSON texts that come from outside (settings, tuning, library and guide files).

#include <juce_core/juce_core.h>

namespace tq
{

// True when the text holds a digit run the framework's JSON reader could overflow an integer
// on: 19 or more digits read as an integer part (anything but the fraction of a number with an
// integer part), or 10 or more exponent digits. A
// character after a minus that is no digit counts as digits of its worth, as the reader takes it. Such a text counts as unreadable.
bool hasOverlongJsonNumber (const juce::String& text);

// True when arrays and objects nest deeper than the framework's recursive reader can take
// without running out of stack (256 levels, strings skipped). Such a text counts as unreadable.
bool hasDeepJsonNesting (const juce::String& text);

}  // namespace tq
