#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tq
{

struct RollCommandHooks
{
    // note ids a command works on, in selection order
    using NoteIds = std::vector<int>;

    // --- shared by several presses
    // Tuning Snap of a placed note, and of a pitch point just added (its index in the curve).
    std::function<void (int noteId)> snapNoteToTuning;
    std::function<void (int noteId, int pointIndex)> snapPitchPointToTuning;

    // --- note and selection menus
    // (members added per command, each with a one-line comment)

    // --- pencil, point and curve presses
    // The scan tools' spectrogram trace: true when it started a trace at the roll point.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> spectrogramTracePress;
    // The in-canvas LFO generator's own press on the curve; true when it took the press.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> lfoGeneratorPress;
    // "Join Points" of the Point tool's menu, on the selected pitch points.
    std::function<void()> joinSelectedPoints;

    // --- canvas presses before the tool dispatch
    // Starts Free Transform on the selection (the warp pill).
    std::function<void()> startFreeTransform;
    // Joins copies of notes a and b (a ends first) into one note with the stored join seed;
    // the new note's id, or -1. The roll arms one undo step: call pushGestureUndoOnce before
    // the first change.
    std::function<int (int a, int b)> joinNotes;
    // The active scan layer's placement value when the point lies in its drawn area outside
    // its panel and its display snapshot is valid; nothing otherwise.
    std::function<std::optional<double> (juce::Point<float>)> scanMoveOrigin;
    // The quick detune from a handle of the selected-notes box; true when it started.
    std::function<bool (int handle, juce::Point<float>)> startQuickDetune;
    // The move of a first or last pitch point of the selection; true when it took the press.
    std::function<bool (juce::Point<float>)> moveEndPointOfSelection;
    // Sounds the selected notes under a beat (the start of a selection move).
    std::function<void (double beat)> auditionSelectedNotesAt;
    // The channel colour of a new note.
    std::function<void (int noteId)> applyChannelColourToNote;
    // The LFO generator and Chop on the segments first..last of a note (-1, -1: none).
    std::function<void (int noteId, int first, int last)> openLfoGenerator, openChop;
    // The computer-keyboard MIDI dialog.
    std::function<void()> showKeyboardMidiDialog;
    // Clears the gesture records of the note, right and curve presses that a lost release left
    // set; true when any was set.
    std::function<bool()> resetStalePressGestures;
};

} // namespace tq
