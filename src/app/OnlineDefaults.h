#pragma once

// The addresses of the news and update notice as the program was built (CMake cache values
// TQ_RELEASE_NOTES_URL, TQ_NEWS_URL, TQ_UPDATE_URL, TQ_PING_URL, TQ_DOWNLOAD_PAGE_URL,
// TQ_DOWNLOAD_SITE_NAME, TQ_MAKER_DOMAINS, TQ_STORAGE_DOMAIN). All are empty by default: then
// nothing is fetched or sent. The settings start from these values.

#include <juce_core/juce_core.h>

namespace tq
{

struct OnlineDefaults
{
    juce::String releaseNotes, news, updateCheck, usagePing, downloadPage, downloadSiteName, makerDomains,
        storageDomain;
};

const OnlineDefaults& builtInOnlineDefaults();

} // namespace tq
