#pragma once

// The standalone program's command line: whether it asks for the self-check.

#include <juce_core/juce_core.h>

namespace tq
{

// True when one of the parameters equals "--selftest" exactly.
bool isSelfTestRequested(const juce::StringArray& args);

} // namespace tq
