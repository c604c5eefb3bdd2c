#include "hosting/HostedTeardown.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

namespace tq
{
namespace
{

struct Item
{
    std::uint64_t number = 0;
    std::shared_ptr<void> held;
    std::function<void()> then;
};

class TeardownQueue;

// Made whenever an item enters the empty queue, so the framework's shutdown, which deletes in
// the reverse order of making, reaches it before the display, the plug-in modules and whatever
// else existed when that item was queued; it frees what is still queued then.
class ShutdownDrain : public juce::DeletedAtShutdown
{
public:
    explicit ShutdownDrain (TeardownQueue& q) : queue (q) {}
    ~ShutdownDrain() override;

private:
    TeardownQueue& queue;
};

// Deleted by the framework's shutdown too, after its drain: frees what is still queued then.
// The posted messages find it gone afterwards.
class TeardownQueue : public juce::DeletedAtShutdown
{
public:
    ~TeardownQueue() override
    {
        // Nothing is made at shutdown: queued continuations are dropped.
        releaseUpTo (UINT64_MAX, false);
        delete drain.exchange (nullptr);
        clearSingletonInstance();
    }

    // Frees everything queued, dropping the continuations (the framework is shutting down).
    // Only while the drain is still the queue's: one the queue deletes itself frees nothing.
    void drainAtShutdown (ShutdownDrain* from)
    {
        ShutdownDrain* expected = from;
        if (drain.compare_exchange_strong (expected, nullptr))
            releaseUpTo (UINT64_MAX, false);
    }

    bool isEmpty()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return items.empty();
    }

    // Queues the item and posts the message that frees it. With `onlyBehindOthers`, nothing is
    // queued (and false returned) while the queue is empty.
    bool add (Item& item, bool onlyBehindOthers = false)
    {
        std::uint64_t number = 0;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (onlyBehindOthers && items.empty())
                return false;
            number = ++lastNumber;
            item.number = number;
            items.push_back (std::move (item));
            if (drain.load() == nullptr)
                drain.store (new ShutdownDrain (*this));
        }
        juce::MessageManager::callAsync ([number]
        {
            if (auto* queue = getInstanceWithoutCreating())
                queue->releaseUpTo (number);
        });
        return true;
    }

    // Frees the items up to `number` in order; one at a time, outside the lock, so a destructor
    // may queue more.
    void releaseUpTo (std::uint64_t number, bool runContinuations = true)
    {
        for (;;)
        {
            Item item;
            bool taken = false;
            ShutdownDrain* unneeded = nullptr;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                if (items.empty())
                    unneeded = drain.exchange (nullptr);
                else if (items.front().number > number)
                    return;
                else
                {
                    item = std::move (items.front());
                    items.pop_front();
                    taken = true;
                }
            }
            if (! taken)
            {
                delete unneeded;
                return;
            }
            item.held.reset();
            if (item.then && runContinuations)
                item.then();
        }
    }

    JUCE_DECLARE_SINGLETON (TeardownQueue, false)

private:
    std::mutex mutex;
    std::deque<Item> items;
    std::uint64_t lastNumber = 0;
    std::atomic<ShutdownDrain*> drain { nullptr };
};

JUCE_IMPLEMENT_SINGLETON (TeardownQueue)

ShutdownDrain::~ShutdownDrain() { queue.drainAtShutdown (this); }

bool anythingQueued()
{
    auto* queue = TeardownQueue::getInstanceWithoutCreating();
    return queue != nullptr && ! queue->isEmpty();
}

// Queues the item behind what is queued; false (the item untouched) when nothing is.
bool queueBehindOthers (Item& item)
{
    auto* queue = TeardownQueue::getInstanceWithoutCreating();
    return queue != nullptr && queue->add (item, true);
}

template <typename T>
std::shared_ptr<void> holding (std::unique_ptr<T> owned)
{
    return std::shared_ptr<T> (std::move (owned));
}

} // namespace

bool stopEmbeddedPluginWindows (juce::Component& component)
{
    bool found = false;
   #if JUCE_LINUX || JUCE_BSD
    if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (&component))
    {
        // Deselects the client window's events: no further message of it is posted.
        embedded->removeClient();
        found = true;
    }
   #endif
    for (auto* child : component.getChildren())
        found = stopEmbeddedPluginWindows (*child) || found;
    return found;
}

void retireHostedEditor (std::unique_ptr<juce::Component> editor)
{
    if (editor == nullptr)
        return;
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const bool embeds = stopEmbeddedPluginWindows (*editor);
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor.get());
    if (editor->isOnDesktop())
        editor->removeFromDesktop();
    if (! embeds)
    {
        editor.reset();
        return;
    }
    Item item { 0, holding (std::move (editor)), {} };
    TeardownQueue::getInstance()->add (item);
}

void retireHostedInstance (std::unique_ptr<juce::AudioProcessor> instance)
{
    if (instance == nullptr)
        return;
    Item item { 0, holding (std::move (instance)), {} };
    queueBehindOthers (item);
}

void retireHostedNode (juce::AudioProcessorGraph::Node::Ptr node)
{
    if (node == nullptr)
        return;
    Item item { 0, std::make_shared<juce::AudioProcessorGraph::Node::Ptr> (std::move (node)), {} };
    queueBehindOthers (item);
}

void afterHostedTeardown (std::function<void()> then)
{
    if (! then)
        return;
    Item item { 0, {}, std::move (then) };
    if (! queueBehindOthers (item))
        item.then();
}

bool isHostedTeardownPending() { return anythingQueued(); }

void drainHostedTeardown()
{
    if (auto* queue = TeardownQueue::getInstanceWithoutCreating())
        queue->releaseUpTo (UINT64_MAX);
}

} // namespace tq
