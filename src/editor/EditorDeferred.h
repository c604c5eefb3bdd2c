#pragma once

// Calls posted to the message thread for a component: each holds a safe pointer and does
// nothing once the component is gone.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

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

template <typename Target, typename Body>
void callAfterDelayIfAlive (int milliseconds, Target& target, Body body)
{
    juce::Timer::callAfterDelay (milliseconds, [safe = juce::Component::SafePointer<Target> (&target), body = std::move (body)]() mutable
    {
        if (auto* t = safe.getComponent())
            body (*t);
    });
}

// The editor's line in the synth-load breadcrumb log, written when a synth load's completion
// reaches the message thread.
juce::String synthLoadBreadcrumbText (bool success);
void appendSynthLoadBreadcrumb (bool success);

} // namespace tq
