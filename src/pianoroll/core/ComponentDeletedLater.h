#pragma once

// Deleting a component after the call that closes it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

// Deletes the component from a posted message, so that it outlives the current call; at the
// latest when the framework shuts down, before its window system goes. Without a message
// loop it is deleted now. removeAndDeleteChildLater (RollUtilities.h) takes it off its parent first.
void deleteComponentLater (std::unique_ptr<juce::Component> component);

} // namespace tq
