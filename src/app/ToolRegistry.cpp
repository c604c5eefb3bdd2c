/*
 * Keeps the table of keyboard shortcuts and modifier-click actions, and converts the user's
 * changes to and from JSON-like juce::var objects. The constructor fills both tables with built-in
 * values and then snapshots the shortcuts, so the write and isDefaultBinding methods can tell what
 * has changed. Loading overlays saved values on the current tables, and writing emits just the
 * entries that differ from their defaults. Ids are saved as text names, so the id-to-name
 * functions define the saved format. Key code 0 means "no key" throughout.
 */
#include "app/ToolRegistry.h"

namespace tq
{
namespace
{

// First character of the text, lower-cased; 0 for an empty text.
int keyFromText (const juce::String& text)
{
    // Text beyond the first character is ignored, so "V" and "velocity" both give 'v'.
    if (text.isEmpty())
        return 0;
    return static_cast<int> (juce::CharacterFunctions::toLowerCase (text[0]));
}

// Reverses keyFromText for stored keys: 0 becomes an empty text, which reads back as 0, so an
// unbound key survives a save and load.
juce::String textFromKey (int key)
{
    if (key == 0)
        return {};
    return juce::String::charToString (static_cast<juce::juce_wchar> (key));
}

} // namespace

ToolRegistry::ToolRegistry()
{
    buildToolList (*this);
    buildModifierActions (*this);
    // The snapshot must follow buildToolList. Taken earlier it would be empty, and writeShortcuts
    // would then skip every binding.
    defaultBindings = bindings;
}

// Replaces any whole entry already stored under the id. It leaves defaultBindings alone, so an id
// first added after construction has no default and writeShortcuts does not save it.
void ToolRegistry::addBinding (int actionId, int key, int altKey, bool plainKeyOnly,
                               const juce::String& name, const juce::String& category)
{
    bindings[actionId] = ShortcutBinding { actionId, key, altKey, plainKeyOnly, name, category };
}

void buildToolList (ToolRegistry& r)
{
    // Letter keys are given in lower case to match what keyFromText produces on load.
    r.addBinding (toolPencil, 'v', 'm', false, "Pencil", "Tools");
    r.addBinding (toolPoint, 'p', 0, true, "Point", "Tools");
    r.addBinding (toolPerform, 0, 0, true, "Perform", "Tools");
    r.addBinding (toolSelect, 'e', 'h', false, "Select", "Tools");
    r.addBinding (toolCut, 'c', 0, true, "Cut", "Tools");
    r.addBinding (toolBrush, 'b', 0, false, "Brush", "Tools");
    r.addBinding (toolStamp, 's', 0, true, "Stamp", "Tools");
    r.addBinding (quickJoin, 'j', 0, true, "Join", "Editing");
    r.addBinding (quickLFO, 'l', 0, true, "LFO", "Editing");
    r.addBinding (quickRamp, 'r', 0, true, "Quick Ramp", "Editing");
    r.addBinding (actionStrum, 'g', 0, true, "Strum", "Editing");
    r.addBinding (actionChop, 'k', 0, true, "Chop", "Editing");
    r.addBinding (actionUnison, 'u', 0, true, "Unison", "Editing");
    r.addBinding (actionTune, 't', 0, true, "Tune", "Editing");
    r.addBinding (actionEquation, 'y', 0, true, "Equation", "Editing");
    r.addBinding (zoomToFit, 'z', 0, true, "Zoom to Fit", "View");
    r.addBinding (cycleFollow, 'f', 0, false, "Cycle Follow", "View");
    r.addBinding (toggleOscilloscope, 'o', 0, true, "Visualizer", "View");
    r.addBinding (toggleReveal, 'w', 0, true, "Reveal Mode", "View");
    r.addBinding (toggleScanAB, '`', 0, true, "Scan Layer A/B", "View");
    r.addBinding (toggleHelp, '/', '?', false, "Help", "View");
    r.addBinding (holdErase, 'x', 0, true, "Hold to Erase", "Editing");
}

void buildModifierActions (ToolRegistry& r)
{
    // Current and default modifier start out equal, so writeModifiers emits nothing until one is
    // changed.
    r.modifierActions[highlightSelect] = ModifierAction { highlightSelect, modifierCtrl, modifierCtrl,
                                                          "Highlight Select",
                                                          "Click+drag to box-select notes" };
    r.modifierActions[addPitchPoints] = ModifierAction { addPitchPoints, modifierAlt, modifierAlt,
                                                         "Add Pitch Points",
                                                         "Click on note to place pitch point" };
}

const ShortcutBinding& ToolRegistry::getBinding (int actionId) const
{
    // The static fallback keeps the returned reference valid for an unknown id, and its key of 0
    // makes hasKey false and getKeyText empty.
    static const ShortcutBinding empty { 0, 0, 0, false, {}, {} };
    const auto it = bindings.find (actionId);
    return it != bindings.end() ? it->second : empty;
}

juce::String ToolRegistry::getKeyText (int actionId) const
{
    return textFromKey (getBinding (actionId).key).toUpperCase();
}

bool ToolRegistry::hasKey (int actionId) const { return getBinding (actionId).key != 0; }

const ModifierAction& ToolRegistry::getModifierBinding (int actionId) const
{
    static const ModifierAction empty { 0, 0, 0, {}, {} };
    const auto it = modifierActions.find (actionId);
    return it != modifierActions.end() ? it->second : empty;
}

juce::String formatModifierName (const ModifierAction& binding)
{
    switch (binding.modifier)
    {
        // Both control variants share one label here, while modifierToString keeps them apart when
        // saving.
        case modifierCtrl:
        case modifierRawCtrl: return "Ctrl";
        case modifierAlt: return "Alt";
        case modifierShift: return "Shift";
        default: return "?";
    }
}

// The registry is built on the first call, and later calls return the same instance.
ToolRegistry& getToolRegistry()
{
    static ToolRegistry registry;
    return registry;
}

juce::String toolIdToString (int actionId)
{
    // Indexed directly by action id, so the order must match the id values. The strings are also
    // the property names in saved shortcuts: renaming one makes loadShortcuts miss entries saved
    // under the old name.
    static const char* const names[] = {
        "toolPencil", "toolPoint", "toolPerform", "toolSelect", "toolCut", "toolBrush",
        "toolStamp", "quickJoin", "quickLFO", "quickRamp", "strum", "chop", "unison", "tune",
        "zoomToFit", "cycleFollow", "toggleOscilloscope", "toggleReveal", "toggleScanAB",
        "toggleHelp", "openLFODialog", "holdErase", "equation"
    };
    if (actionId < 0 || actionId >= static_cast<int> (std::size (names)))
        return "unknown";
    return names[actionId];
}

juce::String modifierActionToString (int actionId)
{
    switch (actionId)
    {
        case highlightSelect: return "highlightSelect";
        case addPitchPoints: return "addPitchPoints";
        default: return "unknown";
    }
}

juce::String modifierToString (int modifier)
{
    switch (modifier)
    {
        case modifierAlt: return "alt";
        case modifierShift: return "shift";
        case modifierRawCtrl: return "rawctrl";
        default: return "ctrl";
    }
}

// The match is case-sensitive, and unrecognised or empty text falls back to Ctrl, mirroring the
// default case of modifierToString.
int modifierFromString (const juce::String& text)
{
    if (text == "alt")
        return modifierAlt;
    if (text == "shift")
        return modifierShift;
    if (text == "rawctrl")
        return modifierRawCtrl;
    return modifierCtrl;
}

void ToolRegistry::loadShortcuts (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;

    // Walking the known bindings means unknown names in the data are ignored, and bindings the
    // data doesn't mention keep their current keys rather than returning to defaults.
    for (auto& [id, binding] : bindings)
    {
        const juce::Identifier name (toolIdToString (id));
        if (! object->hasProperty (name))
            continue;
        const auto& entry = object->getProperty (name);
        auto* entryObject = entry.getDynamicObject();
        if (entryObject == nullptr)
            continue;

        // A missing or empty "key" unbinds the main key, whereas a missing "alt" leaves the
        // alternate key as it was.
        binding.key = keyFromText (entryObject->getProperty ("key").toString());
        if (entryObject->hasProperty ("alt"))
            binding.altKey = keyFromText (entryObject->getProperty ("alt").toString());
    }
}

void ToolRegistry::loadModifiers (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;

    for (auto& [id, action] : modifierActions)
    {
        const juce::Identifier name (modifierActionToString (id));
        if (object->hasProperty (name))
            action.modifier = modifierFromString (object->getProperty (name).toString());
    }
}

juce::var ToolRegistry::writeShortcuts() const
{
    juce::DynamicObject::Ptr result (new juce::DynamicObject());
    for (const auto& [id, binding] : bindings)
    {
        const auto def = defaultBindings.find (id);
        if (def == defaultBindings.end())
            continue;
        if (binding.key == def->second.key && binding.altKey == def->second.altKey)
            continue;

        // Both keys are written even if one changed. Moving Pencil from 'v' to 'q' saves key "q"
        // and alt "m"; clearing its alternate saves alt "", which loads as 0, where an omitted alt
        // would leave 'm' in place.
        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("key", textFromKey (binding.key));
        entry->setProperty ("alt", textFromKey (binding.altKey));
        result->setProperty (toolIdToString (id), juce::var (entry.get()));
    }
    // With no changes the result is a void var, not an empty object; loadShortcuts returns early
    // on it.
    if (result->getProperties().isEmpty())
        return {};
    return juce::var (result.get());
}

juce::var ToolRegistry::writeModifiers() const
{
    juce::DynamicObject::Ptr result (new juce::DynamicObject());
    // Each changed action is saved as a plain string under its name, for example addPitchPoints as
    // "shift", the form loadModifiers reads.
    for (const auto& [id, action] : modifierActions)
        if (action.modifier != action.defaultModifier)
            result->setProperty (modifierActionToString (id), modifierToString (action.modifier));
    if (result->getProperties().isEmpty())
        return {};
    return juce::var (result.get());
}

// Compares the two keys only, and reports an id missing from either table as default.
bool ToolRegistry::isDefaultBinding (int actionId) const
{
    const auto current = bindings.find (actionId);
    const auto def = defaultBindings.find (actionId);
    if (current == bindings.end() || def == defaultBindings.end())
        return true;
    return current->second.key == def->second.key && current->second.altKey == def->second.altKey;
}

} // namespace tq
