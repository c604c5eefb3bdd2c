// Feeds arbitrary bytes, as a fetch hands them on, to the readers of the release notes, the
// news and the update answer. None may crash, and what they keep must follow their limits and
// link rules.

#include "FuzzInput.h"
#include "online/HttpFetch.h"
#include "online/OnlineLinks.h"
#include "online/ReleaseNotes.h"
#include "online/UpdateAnswer.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace
{

using tq::fuzz::check;

const tq::OnlineDomains domains { { "example.org" }, "storage.example.com" };

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    tq::HttpResponse response;
    response.body.append (data, size);
    const auto text = response.text();  // as the fetch hands it on

    const auto versions = tq::parseReleaseNotesDocument (text);
    check (versions.size() <= 15);
    for (const auto& v : versions)
        check (v.version.isNotEmpty() && ! v.sections.empty());

    if (const auto items = tq::parseNewsDocument (text, domains))
        for (const auto& item : *items)
        {
            check (item.id.isNotEmpty() && item.title.isNotEmpty());
            check (item.ctaUrl.isEmpty() || tq::checkedLinkAddress (item.ctaUrl, domains) == item.ctaUrl);
        }

    if (const auto answer = tq::readUpdateAnswer (text, domains))
        check (answer->url.isEmpty() || tq::checkedLinkAddress (answer->url, domains) == answer->url);
    return 0;
}
