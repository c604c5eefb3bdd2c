/*
 * Turns outside text into an address that may be used, or into an empty string. splitHttpsAddress
 * does all the syntax checks and cuts the address into parts, the two public checks compare only
 * the host with the configured domains, and rebuild joins the parts again. No state is kept, so a
 * caller must use the returned text and not the one it passed in.
 */
#include "online/OnlineLinks.h"

namespace tq
{

namespace
{

struct AddressParts
{
    juce::String host, port, rest;  // rest starts with "/", "?" or "#", or is empty
};

bool isPlainAddressCharacter (juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return juce::String ("-._~:/?#[]@!$&'()*+,;=%").containsChar (c);
}

bool isHostCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The host ends at the first "/", "?" or "#" and the port follows a colon: after the scheme,
// "A.b:81/x?y" gives host "a.b", port "81" and rest "/x?y". Only the host is lower-cased, because
// paths and queries can depend on case.
std::optional<AddressParts> splitHttpsAddress (const juce::String& url)
{
    if (url.length() > 2048 || ! url.startsWithIgnoreCase ("https://"))
        return std::nullopt;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isPlainAddressCharacter (*p))
            return std::nullopt;

    const auto afterScheme = url.substring (8);
    const int end = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? afterScheme : afterScheme.substring (0, end);
    AddressParts parts;
    parts.rest = end < 0 ? juce::String() : afterScheme.substring (end);
    if (authority.containsAnyOf ("@[]"))
        return std::nullopt;  // a user part or a literal address
    const int colon = authority.indexOfChar (':');
    parts.host = (colon < 0 ? authority : authority.substring (0, colon)).toLowerCase();
    if (colon >= 0)
    {
        parts.port = authority.substring (colon + 1);
        if (parts.port.isEmpty() || ! parts.port.containsOnly ("0123456789") || parts.port.length() > 5)
            return std::nullopt;
    }
    if (parts.host.isEmpty() || parts.host.startsWithChar ('.') || parts.host.endsWithChar ('.')
        || parts.host.contains (".."))
        return std::nullopt;
    for (auto p = parts.host.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isHostCharacter (*p))
            return std::nullopt;
    return parts;
}

juce::String rebuild (const AddressParts& parts)
{
    return "https://" + parts.host + (parts.port.isEmpty() ? juce::String() : ":" + parts.port) + parts.rest;
}

// The added dot makes the match begin at a label: for domain "b.c", host "a.b.c" passes and "ab.c"
// does not. An empty domain, as an unset setting gives, matches nothing.
bool hostIsOrEndsWith (const juce::String& host, const juce::String& domain, bool equalAllowed)
{
    if (domain.isEmpty())
        return false;
    if (host == domain)
        return equalAllowed;
    return host.endsWith ("." + domain);
}

} // namespace

juce::String checkedLinkAddress (const juce::String& url, const OnlineDomains& domains)
{
    const auto parts = splitHttpsAddress (url);
    if (! parts)
        return {};
    for (const auto& d : domains.maker)
        if (hostIsOrEndsWith (parts->host, d.toLowerCase(), true))
            return rebuild (*parts);
    return {};
}

juce::String checkedImageAddress (const juce::String& url, const OnlineDomains& domains)
{
    if (auto link = checkedLinkAddress (url, domains); link.isNotEmpty())
        return link;
    const auto parts = splitHttpsAddress (url);
    if (parts && hostIsOrEndsWith (parts->host, domains.storage.toLowerCase(), false))
        return rebuild (*parts);
    return {};
}

juce::StringArray parseDomainList (const juce::String& text)
{
    juce::StringArray list;
    // Two separators in a row give an empty token: "A.b; c.d" becomes "a.b", "", "c.d", and the
    // empty one is removed below.
    list.addTokens (text.toLowerCase(), ",; ", {});
    list.trim();
    list.removeEmptyStrings();
    return list;
}

} // namespace tq
