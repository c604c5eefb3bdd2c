#pragma once

// One HTTPS request of the news and update notice through the framework's web stream (libcurl,
// certificates checked). Redirects are followed here, at most five and only to https, since
// the framework's own following would also go to plain http. Bodies are capped. A request can
// be cancelled from another thread through the StreamGate it was started under.

#include "platform/OutsideFile.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>
#include <vector>

namespace tq
{

// The open streams of a group of workers; close() cancels them and refuses new ones.
class StreamGate
{
public:
    bool isClosed() const;
    void close();
    // Re-opens a closed gate (tests).
    void reopen();

private:
    friend class GateEntry;
    bool add (juce::WebInputStream*);
    void remove (juce::WebInputStream*);

    mutable std::mutex lock;
    std::vector<juce::WebInputStream*> open;
    bool closed = false;
};

struct HttpRequest
{
    juce::String address;
    int connectTimeoutMs = 4000;
    int maxBodyBytes = 1 << 20;    // a longer body is a failure
    int maxRedirects = 5;
    juce::String postBody;         // a POST with this body when not empty
    juce::String extraHeaders;     // "Name: value" lines
    bool allowPlainHttp = false;   // tests against a loopback server only
};

struct HttpResponse
{
    int status = 0;
    juce::MemoryBlock body;
    juce::String text() const { return platform::textFromBytes (body.getData(), body.getSize()); }
};

// Nothing when the address is refused, the request fails or is cancelled, the body is too long
// or a redirect goes where it may not. Any status with a body that fits is returned.
std::optional<HttpResponse> httpRequest (const HttpRequest& request, StreamGate& gate);

} // namespace tq
