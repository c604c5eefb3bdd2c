/*
 * Gathers the build's address macros into one shared object that is made on the first call and
 * lives until the program ends.
 */
#include "app/OnlineDefaults.h"

#ifndef TQ_RELEASE_NOTES_URL
 // The fallbacks let the initialiser below compile when the build defines none of the macros.
 #define TQ_RELEASE_NOTES_URL ""
#endif
#ifndef TQ_NEWS_URL
 #define TQ_NEWS_URL ""
#endif
#ifndef TQ_UPDATE_URL
 #define TQ_UPDATE_URL ""
#endif
#ifndef TQ_PING_URL
 #define TQ_PING_URL ""
#endif
#ifndef TQ_DOWNLOAD_PAGE_URL
 #define TQ_DOWNLOAD_PAGE_URL ""
#endif
#ifndef TQ_DOWNLOAD_SITE_NAME
 #define TQ_DOWNLOAD_SITE_NAME ""
#endif
#ifndef TQ_MAKER_DOMAINS
 #define TQ_MAKER_DOMAINS ""
#endif
#ifndef TQ_STORAGE_DOMAIN
 #define TQ_STORAGE_DOMAIN ""
#endif

namespace tq
{

const OnlineDefaults& builtInOnlineDefaults()
{
    // The values are matched to the fields of OnlineDefaults by order alone, so a field added or
    // moved there has to be added or moved here too.
    static const OnlineDefaults defaults {
        juce::String (TQ_RELEASE_NOTES_URL).trim(),  juce::String (TQ_NEWS_URL).trim(),
        juce::String (TQ_UPDATE_URL).trim(),         juce::String (TQ_PING_URL).trim(),
        juce::String (TQ_DOWNLOAD_PAGE_URL).trim(),  juce::String (TQ_DOWNLOAD_SITE_NAME).trim(),
        juce::String (TQ_MAKER_DOMAINS).trim(),      juce::String (TQ_STORAGE_DOMAIN).trim(),
    };
    return defaults;
}

} // namespace tq
