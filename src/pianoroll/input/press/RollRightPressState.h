#pragma once

// What a right press on the note canvas leaves for the drag and release handlers (pending
// menus, right-drag erases), the start values of the note colour picker opened from the
// selection menu, and the text prompt the Set Pitch item asks through.

#include "model/NoteData.h"
#include "pianoroll/core/RollPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace tq
{

class NoteSequence;

// A note or pitch point under a right press, waiting for the release (menu) or a drag (erase).
struct RollPendingRightPress
{
    bool active = false;
    int noteId = -1;
    int pointIndex = -1;  // -1 for a note
    float x = 0.0f, y = 0.0f;
    juce::int64 timeMs = 0;  // the press time (right-drag records only)
};

struct RollRightPressState
{
    RollPendingRightPress noteMenu;       // the release opens the note menu
    RollPendingRightPress rightDragNote;  // "Right-click drag = erase" on a note
    RollPendingRightPress pointMenu;      // the release opens the pitch-point menu
    RollPendingRightPress rightDragPoint; // "Right-click drag = erase" on a pitch point
    // The right-drag erase of notes.
    bool eraseActive = false;
    bool erasedSomething = false;
    // Something was selected before an empty right press cleared it.
    bool clearedSelection = false;
    // The right-drag erase of expression points on notes (lane 1 pan, 2 pressure, 3 slide).
    bool expressionEraseActive = false;
    bool expressionEraseUndoPushed = false;
    int expressionEraseLane = 0;
    // Hides the Stamp tool's placement ghost until the pointer moves or is released.
    bool stampGhostSuppressed = false;
};

// How the colour picker opens for the selection: the design target and the colours it edits.
struct NoteColourPickerStart
{
    int targetNoteId = -1;
    bool targetFound = false;  // false: the picker keeps its previous colours
    juce::Colour colourA, colourB;
    bool gradient = false;
    bool designDefault = false;
};

// A titled prompt with one named text field and the buttons "OK" (1) and "Cancel" (0).
struct RollTextPrompt
{
    juce::String title, message;
    juce::String fieldName, fieldText, fieldLabel;
    juce::String acceptText = "OK";  // the Return button; Cancel is Escape
};

// Shows the prompt and later calls back with the button's result and the field's text. Tests
// replace it to read and answer the prompt; empty: a framework alert window.
using RollTextPromptPresenter =
    std::function<void (const RollTextPrompt&, std::function<void (int result, const juce::String& text)>)>;

class PianoRollEditor;
// Shows the prompt through the roll's presenter, else as a framework alert window.
void showRollTextPrompt (PianoRollEditor& roll, const RollTextPrompt& prompt,
                         std::function<void (int result, const juce::String& text)> done);

// The ids among `ids` that are still notes of the sequence (read from one shared copy).
std::set<int> idsStillInSequence (NoteSequence& sequence, const std::set<int>& ids);

} // namespace tq
