#pragma once

// The product's web address, fixed when the program is built (TQ_PRODUCT_WEB_ADDRESS). A build
// without one has no web pages: the menu items and links that lead there are off.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

// The address without a trailing slash; empty when the build has none.
juce::String productWebAddress();

// A page under the address (path starts with a slash); empty when the build has none.
juce::String productWebPage (const juce::String& path);

// Tests replace the built address; an empty optional puts it back.
void setProductWebAddressForTests (std::optional<juce::String> address);

// Shown in the status line where a web page item or link is off.
inline constexpr const char* kNoProductWebAddressHint = "Web pages are off: this build has no web address";
inline constexpr int kNoProductWebAddressHintMs = 2500;

} // namespace tq
