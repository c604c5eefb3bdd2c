#include "ui/DeferredCalls.h"

namespace tq
{
namespace
{

// Holds a component until its posted message deletes it, or until the framework shuts down.
// Made after the window system (which the component's cursor already needed), it is deleted
// before it; the message holds only a weak reference, so a message dropped unread at shutdown
// deletes nothing late.
class ComponentDeletedLater : private juce::DeletedAtShutdown
{
public:
    explicit ComponentDeletedLater (std::unique_ptr<juce::Component> c) : component (std::move (c)) {}
    ~ComponentDeletedLater() override { masterReference.clear(); }

private:
    std::unique_ptr<juce::Component> component;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentDeletedLater)
};

} // namespace

void deleteComponentLater (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    const juce::WeakReference<ComponentDeletedLater> held (new ComponentDeletedLater (std::move (component)));
    juce::MessageManager::callAsync ([held] { delete held.get(); });
}

} // namespace tq
