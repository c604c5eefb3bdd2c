/*
 * Chooses the nine candidate lines of one tab, fills in the key names the registry currently
 * reports, and returns those that are not empty. A line whose command has no key becomes an empty
 * string, which the final loop drops. Nothing is kept between calls, so a changed binding shows at
 * the next call.
 */
#include "pianoroll/modals/settings/RollQuickStartHints.h"

#include "app/ToolRegistry.h"

namespace tq
{

juce::StringArray quickStartHints (int tab, const ToolRegistry& r, int rightClickMode)
{
    const auto key = [&r] (int action) { return r.getLabelKeyText (action); };
    // A hint that names a key, or none (its slot dropped) while the command has no key.
    const auto keyed = [&key] (int action, const juce::String& rest) { return key (action).isEmpty() ? juce::String() : key (action) + rest; };
    // The editor's Ctrl shortcut after a quick command, while it has one.
    const auto withCtrl = [&r] (int action) { const auto c = r.ctrlKeyText (action); return c.isEmpty() ? juce::String() : ", " + c + " = editor"; };
    // The tool keys of a line, each only while bound.
    const auto tools = [&key] (std::initializer_list<std::pair<int, const char*>> list)
    {
        // With Pencil on B, Point on P and Select unbound this gives "B=Pencil P=Point"; with none
        // bound it gives an empty string, and the whole line disappears.
        juce::StringArray parts;
        for (const auto& [action, name] : list)
            if (key (action).isNotEmpty())
                parts.add (key (action) + "=" + name);
        return parts.joinIntoString (" ");
    };
    const auto mod = formatModifierName (r.getModifierBinding (ModifierActionId::highlightSelect));
    // Tabs with fewer than nine hints fill the rest with {}, which is dropped like a hint without
    // a key.
    std::array<juce::String, 9> slots;
    // Negative tabs show the first page, and 6 or more reaches the default branch.
    switch (juce::jlimit (0, 6, tab))
    {
        case 0:
            slots = { "Click to place a note", "Shift+drag = set length",
                      rightClickMode == 1 ? "Right-click drag = erase" : "Right-click = context menu", mod + "+drag to highlight",
                      "Dbl-click for pitch pts", "Alt = free time", "Press, then Ctrl+drag = pitch desnap", "Esc = stop all notes",
                      "Shift+Right-drag = linked smart copy" };
            break;
        case 1:
            // If quick LFO is on L with the editor on Ctrl+L, the line reads "L = quick LFO,
            // Ctrl+L = editor". Without the plain key the whole line goes, including its Ctrl
            // part.
            slots = { "Drag pitch points around", "Mid / Alt+click = curve", "Alt+drag handle = bezier",
                      keyed (quickJoin, " = join notes/points"), keyed (quickLFO, " = quick LFO" + withCtrl (quickLFO)),
                      keyed (quickRamp, " = quick ramp" + withCtrl (quickRamp)), "Delete = remove points", "Scroll to zoom", {} };
            break;
        case 2:
            slots = { mod + "+drag = box select", mod + "+Right-drag = select points", "Hold+drag = whole note",
                      "Shift+click = multi-select", "Ctrl+A = select all", "Ctrl+C / Ctrl+V to copy", "Ctrl+B = duplicate at end",
                      "Shift+drag = duplicate", "Highlight top bar = loop" };
            break;
        case 3:
            // Both zoom lines depend on the same command, so they appear and disappear together.
            slots = { "Scroll = pan horizontally", "Mid-click+drag = pan view", "Ctrl+Scroll = H zoom", "Alt+Scroll = V zoom",
                      keyed (zoomToFit, " = zoom to fit all notes"), keyed (zoomToFit, " (with selection) = fit sel"),
                      keyed (cycleFollow, " = toggle follow mode"), "Loop: click the ruler flag, drag = end",
                      "Alt+Right-drag = hear any moment" };
            break;
        case 4:
            slots = { "Click synth panel top right", "Pick an MPE synth for full compat", "Load a VST3 plugin",
                      "Pitch bend range: 48st", "Space = play/stop your DAW", "Esc = kill stuck notes", "Velocity in bottom panel",
                      "Param strip maps CCs", {} };
            break;
        case 5:
            slots = { "Drag+drop file icon = MIDI", "Starting bar sets offset", "File > New Workspace",
                      r.getBindingText (toggleHelp).isEmpty() ? juce::String() : r.getBindingText (toggleHelp) + " = shortcuts reference",
                      "Shift+Up/Down = transpose",
                      "Ctrl+Z = undo, Ctrl+Y = redo",
                      tools ({ { toolPencil, "Pencil" }, { toolPoint, "Point" }, { toolSelect, "Select" } }),
                      tools ({ { toolCut, "Cut" }, { toolBrush, "Brush" }, { toolStamp, "Stamp" } }),
                      "Ctrl+Shift+Up/Down = duplicate & move" };
            break;
        default:
            slots = { "Two-finger drag = pan view", "Ctrl + scroll = H zoom", "Alt + scroll = V zoom", "Alt+click = mid-click",
                      "Pinch to zoom (if supported)", "Alt+click curve = bend it", "Alt+click point = bezier",
                      "No middle button needed", {} };
            break;
    }
    // Later hints close up over dropped ones, so an index in the result is not a slot number. In
    // the Curves tab, with no key for the three quick commands, five of the nine slots remain.
    // Callers have to go by the size of the returned list.
    juce::StringArray out;
    for (const auto& slot : slots)
        if (slot.isNotEmpty())
            out.add (slot);
    return out;
}

} // namespace tq
