#pragma once

// The update service's answer, read apart from the check that fetches it.

#include "online/OnlineLinks.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

struct UpdateAnswer
{
    juce::String latest;  // the latest version, empty when the answer names none
    juce::String url;     // the download page, empty unless it passes the link rules
};

// Nothing when the answer is no JSON object (or cannot be read at all).
std::optional<UpdateAnswer> readUpdateAnswer (const juce::String& text, const OnlineDomains& domains);

}  // namespace tq
