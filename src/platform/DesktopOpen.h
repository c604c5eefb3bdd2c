#pragma once

// Opening a web page in the user's browser and a folder in the file manager: "xdg-open" is
// started with an argument array (never through a shell) and reaped on a thread of its own.
// Only https addresses made of plain address characters and folders that exist are opened.

#include <juce_core/juce_core.h>

namespace tq::platform
{

// True when the text is an https address with a host, no user part and only the unreserved,
// reserved and percent characters of an address (no spaces, quotes, backslashes or controls).
bool isOpenableWebAddress (const juce::String& url);

// Starts "xdg-open" (the first on PATH) with the address as its only argument; false when the
// address is refused or nothing could be started.
bool openWebAddress (const juce::String& url);

// The same for an existing folder, given by its full path.
bool openFolder (const juce::File& folder);

} // namespace tq::platform
