/*
 * Fetches one address, following redirects itself, and lets another thread cancel the work. For
 * each hop httpRequest checks the address and the gate, opens a stream and keeps it registered
 * through a GateEntry while it is in use. StreamGate::close cancels the registered streams and
 * turns new ones away until reopen. One mutex guards the gate's list and flag, and a failed,
 * cancelled or refused request ends as an empty optional.
 */
#include "online/HttpFetch.h"

namespace tq
{

// Must be declared after its stream, as in httpRequest: it is then destroyed first and takes the
// stream off the list while the stream still exists.
class GateEntry
{
public:
    GateEntry (StreamGate& g, juce::WebInputStream& s) : gate (g), stream (&s) { added = gate.add (stream); }
    ~GateEntry()
    {
        if (added)
            gate.remove (stream);
    }
    bool admitted() const noexcept { return added; }

private:
    StreamGate& gate;
    juce::WebInputStream* stream;
    bool added = false;
};

bool StreamGate::isClosed() const
{
    const std::lock_guard<std::mutex> l (lock);
    return closed;
}

// Flag and cancelling share one lock, so a stream is either on the list and cancelled or refused
// by add. A GateEntry waiting in remove keeps its stream alive until the loop is done.
void StreamGate::close()
{
    const std::lock_guard<std::mutex> l (lock);
    closed = true;
    for (auto* s : open)
        s->cancel();
}

void StreamGate::reopen()
{
    const std::lock_guard<std::mutex> l (lock);
    closed = false;
}

bool StreamGate::add (juce::WebInputStream* s)
{
    const std::lock_guard<std::mutex> l (lock);
    if (closed)
        return false;
    open.push_back (s);
    return true;
}

void StreamGate::remove (juce::WebInputStream* s)
{
    const std::lock_guard<std::mutex> l (lock);
    open.erase (std::remove (open.begin(), open.end(), s), open.end());
}

namespace
{

bool schemeAllowed (const juce::String& address, bool allowPlainHttp)
{
    if (address.startsWithIgnoreCase ("https://"))
        return true;
    return allowPlainHttp && address.startsWithIgnoreCase ("http://127.0.0.1:");
}

// A Location header against the address it came from.
juce::String resolveLocation (const juce::String& from, const juce::String& location)
{
    if (location.startsWithIgnoreCase ("https://") || location.startsWithIgnoreCase ("http://"))
        return location;
    const int schemeEnd = from.indexOf ("://");
    if (schemeEnd < 0)
        return {};
    if (location.startsWith ("//"))
        return from.substring (0, schemeEnd + 1) + location;
    // The search starts behind the scheme's own slashes, which would otherwise be taken for the
    // path.
    const int pathStart = from.indexOf (schemeEnd + 3, "/");
    const auto origin = pathStart < 0 ? from : from.substring (0, pathStart);
    if (location.startsWithChar ('/'))
        return origin + location;
    return {};  // relative paths are not used by the services we talk to
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

std::optional<HttpResponse> httpRequest (const HttpRequest& request, StreamGate& gate)
{
    auto address = request.address;
    for (int hop = 0; hop <= request.maxRedirects; ++hop)
    {
        if (! schemeAllowed (address, request.allowPlainHttp) || gate.isClosed())
            return std::nullopt;
        juce::URL url (address);
        // The body goes out on the first hop only; followed redirects are sent without it.
        const bool post = request.postBody.isNotEmpty() && hop == 0;
        if (post)
            url = url.withPOSTData (request.postBody);
        juce::WebInputStream stream (url, post);
        stream.withConnectionTimeout (request.connectTimeoutMs).withNumRedirectsToFollow (0);
        if (request.extraHeaders.isNotEmpty())
            stream.withExtraHeaders (request.extraHeaders);
        GateEntry entry (gate, stream);
        if (! entry.admitted() || ! stream.connect (nullptr))
            return std::nullopt;

        const int status = stream.getStatusCode();
        if (isRedirect (status))
        {
            address = resolveLocation (address, stream.getResponseHeaders()["Location"].trim());
            if (address.isEmpty())
                return std::nullopt;
            continue;
        }

        HttpResponse response;
        response.status = status;
        juce::MemoryOutputStream out (response.body, false);
        char buffer[8192];
        for (;;)
        {
            const auto n = stream.read (buffer, sizeof (buffer));
            if (n <= 0)
                break;
            // Tested before writing, so a body of exactly maxBodyBytes still passes.
            if (out.getDataSize() + static_cast<size_t> (n) > static_cast<size_t> (request.maxBodyBytes))
                return std::nullopt;
            out.write (buffer, static_cast<size_t> (n));
        }
        // Trims response.body to the bytes written. This has to precede the return, since out is
        // destroyed only after the result has been made.
        out.flush();
        // A broken or cancelled read ends the loop just as the end of the body does; this keeps a
        // partial body from being returned.
        if (stream.isError() || gate.isClosed())
            return std::nullopt;
        return response;
    }
    return std::nullopt;  // too many redirects
}

} // namespace tq
