// The key-binding editor's protocol against the registry, and the rows of the shortcut sheet.

#include "app/ToolRegistry.h"
#include "pianoroll/modals/RollShortcutSheet.h"

namespace tq
{
namespace
{

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

} // namespace

// The save function is called without a check for an empty one, so the caller must pass something
// callable. Every path that saves does so on the calling thread, before the method returns.
RollKeyBindingEditor::RollKeyBindingEditor (RollShortcutSheetState& s, ToolRegistry& r, std::function<void()> saveFn)
    : state (s), registry (r), save (std::move (saveFn))
{
}

// Arms the capture: the next keys passed to captureKey go to this action's primary or alternate
// slot. Starting again while a capture is running simply redirects it to the new action and slot,
// without saving anything.
void RollKeyBindingEditor::startCapture (int actionId, bool alternate)
{
    state.captureActive = true;
    state.captureAction = actionId;
    state.captureAlternate = alternate;
    state.statusText.clear();
}

// Returns true when the key was used up by the capture, even if it changed nothing, so the caller
// can keep it from acting as a normal shortcut. False comes back only when no capture is running.
bool RollKeyBindingEditor::captureKey (const juce::KeyPress& key)
{
    if (! state.captureActive)
        return false;
    // Escape is tested before anything else, so it leaves the capture with both bindings untouched
    // and nothing saved. It can therefore not be bound here.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        state.captureActive = false;
        state.statusText.clear();
        return true;
    }
    const int action = state.captureAction;
    const bool isDelete = key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
    if (isDelete)
    {
        // Delete and Backspace remove an alternate key only. While a primary key is being captured
        // they are swallowed, the binding stays as it is and the capture goes on waiting for a
        // usable key.
        if (state.captureAlternate)
        {
            registry.clearAltKey (action);
            state.statusText = "Removed alt key";
            state.captureActive = false;
            save();
        }
        return true;
    }
    const auto c = static_cast<int> (key.getTextCharacter());
    // Only the visible ASCII characters 33 to 126 can be bound. Space (32) and keys that carry no
    // character (0) are swallowed and leave the capture running, so the user can press another key
    // at once.
    if (c < 33 || c > 126)
        return true;
    // The lookup has to come before the new key is written, so that the status can still name the
    // action that held it. Taking "b" from an action called Brush gives: Unbound "Brush" (was B).
    const auto conflict = registry.findActionForKey (action, c);
    if (conflict.conflict)
        state.statusText = "Unbound " + quoted (conflict.name) + " (was "
                           + juce::String::charToString (static_cast<juce::juce_wchar> (c)).toUpperCase() + ")";
    else
        state.statusText.clear();
    if (state.captureAlternate)
        registry.setAltKey (action, c);
    else
        registry.setKey (action, c);
    // The capture ends before the save, so the editor is no longer waiting for a key when the save
    // function runs.
    state.captureActive = false;
    save();
    return true;
}

// Clears a slot in up to two steps. On the primary chip an existing alternate key moves up: with P
// as primary and 7 as alternate, the first right-click leaves 7 as primary and no alternate, and a
// second one clears the binding.
void RollKeyBindingEditor::rightClickChip (int actionId, bool alternate)
{
    const auto name = quoted (registry.getBindingName (actionId));
    if (alternate)
    {
        registry.clearAltKey (actionId);
        state.statusText = "Cleared alt key for " + name;
    }
    else if (registry.hasAltKey (actionId))
    {
        // The alternate key must be copied to the primary slot before it is cleared, otherwise its
        // value would be lost.
        registry.setKey (actionId, registry.getBinding (actionId).altKey);
        registry.clearAltKey (actionId);
        state.statusText = "Moved alt key to primary for " + name;
    }
    else
    {
        registry.clearBinding (actionId);
        state.statusText = "Cleared " + name;
    }
    save();
}

// Steps the modifier of an action and tests the result for conflicts. The new kind is written to
// the registry first, because the conflict query works on the stored bindings.
void RollKeyBindingEditor::cycleModifier (int actionId)
{
    const auto& action = registry.getModifierBinding (actionId);
    // Ctrl -> Alt -> Shift -> Ctrl; the other Ctrl code goes to Ctrl
    const int next = action.modifier == modifierCtrl    ? modifierAlt
                     : action.modifier == modifierAlt   ? modifierShift
                                                        : modifierCtrl;
    registry.setModifierKind (actionId, next);
    // The binding is fetched again after the change, so that the status text shows the new
    // modifier and not the one read above.
    const auto& changed = registry.getModifierBinding (actionId);
    // On a conflict the new modifier stays in the registry but is not saved. The user can click on
    // to the next modifier; the first one without a conflict is saved, and until then tryLeave
    // refuses to close the editor.
    if (registry.hasModifierConflict (actionId))
    {
        state.statusText = changed.name + " conflicts with " + registry.getModifierConflictText (actionId);
        return;
    }
    state.statusText = changed.name + " set to " + formatModifierName (changed);
    save();
}

// Closes the editor only when no modifier binding conflicts with another. On refusal the editor
// stays open, the status says why and tab 1 is brought forward; the caller must heed the false
// result.
bool RollKeyBindingEditor::tryLeave()
{
    if (registry.hasAnyModifierConflict())
    {
        state.statusText = "Fix conflicts first!";
        state.keyEditorTab = 1;
        return false;
    }
    leaveWithoutCheck();
    return true;
}

// Closes the editor whatever the registry holds, so a modifier conflict neither stops it nor is
// resolved by it. Ending the capture matters too: captureKey would otherwise go on swallowing keys
// after the editor has closed.
void RollKeyBindingEditor::leaveWithoutCheck()
{
    state.keyEditorOpen = false;
    state.captureActive = false;
}

void RollKeyBindingEditor::resetDefaults()
{
    registry.resetToDefaults();
    save();
    state.statusText = "Reset to defaults";
}

// The position of a label is the category number used in the shortcut rows, so the order here and
// the numbers in buildShortcutRows must change together. "Editing", for example, is 3. No row
// carries 0, which stands for "All" in the filter.
const juce::StringArray& shortcutCategoryLabels()
{
    static const juce::StringArray labels { "All", "Tools", "Drawing", "Editing", "Select", "Navigate", "Express.", "Playback" };
    return labels;
}

// Builds the rows afresh from the registry on each call, so a list made before a key was rebound
// still shows the old text. Fixed gestures are plain literals; rows for rebindable commands ask
// the registry for their text.
std::vector<ShortcutRow> buildShortcutRows (const ToolRegistry& r)
{
    const auto key = [&r] (int id) { return r.getKeyText (id); };
    const auto binding = [&r] (int id) { return r.getBindingText (id); };
    // A key with more around it, or no key (empty) while the command has none.
    const auto around = [&r] (const juce::String& before, int id, const juce::String& after)
    { return r.getLabelKeyText (id).isEmpty() ? juce::String() : before + r.getLabelKeyText (id) + after; };
    // Fetched once because the LFO row needs it twice: the action text mentions the editor
    // shortcut only when there is one, so no gap appears in the sentence without it.
    const auto lfoCtrl = r.ctrlKeyText (quickLFO);
    return {
        { binding (toolPencil), "Pencil (Draw) tool", 1 },
        { key (toolPoint), "Point tool", 1 },
        { binding (toolSelect), "Select (Highlight) tool", 1 },
        { key (toolCut), "Cut (Slice) tool", 1 },
        { key (toolBrush), "Brush (Freehand) tool", 1 },
        { key (toolStamp), "Stamp (Chord) tool", 1 },
        { key (toolPerform), "Perform tool", 1 },
        { key (cycleFollow), "Cycle follow mode (Off/Play/Cam)", 1 },
        { binding (toggleHelp), "Toggle this help overlay", 1 },
        { key (toggleOscilloscope), "Visualizer", 1 },
        { key (toggleReveal), "Toggle Reveal Mode (draw-along)", 1 },
        { "LClick", "Draw new note", 2 },
        { "LClick+Drag", "Create note + set length", 2 },
        { "DblClick note", "Add pitch point", 2 },
        { "Shift+Click", "Place pitch points on note", 2 },
        { "RClick+Drag", "Erase notes (or delete per pref)", 2 },
        { around ("Hold ", holdErase, "+Drag"), "Erase notes (click: delete one)", 2 },
        { "Drag note body", "Move note", 2 },
        { "Hold on segment", "Grab whole note to drag", 2 },
        { "Alt/MidBtn+Drag", "Bend curve shape (bezier)", 2 },
        { "Drag left edge", "Trim note start", 2 },
        { "Drag handle >", "Extend note right", 2 },
        { "Shift+Drag note", "Duplicate note(s)", 2 },
        { "DblClick pt", "Add pitch point (Point tool)", 2 },
        { "Drag point", "Move point (snapped)", 2 },
        { "Shift (drag pt)", "XY snap (grid lock)", 2 },
        { "Ctrl+Drag pt", "Free vertical (unsnapped)", 2 },
        { "Alt+Drag pt", "Free horizontal (time)", 2 },
        { "Alt/MidBtn+Drag pt", "Create bezier handles", 2 },
        { "Alt/MidBtn Click pt", "Remove bezier handles", 2 },
        { "Dbl Alt/MidBtn seg", "Reset curve to straight", 2 },
        { "RClick point", "Delete pitch point", 2 },
        { "Brush: Drag", "Paint freehand pitch curve", 2 },
        { "Brush: +RClick", "Lock to note while painting", 2 },
        { "Perform: +RClick", "Lock to note while recording", 2 },
        { "Stamp: Click", "Place chord at cursor", 2 },
        { "Stamp: Scroll", "Cycle chord type", 2 },
        { "Stamp: Sh+Scroll", "Cycle voicing / inversion", 2 },
        { "Cut: Drag", "Slice through notes", 2 },
        { "Cut: Ctrl+release", "Slice + delete the part after", 2 },
        { "Cut: Shift+release", "Slice + delete the part before", 2 },
        { "Perform: Drag", "Record sliding pitch (playing)", 2 },
        { "Ctrl+Z", "Undo", 3 },
        { "Ctrl+Shift+Z", "Redo", 3 },
        { "Ctrl+Y", "Redo (alternative)", 3 },
        { "Ctrl+C", "Copy selected notes", 3 },
        { "Ctrl+V", "Paste at playhead", 3 },
        { "Ctrl+B", "Duplicate at end (FL-style)", 3 },
        { "Ctrl+Shift+B", "Duplicate before the selection", 3 },
        { "Ctrl+D", "Deselect all", 3 },
        { "Ctrl+Q", "Simplify / reduce pitch points", 3 },
        { "Delete / Bksp", "Delete selected notes/points", 3 },
        { key (quickJoin), "Join / merge selected notes", 3 },
        { around ("", quickJoin, " (Point)"), "Merge selected pitch points", 3 },
        { key (quickLFO), lfoCtrl.isEmpty() ? "LFO (quick-apply)" : "LFO (quick-apply or " + lfoCtrl + " editor)", 3 },
        { key (quickRamp), "Quick-apply ramp (last settings)", 3 },
        { r.ctrlKeyText (quickRamp), "Open Ramp Editor dialog", 3 },
        { "Shift+Up/Down", "Transpose +/-1 semitone", 3 },
        { "Ctrl+Up/Down", "Transpose +/-12 (octave)", 3 },
        { "Ctrl+Shift+Up/Dn", "Duplicate selection +/-1 st, keep pressing to move it", 3 },
        { "Shift+Up/Dn (pt)", "Move points +/-1 semitone", 3 },
        { "Ctrl+Up/Dn (pt)", "Move points +/-12 (octave)", 3 },
        { "Left/Right", "Move notes or points 1/8 beat (none: scroll)", 3 },
        { "Shift+Left/Right", "Move notes or points 1 beat (none: scroll a bar)", 3 },
        { "N", "Align Note-On to first pitch pt", 3 },
        { key (actionUnison), "Detuned Unison", 3 },
        { "LClick+Drag", "Box-select notes (Select tool)", 4 },
        { formatModifierName (r.getModifierBinding (highlightSelect)) + "+RClick+Drag",
          "Box-select pitch points (any tool, +Shift adds)", 4 },
        { "LClick note", "Select single note", 4 },
        { "Shift+Click", "Add / remove from selection", 4 },
        { "Ctrl+A", "Select all notes", 4 },
        { "Ctrl+D", "Deselect all (also Ctrl+Shift+A)", 4 },
        { "Drag header bar", "Time-range select", 4 },
        { "DblClick header", "Clear time selection", 4 },
        { "Drag selected", "Move all selected notes", 4 },
        { "RClick note", "Note context menu", 4 },
        { "DblRClick+Drag", "Ghost / unghost paint", 4 },
        { "Scroll", "Pan horizontally", 5 },
        { "Shift+Scroll", "Pan vertically", 5 },
        { "Ctrl+Scroll", "Zoom horizontal (at cursor)", 5 },
        { "Alt+Scroll", "Zoom vertical", 5 },
        { "MidClick+Drag", "Grab and pan the view", 5 },
        { "Alt+RClick+Drag", "Hear the notes at that moment", 5 },
        { key (zoomToFit), "Zoom to fit (selection or all)", 5 },
        { "Alt+1", "Pitch lane (bend curve)", 6 },
        { "Alt+2", "Pan (X) - CC10", 6 },
        { "Alt+3", "Slide (Y) - CC74", 6 },
        { "Alt+4", "Pressure (Z) - Aftertouch", 6 },
        { "LClick+Drag", "Add / paint expression point", 6 },
        { "RClick+Drag", "Erase expression points", 6 },
        { "W (Perform)", "Cycle MPE scroll wheel axis", 6 },
        { "Space (Stamp)", "Preview stamp chord at cursor", 6 },
        { "Space", "Play / Stop", 7 },
        { "Esc", "MIDI Panic (stop all notes)", 7 },
        { "Click header", "Move playhead to position", 7 },
        { "Loop flag drag", "Set loop end marker", 7 },
    };
}

// Keeps the rows that fit the category or the search text, in their given order. A search covers
// all categories: with category 5 chosen, "undo" still finds the Ctrl+Z row of category 3.
std::vector<ShortcutRow> filterShortcutRows (const std::vector<ShortcutRow>& rows, int category, const juce::String& searchText)
{
    const auto needle = searchText.toLowerCase();
    // The keys are named Up, Dn, Down, Left and Right; a search for the arrow keys finds them.
    const auto arrowKeys = [] (const juce::String& key)
    {
        // Separators are removed before the name is looked for, so "Ctrl+Up/Dn (pt)" is found by
        // "up". The mouse words are excluded because a gesture such as "Drag left edge" contains
        // "left" without meaning an arrow key.
        for (const auto* name : { "up", "dn", "down", "left", "right" })
            if (key.toLowerCase().removeCharacters ("+/ ").contains (name) && ! key.containsIgnoreCase ("click")
                && ! key.containsIgnoreCase ("btn") && ! key.containsIgnoreCase ("drag"))
                return true;
        return false;
    };
    std::vector<ShortcutRow> kept;
    for (const auto& row : rows)
    {
        // The category counts only while the search text is empty, and category 0 lets every row
        // through.
        if (needle.isEmpty() && category != 0 && row.category != category)
            continue;
        // A row stays if its key text, its action text or the arrow-key rule matches. That rule
        // takes any part of "arrow keys" from three characters on, so "arr" finds "Left/Right"
        // while "ar" must occur in the row itself.
        if (needle.isNotEmpty() && ! row.key.toLowerCase().contains (needle) && ! row.action.toLowerCase().contains (needle)
            && ! (juce::String ("arrow keys").contains (needle) && needle.length() >= 3 && arrowKeys (row.key)))
            continue;
        kept.push_back (row);
    }
    return kept;
}

} // namespace tq
