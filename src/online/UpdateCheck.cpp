/*
 * Runs the update check on a worker and keeps its result for other threads. startCheckOnce starts
 * the thread, checkForUpdates fetches, and applyAnswer stores the strings under the lock, where
 * the getters copy them. The available flag is atomic and read without the lock. A failed request
 * or unreadable answer leaves everything as it was.
 */
#include "online/UpdateCheck.h"

#include "online/OnlineShutdown.h"
#include "app/AppSettings.h"
#include "online/UpdateAnswer.h"

#include <algorithm>
#include <climits>

namespace tq
{

// Each piece is read up to its first non-digit: "1.10-beta.x" gives 1, 10, 0, 0. A letter before
// the digits makes the piece 0, so "v2.1" gives 0, 1, 0, 0.
VersionNumber parseVersion (const juce::String& text)
{
    VersionNumber v { 0, 0, 0, 0 };
    juce::StringArray pieces;
    pieces.addTokens (text, ".", {});
    for (int i = 0; i < 4 && i < pieces.size(); ++i)
    {
        const auto piece = pieces[i].trimStart();
        auto p = piece.getCharPointer();
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = (p.getAndAdvance() == '-');
        long long value = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Capping at every step keeps the multiplication from overflowing on long digit runs.
            // The cap is one above INT_MAX so that INT_MIN can still be reached with a minus.
            value = std::min<long long> (value * 10 + (p.getAndAdvance() - '0'), static_cast<long long> (INT_MAX) + 1);
        }
        value = negative ? -value : value;
        v[static_cast<size_t> (i)] = static_cast<int> (std::clamp<long long> (value, INT_MIN, INT_MAX));
    }
    return v;
}

UpdateConfig updateConfigFromSettings (const AppSettings& settings, const juce::String& runningVersion)
{
    UpdateConfig c;
    c.address = settings.updateCheckAddress;
    c.downloadPage = settings.downloadPageAddress;
    c.domains = { parseDomainList (settings.makerDomains), settings.storageDomain.trim().toLowerCase() };
    c.runningVersion = runningVersion;
    return c;
}

UpdateInfo::~UpdateInfo()
{
    stop();
}

void UpdateInfo::applyAnswer (const juce::String& text, const UpdateConfig& config)
{
    const auto answer = readUpdateAnswer (text, config.domains);
    if (! answer)
        return;
    const std::lock_guard<std::mutex> l (lock);
    // A refused address clears the earlier one, and getDownloadUrl then falls back to the default
    // page.
    downloadUrl = answer->url;
    if (answer->latest.isNotEmpty())
    {
        latestVersion = answer->latest;
        // The flag is only ever set, never cleared. It follows the version within the lock, so
        // whoever sees it and then asks for the version gets a filled one.
        if (isNewerVersion (answer->latest, config.runningVersion))
            updateAvailable = true;
    }
}

void UpdateInfo::checkForUpdates (const UpdateConfig& config)
{
    if (config.address.isEmpty())
        return;
    HttpRequest request;
    request.address = config.address;
    request.connectTimeoutMs = 5000;
    request.maxBodyBytes = 64 * 1024;
    request.allowPlainHttp = config.allowPlainHttp;
    if (const auto response = httpRequest (request, gate); response && response->status == 200)
        applyAnswer (response->text(), config);
}

void UpdateInfo::startCheckOnce (const UpdateConfig& config)
{
    // The exchange lets one caller through even when several come at once. A call without an
    // address also uses up the single start.
    if (started.exchange (true))
        return;
    {
        // Stored before the address is tested, so the download page is known even when no check
        // runs.
        const std::lock_guard<std::mutex> l (lock);
        defaultPage = config.downloadPage;
    }
    if (config.address.isEmpty() || gate.isClosed())
        return;
    try
    {
        // The worker gets its own copy of the configuration but uses this object directly, so stop
        // must join it before the object goes.
        worker = std::thread ([this, config] { checkForUpdates (config); });
    }
    catch (const std::system_error&)
    {
    }
}

void UpdateInfo::stop()
{
    // Closed before the join, which would otherwise wait until the request ended by itself. A
    // second call finds no joinable thread and does nothing more.
    gate.close();
    if (worker.joinable())
        worker.join();
}

juce::String UpdateInfo::getDownloadUrl() const
{
    const std::lock_guard<std::mutex> l (lock);
    return downloadUrl.isNotEmpty() ? downloadUrl : defaultPage;
}

juce::String UpdateInfo::getLatestVersion() const
{
    const std::lock_guard<std::mutex> l (lock);
    return latestVersion;
}

UpdateInfo& getUpdateInfo()
{
    static UpdateInfo info;
    stopOnlineWorkersAtShutdown();
    return info;
}

} // namespace tq
