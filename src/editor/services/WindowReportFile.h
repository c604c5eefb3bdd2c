#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The window report file's text: the report, then "host_fit" and "host_scale_calls" lines
// ("none" for an empty note).
juce::String windowReportFileText (const juce::String& report, const juce::String& hostFit, const juce::String& hostScaleCalls);

} // namespace tq
