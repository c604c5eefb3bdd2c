/*
 * Work that cannot be posted runs on the caller's own thread, before the call returns; empty work
 * is ignored.
 */
#include "analysis/MessageThreadPost.h"

#include <juce_events/juce_events.h>

namespace tq
{

void postToMessageThread (std::function<void()> work)
{
    if (! work)
        return;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        juce::MessageManager::callAsync (std::move (work));
        return;
    }
    work();
}

} // namespace tq
