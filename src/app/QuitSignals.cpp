/*
 * Turns process signals into a callback on the message thread: the handler only counts arrivals in
 * an atomic, and a timer empties that count and makes the call. The timer object also marks
 * whether the handlers are installed.
 */
#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <memory>

namespace tq
{

namespace
{
std::atomic<int> pendingSignals { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");

void onSignal (int)
{
    pendingSignals.fetch_add (1);
}

class SignalPoll : public juce::Timer
{
public:
    std::function<void()> callback;

    void timerCallback() override
    {
        // Signals between two ticks share one call: a count of 3 becomes 0 and the callback runs
        // once.
        if (pendingSignals.exchange (0) > 0 && callback)
            callback();
    }
};

std::unique_ptr<SignalPoll> poll;

constexpr int kSignals[] { SIGTERM, SIGHUP, SIGINT };
} // namespace

void routeQuitSignals (std::function<void()> onQuitRequest)
{
    if (poll == nullptr)
    {
        poll = std::make_unique<SignalPoll>();
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int s : kSignals)
            ::sigaction (s, &action, nullptr);
        poll->startTimer (200);
    }
    poll->callback = std::move (onQuitRequest);
}

void stopRoutingQuitSignals()
{
    if (poll == nullptr)
        return;
    for (const int s : kSignals)
        ::signal (s, SIG_DFL);
    poll.reset();
    // Cleared so that a later routing does not begin with an old request.
    pendingSignals.store (0);
}

} // namespace tq
