#pragma once

// The optional usage ping: when the user allows it, one small JSON message per process run
// (session id, version, operating system, host) about ten seconds after it was allowed.
// Nothing else is sent and the answer is ignored. With no address set nothing is sent.

#include "online/HttpFetch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tq
{

struct UsagePingMessage
{
    juce::String sessionId, version, os = "Linux", daw;
};

// {"session_id":...,"version":...,"os":...,"daw":...} on one line, in that order.
juce::String usagePingBody (const UsagePingMessage& message);

class UsagePinger
{
public:
    struct Config
    {
        juce::String address;   // empty: nothing is ever sent
        UsagePingMessage message;
        bool allowPlainHttp = false;                       // tests against a loopback server only
        std::function<void (int ms)> sleep;                // one wait step; the real clock when empty
    };

    ~UsagePinger();

    // Records whether the user allows the ping (read by the worker) and, the first time it is
    // allowed, starts the worker. `makeConfig` is called only then, on the caller's thread.
    void sendOnce (bool allowed, const std::function<Config()>& makeConfig);
    // Ends the wait (within one step) and joins the worker.
    void stop();
    bool isRunning() const noexcept { return running.load(); }

private:
    void run (Config config);

    std::atomic<bool> allowed { false }, stopping { false }, running { false };
    std::once_flag once;
    std::mutex threadLock;
    std::thread worker;
    StreamGate gate;
};

UsagePinger& getUsagePinger();

// The process-wide ping with the settings' address and session id and this host's name.
void sendUsagePingOnce (bool allowed);

} // namespace tq
