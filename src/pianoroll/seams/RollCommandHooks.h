#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

struct RollCommandHooks
{
    // note ids a command works on, in selection order
    using NoteIds = std::vector<int>;

    // --- note and selection menus
    // (members added per command, each with a one-line comment)

    // --- pencil, point and curve presses
    // The scan tools' spectrogram trace: true when it started a trace at the roll point.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> spectrogramTracePress;
    // The in-canvas LFO generator's own press on the curve; true when it took the press.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> lfoGeneratorPress;
    // Tuning Snap of a placed note, and of a pitch point just added at a note fraction.
    std::function<void (int noteId)> snapNoteToTuning;
    std::function<void (int noteId, double t)> snapPitchPointToTuning;
    // "Join Points" of the Point tool's menu, on the selected pitch points.
    std::function<void()> joinSelectedPoints;

    // --- canvas presses before the tool dispatch
};

} // namespace tq
