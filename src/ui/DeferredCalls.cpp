#include "ui/DeferredCalls.h"

namespace tq
{
namespace
{

// Holds a component until its posted message is read or dropped, or until the framework shuts
// down. Made after the window system (which the component's cursor already needed), it is
// deleted before it at shutdown, ahead of the messages that the shutdown drops unread.
class ComponentDeletedLater : private juce::DeletedAtShutdown
{
public:
    explicit ComponentDeletedLater (std::unique_ptr<juce::Component> c) : component (std::move (c)) {}
    ~ComponentDeletedLater() override { masterReference.clear(); }

private:
    std::unique_ptr<juce::Component> component;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentDeletedLater)
};

// The message's share of the holder: the last copy deletes the holder, whether the message was
// read or dropped unread, unless the shutdown deleted it first.
struct DeletionTicket
{
    juce::WeakReference<ComponentDeletedLater> held;
    ~DeletionTicket() { delete held.get(); }
};

} // namespace

void deleteComponentLater (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    auto ticket = std::make_shared<DeletionTicket>();
    ticket->held = new ComponentDeletedLater (std::move (component));
    juce::MessageManager::callAsync ([ticket] { delete ticket->held.get(); });
}

} // namespace tq
