#include "pianoroll/modals/settings/RollQuickStartHints.h"

#include "app/ToolRegistry.h"

namespace tq
{

juce::StringArray quickStartHints (int tab, const ToolRegistry& r, int rightClickMode)
{
    const auto key = [&r] (int action) { return r.getKeyText (action); };
    const auto mod = formatModifierName (r.getModifierBinding (ModifierActionId::highlightSelect));
    std::array<juce::String, 9> slots;
    switch (juce::jlimit (0, 6, tab))
    {
        case 0:
            slots = { "Click to place a note", "Shift+drag = set length",
                      rightClickMode == 1 ? "Right-click drag = erase" : "Right-click = context menu", mod + "+drag to highlight",
                      "Dbl-click for pitch pts", "Alt = free time", "Press, then Ctrl+drag = pitch desnap", "Esc = stop all notes",
                      "Shift+Right-drag = linked smart copy" };
            break;
        case 1:
            slots = { "Drag pitch points around", "Mid / Alt+click = curve", "Alt+drag handle = bezier",
                      key (quickJoin) + " = join notes/points", key (quickLFO) + " = quick LFO, Ctrl+L = editor",
                      key (quickRamp) + " = quick ramp, Ctrl+R = editor", "Delete = remove points", "Scroll to zoom", {} };
            break;
        case 2:
            slots = { mod + "+drag = box select", mod + "+Right-drag = select points", "Hold+drag = whole note",
                      "Shift+click = multi-select", "Ctrl+A = select all", "Ctrl+C / Ctrl+V to copy", "Ctrl+B = duplicate at end",
                      "Shift+drag = duplicate", "Highlight top bar = loop" };
            break;
        case 3:
            slots = { "Scroll = pan horizontally", "Mid-click+drag = pan view", "Ctrl+Scroll = H zoom", "Alt+Scroll = V zoom",
                      key (zoomToFit) + " = zoom to fit all notes", key (zoomToFit) + " (with selection) = fit sel",
                      key (cycleFollow) + " = toggle follow mode", "Loop: click the ruler flag, drag = end",
                      "Alt+Right-drag = hear any moment" };
            break;
        case 4:
            slots = { "Click synth panel top right", "Pick an MPE synth for full compat", "Load a VST3 plugin",
                      "Pitch bend range: 48st", "Space = play/stop your DAW", "Esc = kill stuck notes", "Velocity in bottom panel",
                      "Param strip maps CCs", {} };
            break;
        case 5:
            slots = { "Drag+drop file icon = MIDI", "Starting bar sets offset", "File > New Workspace",
                      r.getBindingText (toggleHelp) + " = shortcuts reference", "Shift+Up/Down = transpose",
                      "Ctrl+Z = undo, Ctrl+Y = redo",
                      key (toolPencil) + "=Pencil " + key (toolPoint) + "=Point " + key (toolSelect) + "=Select",
                      key (toolCut) + "=Cut " + key (toolBrush) + "=Brush " + key (toolStamp) + "=Stamp",
                      "Ctrl+Shift+Up/Down = duplicate & move" };
            break;
        default:
            slots = { "Two-finger drag = pan view", "Ctrl + scroll = H zoom", "Alt + scroll = V zoom", "Alt+click = mid-click",
                      "Pinch to zoom (if supported)", "Alt+click curve = bend it", "Alt+click point = bezier",
                      "No middle button needed", {} };
            break;
    }
    juce::StringArray out;
    for (const auto& slot : slots)
    {
        if (slot.isEmpty())
            break;
        out.add (slot);
    }
    return out;
}

} // namespace tq
