#pragma once

// The piano roll's single-key commands and its two modifier-driven mouse actions, looked up
// in one process-wide registry. The built-in bindings are frozen as defaults when the registry
// is built; "settings.json" stores only what differs from them, under "shortcuts" and
// "modifiers".

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace juce
{
class KeyPress;
class ModifierKeys;
} // namespace juce

namespace tq
{

// Action ids of the registry (not the roll's tool numbers).
enum ToolActionId
{
    toolPencil = 0,
    toolPoint = 1,
    toolPerform = 2,
    toolSelect = 3,
    toolCut = 4,
    toolBrush = 5,
    toolStamp = 6,
    quickJoin = 7,
    quickLFO = 8,
    quickRamp = 9,
    actionStrum = 10,
    actionChop = 11,
    actionUnison = 12,
    actionTune = 13,
    zoomToFit = 14,
    cycleFollow = 15,
    toggleOscilloscope = 16,
    toggleReveal = 17,
    toggleScanAB = 18,
    toggleHelp = 19,
    openLFODialog = 20,
    holdErase = 21,
    actionEquation = 22
};

// Modifier codes of the modifier actions. rawCtrl is tested exactly like ctrl.
enum ModifierCode
{
    modifierCtrl = 0,
    modifierAlt = 1,
    modifierShift = 2,
    modifierRawCtrl = 3
};

enum ModifierActionId
{
    highlightSelect = 0,
    addPitchPoints = 1
};

struct ShortcutBinding
{
    int actionId = 0;
    int key = 0;     // lower-case code point of the primary key; 0 = none
    int altKey = 0;  // lower-case code point of the alternative key; 0 = none
    bool plainKeyOnly = false;  // a press with Ctrl held never matches
    juce::String name;
    juce::String category;  // "Tools", "Editing" or "View"
};

struct ModifierAction
{
    int actionId = 0;
    int modifier = modifierCtrl;
    int defaultModifier = modifierCtrl;
    juce::String name;
    juce::String help;
};

// What a character would collide with: `valid` false for characters that can never be bound
// (0, tab, newline, space); `actionId` kNoShortcutAction when no other action holds it.
inline constexpr int kNoShortcutAction = 23;
struct KeyConflict
{
    bool valid = false;
    bool conflict = false;
    int actionId = kNoShortcutAction;
    juce::String name;
};

class ToolRegistry
{
public:
    // Builds the built-in bindings and modifier actions and freezes the defaults.
    ToolRegistry();

    void addBinding (int actionId, int key, int altKey, bool plainKeyOnly,
                     const juce::String& name, const juce::String& category);

    // Applies the stored "shortcuts" / "modifiers" values; anything but an object is ignored.
    void loadShortcuts (const juce::var& value);
    void loadModifiers (const juce::var& value);

    // The stored forms: objects holding only what differs from the defaults, or a void var
    // when nothing differs (the key is then left out of the file).
    juce::var writeShortcuts() const;
    juce::var writeModifiers() const;

    // True when key and alt key equal the defaults, or when the action is in only one map.
    bool isDefaultBinding (int actionId) const;

    // Operations of the key editor; none of them saves.
    juce::String getBindingName (int actionId) const;  // empty without a record
    void clearBinding (int actionId);                   // both keys unbound
    void setModifierKind (int actionId, int kind);
    void resetToDefaults();                             // built-in bindings and modifiers

    // Lookups. An action id without a record gets an empty record (all fields 0 or empty).
    const ShortcutBinding& getBinding (int actionId) const;
    juce::String getKeyText (int actionId) const;  // the primary key upper-cased; empty when unbound
    bool hasKey (int actionId) const;
    const ModifierAction& getModifierBinding (int actionId) const;

    // Key texts: the alt key upper-cased (empty when none); the key, then "/" and the alt key.
    bool hasAltKey (int actionId) const;
    juce::String getAltKeyText (int actionId) const;
    juce::String getBindingText (int actionId) const;

    // The key a label names for the action: its key, else its alternative key, upper-cased;
    // empty when it has neither. The affixes are empty then too, so a label names no key.
    juce::String getLabelKeyText (int actionId) const;
    juce::String keySuffix (int actionId) const;  // "  (K)"
    juce::String keyPrefix (int actionId) const;  // "(K) "
    // "Ctrl+K" for the key (Ctrl reaches the key only, not the alternative); empty when unbound.
    juce::String ctrlKeyText (int actionId) const;
    juce::String ctrlKeySuffix (int actionId) const;  // "  (Ctrl+K)"
    // A dialog's "Quick Apply: K   Settings: Ctrl+K"; empty when the action has no key.
    juce::String quickApplyText (int actionId) const;

    // The press's text character, lower-cased, equals the key or the alt key; never while Ctrl
    // is held for a plainKeyOnly binding.
    bool keyMatchesAction (int actionId, const juce::KeyPress& key) const;
    // The first action in id order other than `excludedActionId` holding the character.
    KeyConflict findActionForKey (int excludedActionId, int character) const;
    // Binds the character (lower-cased), taking it from every other action first.
    void setKey (int actionId, int character);
    void setAltKey (int actionId, int character);
    void clearAltKey (int actionId);

    bool isModifierActionHeld (int actionId, const juce::ModifierKeys& mods) const;
    bool isModifierAtDefault (int actionId) const;
    // Ctrl and raw Ctrl count as different kinds here.
    bool hasModifierConflict (int actionId) const;
    bool hasAnyModifierConflict() const;
    // The name of the first other modifier action on the same kind; empty when none.
    juce::String getModifierConflictText (int actionId) const;

    std::map<int, ShortcutBinding> bindings;
    std::map<int, ShortcutBinding> defaultBindings;
    std::map<int, ModifierAction> modifierActions;
};

// The process-wide registry, built on first use.
ToolRegistry& getToolRegistry();

void buildToolList (ToolRegistry& registry);
void buildModifierActions (ToolRegistry& registry);

// The key editor's display orders of the shortcut and modifier actions.
const std::vector<int>& getShortcutActionList();
const std::vector<int>& getModifierActionList();

// "Ctrl" for ctrl and rawCtrl, "Alt", "Shift", or "?" for any other modifier code.
juce::String formatModifierName (const ModifierAction& binding);

// The action's name under "shortcuts"; "unknown" for ids without one.
juce::String toolIdToString (int actionId);

// Names of modifier actions and modifier codes in the settings file.
juce::String modifierActionToString (int actionId);
juce::String modifierToString (int modifier);
int modifierFromString (const juce::String& text);  // case-sensitive; anything unknown is ctrl

} // namespace tq
