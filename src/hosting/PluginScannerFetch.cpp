// The guide list: read from the saved file, then downloaded once per scanner over HTTPS and
// handed to the message thread.

#include "hosting/PluginScanner.h"
#include "platform/OutsideFile.h"

#include <juce_events/juce_events.h>

#ifndef TQ_GUIDE_LIST_URL
 #define TQ_GUIDE_LIST_URL ""
#endif

namespace tq
{

namespace
{
std::mutex addressLock;

// Returns a reference to the one shared string, so callers hold addressLock for as long as they
// use it.
juce::String& guideListAddress()
{
    static juce::String address (TQ_GUIDE_LIST_URL);
    return address;
}

// JUCE's web stream (libcurl, certificates checked), no redirects, body capped.
std::optional<juce::String> fetchWithWebStream (const PluginScanner::GuideRequest& request,
                                                const std::function<void (std::function<void()>)>& setCancel)
{
    const bool https = request.address.startsWithIgnoreCase ("https://");
    const bool plainAllowed = request.allowPlainHttp && request.address.startsWithIgnoreCase ("http://");
    if (! https && ! plainAllowed)
        return std::nullopt;

    // Shared with the cancel function below, so a cancel arriving from another thread still finds
    // a living stream.
    auto stream = std::make_shared<juce::WebInputStream> (juce::URL (request.address), false);
    // Must be set before connect. With no redirects followed, a redirect answer fails the test for
    // status 200 and gives no body.
    stream->withConnectionTimeout (request.connectTimeoutMs).withNumRedirectsToFollow (0);
    setCancel ([stream] { stream->cancel(); });
    std::optional<juce::String> body;
    if (stream->connect (nullptr) && stream->getStatusCode() == 200)
    {
        juce::MemoryOutputStream out;
        char buffer[8192];
        bool tooLarge = false;
        for (;;)
        {
            const auto n = stream->read (buffer, sizeof (buffer));
            if (n <= 0)
                break;
            // Checked before writing, so the buffer never passes the cap. With the default of
            // 524288 bytes, 64 full reads of 8192 fit exactly and one more byte is too much.
            if (out.getDataSize() + static_cast<size_t> (n) > static_cast<size_t> (request.maxBodyBytes))
            {
                tooLarge = true;
                break;
            }
            out.write (buffer, static_cast<size_t> (n));
        }
        // An oversized or broken transfer gives no body at all, not a shortened one that might
        // still parse.
        if (! tooLarge && ! stream->isError())
            body = out.toUTF8();
    }
    setCancel ({});
    return body;
}
} // namespace

void PluginScanner::setGuideListAddress (const juce::String& address)
{
    const std::lock_guard<std::mutex> lock (addressLock);
    guideListAddress() = address;
}

PluginScanner::GuideFetcher PluginScanner::webStreamFetcher()
{
    return fetchWithWebStream;
}

void PluginScanner::setGuideFetcher (GuideFetcher fetcher)
{
    // No lock guards this member and the guide thread reads it, so it has to be set before that
    // thread starts.
    guideFetcher = std::move (fetcher);
}

void PluginScanner::startGuideFetch()
{
    // Quick scan, deep scan and cache load all call this, possibly at the same time; the exchange
    // lets exactly one through. The flag is not reset, so a failed download is not retried by this
    // scanner.
    if (guideFetchStarted.exchange (true))
        return;

    if (const auto saved = getRemoteGuidesFile(); saved != juce::File() && saved.existsAsFile())
    {
        SynthGuideMap map;
        // Parsed into a local map, so an unreadable saved list leaves remoteGuides as it was.
        if (parseSynthGuides (platform::loadOutsideFileText (saved), map))
        {
            const std::lock_guard<std::recursive_mutex> lock (listMutex);
            remoteGuides = std::move (map);
        }
    }
    {
        const std::lock_guard<std::mutex> lock (addressLock);
        if (guideListAddress().isEmpty())
            return; // no address built in: only the saved list is used
    }
    if (guideThread.joinable())
        guideThread.join();
    guideThread = std::thread ([this] { fetchRemoteSynthGuides(); });
}

void PluginScanner::fetchRemoteSynthGuides()
{
    if (stopRequested)
        return;
    GuideRequest request;
    {
        const std::lock_guard<std::mutex> lock (addressLock);
        request.address = guideListAddress();
    }
    request.allowPlainHttp = allowPlainHttp;
    const auto state = asyncState;
    const auto setCancel = [this, state] (std::function<void()> cancel)
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        // A stop that came first cancels at once; otherwise stopAndJoin finds it here.
        if (stopRequested && cancel)
            cancel();
        // An empty function clears the slot. After a stop nothing is stored, since stopAndJoin may
        // already have looked here.
        state->cancelDownload = stopRequested ? nullptr : std::move (cancel);
    };

    try
    {
        const auto body = guideFetcher ? guideFetcher (request, setCancel) : fetchWithWebStream (request, setCancel);
        // Cleared here too, in case the fetcher did not do so, so that a later stop does not call
        // into a finished request.
        setCancel ({});
        if (! body.has_value() || body->isEmpty() || stopRequested)
            return;
        SynthGuideMap map;
        // Parsing comes before the write, so a reply that is no guide list does not replace the
        // saved one.
        if (! parseSynthGuides (*body, map))
            return;
        // Line ends are first reduced to LF; otherwise an existing CR LF would turn into CR CR LF.
        const auto crlf = body->replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString();
        writeScanFile (getRemoteGuidesFile(), juce::MemoryBlock (crlf.data(), crlf.size()));
        if (stopRequested)
            return;
        juce::MessageManager::callAsync ([state, map = std::move (map)]
        {
            // Held for the whole install, so stopAndJoin cannot detach the scanner halfway. The
            // list-changed callback therefore runs under this mutex and must not call stopAndJoin.
            const std::lock_guard<std::mutex> lock (state->mutex);
            if (state->scanner != nullptr && ! state->scanner->isStopRequested())
                state->scanner->installRemoteGuides (map);
        });
    }
    catch (...)
    {
        // An exception leaving a thread's function would end the process, so a failed fetch stops
        // here and the guides already loaded stay in use.
        setCancel ({});
    }
}

} // namespace tq
