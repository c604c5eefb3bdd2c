#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"
#include "pianoroll/RollRightPressState.h"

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
    // The note dialogs on the selected notes: arpeggiate, strum, tune, detuned unison, time-stretch.
    std::function<void (const NoteIds&)> showArpDialog;
    std::function<void (const NoteIds&)> showStrumDialog;
    std::function<void (const NoteIds&)> showTuneDialog;
    std::function<void (const NoteIds&)> showUnisonDialog;
    std::function<void (const NoteIds&)> showTimeStretchDialog;
    // Joins the selected notes into one.
    std::function<void (const NoteIds&)> joinSelectedNotes;
    // Simplifies the pitch points of the selected notes.
    std::function<void (const NoteIds&)> simplifySelection;
    // Simplifies one expression curve (1 pressure, 2 slide, 3 pan) of the selected notes.
    std::function<void (const NoteIds&, int lane)> simplifyExpression;
    // Mirrors the selected notes' pitches; reverses them in time.
    std::function<void (const NoteIds&)> invertSelectionPitches;
    std::function<void (const NoteIds&)> reverseSelectionInTime;
    // Opens Chop on a note's point range, or on the selection with (-1, -1, -1).
    std::function<void (int noteId, int firstPoint, int lastPoint)> openChopForSegment;
    // The pattern-name entry that saves the selected notes as a stamp.
    std::function<void (const NoteIds&)> showPatternNameEditor;
    // Starts Free Transform on the selected notes.
    std::function<void (const NoteIds&)> startFreeTransform;
    // Opens the note colour picker for the selection with these start values.
    std::function<void (const NoteColourPickerStart&)> openNoteColourPicker;
    // The solo item's text for the target note ("Solo Note", "Unsolo 3 notes", ...); toggles it.
    std::function<juce::String (int targetNoteId)> soloMenuText;
    std::function<void (int targetNoteId)> toggleSoloFromMenu;
    // Reads Set Pitch text on the current pitch grid; negative when it cannot (12-TET names
    // then go to the roll's own parser).
    std::function<double (const juce::String&)> parseSetPitchInput;
    // Right press: true when the open stamp panel in pattern mode owns the point.
    std::function<bool (juce::Point<float>)> stampPanelOwnsPoint;
    // Right press: a brush stroke is being drawn.
    std::function<bool()> brushStrokeActive;
    // Right press: the note a pending chord build is aimed at, -1 none.
    std::function<int()> chordBuildNote;

    // --- pencil, point and curve presses
    // The scan tools' spectrogram trace: true when it started a trace at the roll point.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> spectrogramTracePress;
    // The in-canvas LFO generator's own press on the curve; true when it took the press.
    std::function<bool (juce::Point<float> point, juce::ModifierKeys mods)> lfoGeneratorPress;
    // "Join Points" of the Point tool's menu, on the selected pitch points.
    std::function<void()> joinSelectedPoints;

    // --- canvas presses before the tool dispatch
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
    // The LFO generator on the segments first..last of a note (-1, -1: none); Chop there is
    // openChopForSegment.
    std::function<void (int noteId, int first, int last)> openLfoGenerator;
    // The computer-keyboard MIDI dialog.
    std::function<void()> showKeyboardMidiDialog;

    // --- ruler, keyboard column and lane presses
    // Selects a trigger of the open MIDI Triggers window.
    std::function<void (int cueIndex)> selectTriggerCue;
    // The custom note settings of a keyboard row, opened at the roll point.
    std::function<void (int note, juce::Point<float> at)> showCustomNoteSettings;
    // The LFO dialog on a controller lane's points first..last, or a note's expression curve
    // (tab 1 pressure, 2 slide, 3 pan) points first..last.
    std::function<void (int laneId, int first, int last)> openLfoDialogForCcSegment;
    std::function<void (int noteId, int tab, int first, int last)> openLfoDialogForExpressionSegment;
    // The menus of a controller lane's LFO region and of a note's expression LFO region.
    std::function<void (int laneId, int region, juce::Point<float> at)> showLfoDialogSegmentMenu;
    std::function<void (int noteId, int region, juce::Point<float> at)> showPitchLfoMenu;
};

} // namespace tq
