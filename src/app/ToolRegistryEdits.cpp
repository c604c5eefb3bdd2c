/*
 * Changes binding and modifier records in memory; an id without a record yields an empty name or
 * leaves the maps as they were.
 */
#include "app/ToolRegistry.h"

namespace tq
{

juce::String ToolRegistry::getBindingName (int actionId) const
{
    const auto it = bindings.find (actionId);
    return it != bindings.end() ? it->second.name : juce::String();
}

void ToolRegistry::clearBinding (int actionId)
{
    const auto it = bindings.find (actionId);
    if (it == bindings.end())
        return;
    it->second.key = 0;
    it->second.altKey = 0;
}

void ToolRegistry::setModifierKind (int actionId, int kind)
{
    const auto it = modifierActions.find (actionId);
    if (it != modifierActions.end())
        it->second.modifier = kind;
}

void ToolRegistry::resetToDefaults()
{
    // Both maps are emptied first, so records outside the built-in set do not survive the rebuild.
    bindings.clear();
    modifierActions.clear();
    buildToolList (*this);
    buildModifierActions (*this);
}

} // namespace tq
