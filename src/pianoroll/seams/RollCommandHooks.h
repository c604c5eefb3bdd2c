#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"
#include "pianoroll/RollRightPressState.h"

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

    // --- canvas presses before the tool dispatch
};

} // namespace tq
