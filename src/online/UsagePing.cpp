/*
 * Sends one small message from a worker after a wait that can be broken off. sendOnce records the
 * permission and starts the thread, run waits and posts, and stop ends both. Permission, stopping
 * and running are atomics shared between the threads, while the mutex guards the thread object.
 */
#include "online/UsagePing.h"

#include "online/OnlineShutdown.h"
#include "app/AppSettings.h"
#include "app/VersionText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq
{

juce::String usagePingBody (const UsagePingMessage& m)
{
    // The var below takes the object into its reference count, so it is not deleted by hand.
    auto* object = new juce::DynamicObject();
    object->setProperty ("session_id", m.sessionId);
    object->setProperty ("version", m.version);
    object->setProperty ("os", m.os);
    object->setProperty ("daw", m.daw);
    return juce::JSON::toString (juce::var (object), true);
}

UsagePinger::~UsagePinger()
{
    stop();
}

void UsagePinger::sendOnce (bool allow, const std::function<Config()>& makeConfig)
{
    // Stored on every call, also after the worker has started: a refusal during the wait still
    // prevents the sending.
    allowed = allow;
    if (! allow)
        return;
    // A refused call returns before this point and leaves the one start unused. An empty address
    // does use it up.
    std::call_once (once, [&]
    {
        auto config = makeConfig();
        if (config.address.isEmpty())
            return;
        // stop sets its flag before it takes this lock. So either the flag is seen here and no
        // thread starts, or stop finds the new thread and joins it.
        const std::lock_guard<std::mutex> l (threadLock);
        if (stopping)
            return;
        // Set before the thread exists; set afterwards, it could overwrite the false of a worker
        // that has already ended.
        running = true;
        try
        {
            worker = std::thread ([this, c = std::move (config)] () mutable { run (std::move (c)); });
        }
        catch (const std::system_error&)
        {
            running = false;
        }
    });
}

void UsagePinger::run (Config config)
{
    const auto sleep = config.sleep ? config.sleep : [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
    // 100 steps of 100 ms make the ten seconds. The flag is read between steps, so stop waits for
    // one step at most.
    for (int step = 0; step < 100 && ! stopping; ++step)
        sleep (100);
    if (! stopping && allowed)
    {
        HttpRequest request;
        request.address = config.address;
        request.connectTimeoutMs = 5000;
        request.maxBodyBytes = 64 * 1024;
        request.postBody = usagePingBody (config.message);
        request.extraHeaders = "Content-Type: application/json";
        request.allowPlainHttp = config.allowPlainHttp;
        httpRequest (request, gate);  // the answer is ignored
    }
    running = false;
}

void UsagePinger::stop()
{
    stopping = true;
    gate.close();
    const std::lock_guard<std::mutex> l (threadLock);
    if (worker.joinable())
        worker.join();
}

UsagePinger& getUsagePinger()
{
    static UsagePinger pinger;
    stopOnlineWorkersAtShutdown();
    return pinger;
}

void sendUsagePingOnce (bool allowed)
{
    getUsagePinger().sendOnce (allowed, []
    {
        const auto& settings = AppSettings::getInstance();
        UsagePinger::Config c;
        c.address = settings.usagePingAddress;
        c.message.sessionId = settings.sessionId;
        c.message.version = kVersionText;
        const auto host = juce::PluginHostType().getHostDescription();
        // A host that gives no description is still reported, under a fixed name.
        c.message.daw = juce::String (host).isEmpty() ? juce::String ("Unknown DAW") : juce::String (host);
        return c;
    });
}

} // namespace tq
