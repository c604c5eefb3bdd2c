/*
 * Turns stored keys into label text, matches key presses against them, and edits them while
 * keeping a character on one action. Characters are lower-cased by the setters and lookups and
 * upper-cased only for display, and 0 means an empty slot throughout. Both setters go through
 * takeCharacter, which clears the character elsewhere before handing back the slot to write.
 * Modifier actions work differently: two may share a kind, and the conflict queries only report
 * it.
 */
#include "app/ToolRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{
namespace
{

// Setters and lookups share this folding, so 'K' (75) and 'k' (107) count as one key.
int lowerKey (int character)
{
    return static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (character)));
}

juce::String upperText (int key)
{
    // An unbound slot gives empty text, which the label helpers test with isEmpty().
    if (key == 0)
        return {};
    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key)));
}

// The action id of the first other modifier action on the same kind, or -1.
int firstModifierConflict (const std::map<int, ModifierAction>& actions, int actionId)
{
    const auto it = actions.find (actionId);
    if (it == actions.end())
        return -1;
    // The map runs in ascending id order, so the lowest conflicting id is returned.
    for (const auto& [id, other] : actions)
        if (id != actionId && other.modifier == it->second.modifier)
            return id;
    return -1;
}

// Removes the character from every action but actionId and returns actionId's key or alt-key
// slot; null (nothing removed) when actionId has no record.
int* takeCharacter (std::map<int, ShortcutBinding>& bindings, int actionId, int character, bool alternate)
{
    // The record is looked up before anything is cleared, so an unknown id cannot strip the
    // character from its present holder.
    const auto it = bindings.find (actionId);
    if (it == bindings.end())
        return nullptr;
    const int c = lowerKey (character);
    for (auto& [id, b] : bindings)
    {
        if (id == actionId)
            continue;
        if (b.key == c)
            b.key = 0;
        if (b.altKey == c)
            b.altKey = 0;
    }
    // The pointer goes straight into the map's record. It stays valid because the loop only
    // assigns fields and neither inserts nor erases.
    return alternate ? &it->second.altKey : &it->second.key;
}

} // namespace

bool ToolRegistry::hasAltKey (int actionId) const { return getBinding (actionId).altKey != 0; }

juce::String ToolRegistry::getAltKeyText (int actionId) const { return upperText (getBinding (actionId).altKey); }

juce::String ToolRegistry::getBindingText (int actionId) const
{
    const auto& b = getBinding (actionId);
    auto text = upperText (b.key);
    // Key 'b' with alternative 'g' reads "B/G"; without an alternative it is just "B".
    if (b.altKey != 0)
        text << "/" << upperText (b.altKey);
    return text;
}

juce::String ToolRegistry::getLabelKeyText (int actionId) const
{
    const auto& b = getBinding (actionId);
    return upperText (b.key != 0 ? b.key : b.altKey);
}

juce::String ToolRegistry::keySuffix (int actionId) const
{
    const auto key = getLabelKeyText (actionId);
    return key.isEmpty() ? juce::String() : "  (" + key + ")";
}

juce::String ToolRegistry::keyPrefix (int actionId) const
{
    const auto key = getLabelKeyText (actionId);
    return key.isEmpty() ? juce::String() : "(" + key + ") ";
}

juce::String ToolRegistry::ctrlKeyText (int actionId) const
{
    const auto key = getKeyText (actionId);
    return key.isEmpty() ? juce::String() : "Ctrl+" + key;
}

juce::String ToolRegistry::ctrlKeySuffix (int actionId) const
{
    const auto ctrl = ctrlKeyText (actionId);
    return ctrl.isEmpty() ? juce::String() : "  (" + ctrl + ")";
}

juce::String ToolRegistry::quickApplyText (int actionId) const
{
    const auto key = getLabelKeyText (actionId);
    if (key.isEmpty())
        return {};
    // The two halves can differ: an action with only the alternative key 'g' gives "Quick Apply:
    // G" and no Settings part, since the Ctrl text looks at the primary key alone.
    const auto ctrl = ctrlKeyText (actionId);
    return "Quick Apply: " + key + (ctrl.isEmpty() ? juce::String() : "   Settings: " + ctrl);
}

bool ToolRegistry::keyMatchesAction (int actionId, const juce::KeyPress& key) const
{
    const auto it = bindings.find (actionId);
    if (it == bindings.end())
        return false;
    const auto& b = it->second;
    if (b.plainKeyOnly && key.getModifiers().isCtrlDown())
        return false;
    const int c = lowerKey (static_cast<int> (key.getTextCharacter()));
    // The tests against 0 matter because a press without a text character gives c = 0, which would
    // otherwise match every empty slot.
    return (b.key != 0 && b.key == c) || (b.altKey != 0 && b.altKey == c);
}

KeyConflict ToolRegistry::findActionForKey (int excludedActionId, int character) const
{
    KeyConflict result;
    const int c = lowerKey (character);
    // The default result goes back here, with actionId 23, one past the highest action id.
    if (c == 0 || c == '\t' || c == '\n' || c == ' ')
        return result;
    result.valid = true;
    for (const auto& [id, b] : bindings)
    {
        if (id == excludedActionId)
            continue;
        if ((b.key != 0 && b.key == c) || (b.altKey != 0 && b.altKey == c))
        {
            result.conflict = true;
            result.actionId = id;
            result.name = b.name;
            break;
        }
    }
    return result;
}

// Example: with 'b' on toolBrush, setKey (toolCut, 'B') first sets toolBrush's key to 0 and then
// stores 'b' (98) for toolCut. A character of 0 takes nothing from others and just empties the
// slot.
void ToolRegistry::setKey (int actionId, int character)
{
    if (auto* slot = takeCharacter (bindings, actionId, character, false))
        *slot = lowerKey (character);
}

void ToolRegistry::setAltKey (int actionId, int character)
{
    if (auto* slot = takeCharacter (bindings, actionId, character, true))
        *slot = lowerKey (character);
}

void ToolRegistry::clearAltKey (int actionId)
{
    const auto it = bindings.find (actionId);
    if (it != bindings.end())
        it->second.altKey = 0;
}

bool ToolRegistry::isModifierActionHeld (int actionId, const juce::ModifierKeys& mods) const
{
    const auto it = modifierActions.find (actionId);
    if (it == modifierActions.end())
        return false;
    // Only the chosen modifier is tested, so Ctrl+Shift also counts as held for an action on Ctrl.
    switch (it->second.modifier)
    {
        case modifierCtrl:
        case modifierRawCtrl: return mods.isCtrlDown();
        case modifierAlt: return mods.isAltDown();
        case modifierShift: return mods.isShiftDown();
        // setModifierKind stores its number unchecked; a code outside the enum ends here and is
        // never held.
        default: return false;
    }
}

bool ToolRegistry::isModifierAtDefault (int actionId) const
{
    const auto it = modifierActions.find (actionId);
    // An id without a record counts as being at its default.
    return it == modifierActions.end() || it->second.modifier == it->second.defaultModifier;
}

bool ToolRegistry::hasModifierConflict (int actionId) const { return firstModifierConflict (modifierActions, actionId) >= 0; }

bool ToolRegistry::hasAnyModifierConflict() const
{
    for (const auto& [id, action] : modifierActions)
        if (firstModifierConflict (modifierActions, id) >= 0)
            return true;
    return false;
}

juce::String ToolRegistry::getModifierConflictText (int actionId) const
{
    const int other = firstModifierConflict (modifierActions, actionId);
    // at() cannot throw here, because a non-negative id has just been found in the same map.
    return other >= 0 ? modifierActions.at (other).name : juce::String();
}

const std::vector<int>& getShortcutActionList()
{
    // The order is written by hand, not by id: actionEquation (22) follows actionTune (13).
    // openLFODialog is not listed, and a new action id has to be added here to be part of the
    // list.
    static const std::vector<int> list { toolPencil,     toolPoint,    toolPerform,   toolSelect,         toolCut,
                                         toolBrush,      toolStamp,    quickJoin,     quickLFO,           quickRamp,
                                         actionStrum,    actionChop,   actionUnison,  actionTune,         actionEquation,
                                         zoomToFit,      cycleFollow,  toggleOscilloscope, toggleReveal, toggleScanAB,
                                         toggleHelp,     holdErase };
    return list;
}

const std::vector<int>& getModifierActionList()
{
    static const std::vector<int> list { highlightSelect, addPitchPoints };
    return list;
}

} // namespace tq
