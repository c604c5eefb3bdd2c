/*
 * Reads the version and the page separately: a refused or missing address leaves the url empty but
 * does not discard the version.
 */
#include "online/UpdateAnswer.h"

#include "model/xml/JsonText.h"

namespace tq
{

std::optional<UpdateAnswer> readUpdateAnswer (const juce::String& text, const OnlineDomains& domains)
{
    const auto root = readOutsideJson (text).value;
    if (! root.isObject())
        return std::nullopt;
    return UpdateAnswer { root.getProperty ("latest", {}).toString(),
                          checkedLinkAddress (root.getProperty ("url", {}).toString(), domains) };
}

}  // namespace tq
