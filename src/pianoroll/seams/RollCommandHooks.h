#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"
#include "pianoroll/input/press/RollRightPressState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tq
{

class NoteSequence;
struct PreviewFreeNotes;

struct RollCommandHooks
{
    // note ids a command works on, in selection order
    using NoteIds = std::vector<int>;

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
    // The BRUSH panel's colour swatch: the colour picker on the brush colour (empty: the swatch
    // is dimmed and takes no press).
    std::function<void()> openBrushColourPicker;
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

    // --- LFO region menus
    // The LFO dialog on points first..last of a note's curve (1 pressure, 2 slide, 3 pan), and
    // of a controller lane. The opener fills lfoGen; empty: Edit LFO does nothing.
    std::function<void (int noteId, int curve, int first, int last)> openLfoDialogForExpressionSegment;
    std::function<void (int laneId, int first, int last)> openLfoDialogForLaneSegment;
    // --- point actions and the pitch-point menu
    // Set Pitch on pitch points (and whole notes); the Tune Points dialog.
    std::function<void (const std::vector<std::pair<int, int>>& points, const NoteIds& wholeNotes)> openSetPitchModal;
    std::function<void()> showTunePointsDialog;
    // --- quick action bar, help strip, toolbar band, grid settings menu, EXPRESSION header
    // Command c's floating dialog (0 Ramp, 1 LFO, 2 Strum, 4 Chop, 5 Unison) brought to the
    // front with focus; false when that dialog is not open.
    std::function<bool (int command)> focusQuickDialog;
    // Whether command c (1 LFO, 2 Strum, 4 Chop, 5 Unison) has a setting from an earlier use.
    std::function<bool (int command)> hasRememberedSetting;
    std::function<void (const NoteIds&)> applyQuickRamp;
    std::function<void (const NoteIds&)> applyLastLfoToSelection;
    std::function<void (const NoteIds&)> quickStrum;
    std::function<void (const NoteIds&)> showChopDialog;
    std::function<void (const NoteIds&)> applyLastUnisonToSelection;
    std::function<void (const NoteIds&)> showRampDialog;
    std::function<void (const NoteIds&)> showQuantizeDialog;
    std::function<void (const NoteIds&)> requantizeSelection;
    // The open Quantize dialog's apply action; false when the dialog is not open.
    std::function<bool()> applyOpenQuantizeDialog;
    std::function<void()> showJoinSettingsDialog;
    // The in-canvas name entry of the Save as Pattern dialog is removed.
    std::function<void()> closePatternNameEditor;
    // The STATES panel's own press; true when it took it. The scan panel's close with a confirm.
    std::function<bool (juce::Point<float>)> statesPanelMouseDown;
    std::function<void (juce::Point<float>)> confirmScanSection;
    std::function<void()> openPlaybackSettings;
    std::function<void()> showGrooveDialog;
    std::function<void()> showScaleHighlightDialog;
    // Asks whether to move the notes onto a changed pitch division.
    std::function<void()> promptConformOnGridChange;
    // The custom pitch-division dialog, started at `current`; `apply` receives the divisions.
    std::function<void (int current, std::function<void (int)> apply)> showPitchDivisionDialog;
    // The Simplify panels of a controller lane (its id) and of an expression lane (1..3).
    std::function<void (int laneId)> openLaneSimplify;
    std::function<void (int lane)> openExpressionSimplify;
    // True when the host or the window manager sizes the roll's window.
    std::function<bool()> isWindowManaged;
    // --- ruler, keyboard column and lane presses
    // Selects a trigger of the open MIDI Triggers window.
    std::function<void (int cueIndex)> selectTriggerCue;
    // The custom note settings of a keyboard row, opened at the roll point.
    std::function<void (int note, juce::Point<float> at)> showCustomNoteSettings;
    // --- documents written under a tool preview (pianoroll/commands/RollToolDialogSwitch.h)
    // Keeps the roll's notes, lanes and groove as they stand: a tool is about to preview in them.
    std::function<void()> keepPreviewFreeNotes;
    // A step of the open preview gives the roll's notes this revision, before it shows.
    std::function<void (const NoteSequence& sequence, std::int64_t revision)> carryPreviewFreeNotes;
    // An edit made by hand while a tool previews: these notes stand for the new revision.
    std::function<void (std::shared_ptr<PreviewFreeNotes> kept)> takePreviewFreeNotes;
};

} // namespace tq
