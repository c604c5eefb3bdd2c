#pragma once

// Which outside addresses the news and update notice may open or fetch. An address passes only
// when it is a plain https address (no user part, no spaces, backslashes, control or non-ASCII
// characters, a numeric port at most) whose host is one of the listed domains or ends with "."
// and one of them. What passes is rebuilt from its parts, so what is opened is what was checked.

#include <juce_core/juce_core.h>

namespace tq
{

struct OnlineDomains
{
    juce::StringArray maker;   // the maker's own domains (links and pictures)
    juce::String storage;      // the storage domain of the online service (pictures only, sub-domains)
};

// The rebuilt address (host in lower case) when the link is allowed, else empty.
juce::String checkedLinkAddress (const juce::String& url, const OnlineDomains& domains);

// The same for a picture address: a link that passes, or an https address whose host ends with
// "." and the storage domain (the storage domain itself is not enough).
juce::String checkedImageAddress (const juce::String& url, const OnlineDomains& domains);

inline bool isAllowedLinkHost (const juce::String& url, const OnlineDomains& domains)
{
    return checkedLinkAddress (url, domains).isNotEmpty();
}

inline bool isAllowedImageHost (const juce::String& url, const OnlineDomains& domains)
{
    return checkedImageAddress (url, domains).isNotEmpty();
}

// A comma, semicolon or space separated list of domains, lower-cased, empty entries dropped.
juce::StringArray parseDomainList (const juce::String& text);

} // namespace tq
