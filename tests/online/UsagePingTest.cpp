// The usage ping: the message, one send after the wait, none after the user switched it off,
// a quick end at stop, and nothing at all without an address.

#include "online/UsagePing.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace
{

using namespace tq;
using test::LoopbackServer;

// A wait step that counts and can hold the worker until the test lets it go on.
struct FakeClock
{
    std::mutex m;
    std::condition_variable cv;
    int steps = 0, allowed = 0;

    // The count goes up and is announced before the wait, so waitForStep sees a step that is still
    // held. The call returns once steps is at most allowed: with allowed at 0 the first step
    // blocks, and after allow (99) steps 1 to 99 pass while step 100 stays inside.
    void step (int)
    {
        std::unique_lock<std::mutex> l (m);
        ++steps;
        cv.notify_all();
        cv.wait (l, [&] { return steps <= allowed; });
    }
    void allow (int n)
    {
        const std::lock_guard<std::mutex> l (m);
        allowed = n;
        cv.notify_all();
    }
    void waitForStep (int n)
    {
        std::unique_lock<std::mutex> l (m);
        cv.wait (l, [&] { return steps >= n; });
    }
};

// The sleep callback keeps a reference to the clock, so the clock must outlive the pinger. The
// tests declare the clock first, and locals are destroyed in reverse order.
UsagePinger::Config configFor (const LoopbackServer& server, FakeClock& clock)
{
    UsagePinger::Config c;
    c.address = server.address ("/ping");
    c.message = { "0123456789abcdef0123456789abcdef", "0.9.10.0", "Linux", "Unknown DAW" };
    c.allowPlainHttp = true;
    c.sleep = [&clock] (int ms) { clock.step (ms); };
    return c;
}

bool waitFor (const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms / 10 && ! done(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // A last look after the final pause: 5000 ms give up to 500 pauses of 10 ms, and a condition
    // that came true during the last one still counts.
    return done();
}

TEST (UsagePing, MessageKeysInOrder)
{
    EXPECT_EQ (usagePingBody ({ "id", "0.9.10.0", "Linux", "Some \"Host\"" }),
               R"({"session_id": "id", "version": "0.9.10.0", "os": "Linux", "daw": "Some \"Host\""})");
}

TEST (UsagePing, OneSendAfterTheWaitAsAJsonPost)
{
    LoopbackServer server ([] { return LoopbackServer::reply ("204 No Content", ""); });
    FakeClock clock;
    UsagePinger pinger;
    pinger.sendOnce (false, [&] { return configFor (server, clock); });  // off: nothing consumed
    EXPECT_FALSE (pinger.isRunning());
    pinger.sendOnce (true, [&] { return configFor (server, clock); });
    clock.waitForStep (1);
    clock.allow (99);
    clock.waitForStep (100);
    // Gives a send that came too early time to reach the server, so that the empty list below
    // means something.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_TRUE (server.requests().isEmpty());  // still in its last wait step
    clock.allow (100);
    ASSERT_TRUE (waitFor ([&] { return server.requests().size() == 1; }));
    pinger.sendOnce (true, [&] { return configFor (server, clock); });  // once per run
    ASSERT_TRUE (waitFor ([&] { return ! pinger.isRunning(); }));
    pinger.stop();
    const auto request = server.requests()[0];
    EXPECT_TRUE (request.startsWith ("POST /ping "));
    EXPECT_TRUE (request.contains ("Content-Type: application/json"));
    const auto body = request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto parsed = juce::JSON::parse (body);
    const auto& props = parsed.getDynamicObject()->getProperties();
    // An assertion, because the loop below reads four names by index. JUCE keeps properties in the
    // order they were added, which makes the key order testable.
    ASSERT_EQ (props.size(), 4);
    const char* keys[] = { "session_id", "version", "os", "daw" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (props.getName (i).toString(), keys[i]);
    EXPECT_EQ (parsed["os"].toString(), "Linux");
    EXPECT_EQ (server.requests().size(), 1);
}

TEST (UsagePing, SwitchedOffDuringTheWaitSendsNothingThisRun)
{
    LoopbackServer server ([] { return LoopbackServer::reply ("200 OK", "{}"); });
    FakeClock clock;
    UsagePinger pinger;
    pinger.sendOnce (true, [&] { return configFor (server, clock); });
    clock.waitForStep (1);
    // The worker is held in step 1 here, so the switch-off surely arrives during the wait and not
    // before or after it.
    pinger.sendOnce (false, [&] { return configFor (server, clock); });
    // Lets up to 1000 steps through, so the clock no longer holds the worker and it can notice the
    // switch-off and end.
    clock.allow (1000);
    ASSERT_TRUE (waitFor ([&] { return ! pinger.isRunning(); }));
    pinger.sendOnce (true, [&] { return configFor (server, clock); });  // the one chance was used
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (pinger.isRunning());
    pinger.stop();
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST (UsagePing, StopEndsTheWaitWithinOneStep)
{
    LoopbackServer server ([] { return LoopbackServer::reply ("200 OK", "{}"); });
    FakeClock unused;
    UsagePinger pinger;
    pinger.sendOnce (true, [&] {
        auto c = configFor (server, unused);
        c.sleep = {};  // the real 100 ms steps
        return c;
    });
    // Lands in the middle of the third 100 ms step. The limit of 150 ms below is one full step and
    // 50 ms of slack.
    std::this_thread::sleep_for (std::chrono::milliseconds (250));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    pinger.stop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 150.0);
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST (UsagePing, NoAddressSendsNothing)
{
    UsagePinger pinger;
    // Shows that the config was asked for although no worker started: the empty address is noticed
    // after the maker ran.
    bool made = false;
    pinger.sendOnce (true, [&] {
        made = true;
        return UsagePinger::Config {};
    });
    EXPECT_TRUE (made);
    EXPECT_FALSE (pinger.isRunning());
    pinger.stop();
}

} // namespace
