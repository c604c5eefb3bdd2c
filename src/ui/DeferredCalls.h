#pragma once

// Calls posted to the message thread for a component: each holds a safe pointer and does
// nothing once the component is gone. Components deleted from a posted message.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{

template <typename Target, typename Body>
void callAsyncIfAlive (Target& target, Body body)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Target> (&target), body = std::move (body)]() mutable
    {
        if (auto* t = safe.getComponent())
            body (*t);
    });
}

// Deletes the component from a posted message, once the current call (perhaps one of the
// component's own callbacks) has returned; a message dropped unread still deletes it. When the
// framework shuts down first, it goes before the window system: deleted after it, its mouse
// cursor would open the window system again and free itself on a new connection. Without a
// message loop it goes now. removeAndDeleteChildLater (RollUtilities.h) takes it off its parent
// first.
void deleteComponentLater (std::unique_ptr<juce::Component> component);

// One-shot delayed calls owned by a component: they die with it, so a call whose owner is gone
// never runs, and none is left behind when the message loop stops.
class OwnedDelayedCalls
{
public:
    void after (int milliseconds, std::function<void()> body)
    {
        auto call = std::make_unique<Call> (*this, std::move (body));
        call->startTimer (milliseconds);
        calls.push_back (std::move (call));
    }
    size_t pending() const { return calls.size(); }

private:
    struct Call : juce::Timer
    {
        Call (OwnedDelayedCalls& o, std::function<void()> b) : owner (o), body (std::move (b)) {}
        void timerCallback() override
        {
            stopTimer();
            auto run = std::move (body);
            owner.release (this);  // deletes this
            if (run)
                run();
        }
        OwnedDelayedCalls& owner;
        std::function<void()> body;
    };

    void release (Call* call)
    {
        for (auto it = calls.begin(); it != calls.end(); ++it)
            if (it->get() == call)
            {
                calls.erase (it);
                return;
            }
    }

    std::vector<std::unique_ptr<Call>> calls;
};

} // namespace tq
