#pragma once

// The roll's side of its note-editing dialogs: the open dialog of each kind, the notes each one
// kept when it opened, the ids of the preview notes it added and the undo entry it opened with.

#include "app/GrooveSettings.h"
#include "model/NoteData.h"
#include "tools/dialogs/ArpDialog.h"
#include "tools/dialogs/ChopDialog.h"
#include "tools/dialogs/EquationDialog.h"
#include "tools/dialogs/GrooveDialog.h"
#include "tools/dialogs/LFODialog.h"
#include "tools/dialogs/QuantizeDialog.h"
#include "tools/dialogs/RampDialog.h"
#include "tools/dialogs/StrumDialog.h"
#include "tools/dialogs/UnisonDialog.h"
#include "tools/generators/RampGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tq
{

struct RollStrumSavedNote
{
    int id = -1;
    NoteData note;
};

struct RollRampSavedNote
{
    int id = -1;
    PitchPointList points;
    double start = 0.0, length = 0.0;
};

// One strum's settings: the Strum dialog's, or the roll's stored ones for the quick strum.
struct RollStrumSettings
{
    double amount = 0.125;  // beats
    int direction = 0;      // 0 up, 1 down, 2 random
    bool maintainEnds = true;
    CCPointList curve;
    int seed = 42;
};

struct RollDialogCallbacksState
{
    // Arpeggiate: the selected notes and the selection when it opened, the preview notes now
    // in the sequence and the undo entry the opener took.
    std::unique_ptr<ArpDialog> arpDialog;
    std::vector<NoteData> arpSourceNotes;
    std::set<int> arpSavedSelection;
    std::vector<int> arpPreviewIds;
    std::uint64_t arpUndoId = 0;

    // Detuned Unison on one note.
    std::unique_ptr<UnisonDialog> unisonDialog;
    NoteData unisonSourceNote;
    int unisonContextBackup = -1;
    std::vector<int> unisonPreviewIds;
    std::uint64_t unisonUndoId = 0;
    std::vector<NoteData> unisonOtherNotes;  // the rest of the selection, voiced beside it

    // Strum and Ramp: the notes as they were when the dialog opened (their stored settings
    // are the roll's strum* and ramp* members).
    std::unique_ptr<StrumDialog> strumDialog;
    std::vector<RollStrumSavedNote> strumSavedNotes;

    std::unique_ptr<RampDialog> rampDialog;
    std::vector<RollRampSavedNote> rampSavedNotes;

    // Quantize previews over the roll's quantizeSnapshot.
    std::unique_ptr<QuantizeDialog> quantizeDialog;

    // Equation: the open panel, the message of its last generation (its notes are
    // notePass.equationPreviewNotes) and the settings it closed with, for the next opening.
    std::unique_ptr<EquationDialog> equationDialog;
    juce::String equationMessage;
    EquationGen::Settings equationSettings;
    bool equationSettingsKept = false;

    // Chop: the range the opener chose (note fractions and the bounding point indices) and
    // its undo entry.
    std::unique_ptr<ChopDialog> chopDialog;
    double chopRangeStart = 0.0, chopRangeEnd = 1.0;
    int chopAnchorFirst = -1, chopAnchorLast = -1;
    std::uint64_t chopUndoId = 0;
    bool chopClosing = false;  // Apply, Bake or Cancel posted the close: no more previews

    // Groove: the notes with the grid groove of the opening taken out, the APPLY TO choice and
    // the notes the selection mode acts on.
    std::unique_ptr<GrooveDialog> grooveDialog;
    std::vector<NoteData> grooveBase;
    bool grooveSelectionOnly = false;
    std::set<int> grooveTargetIds;

    // The LFO dialog, whichever curve it works on (lfoGen.generator points at it).
    std::unique_ptr<LFODialog> lfoDialog;

    // The floating scopes' reference pitches from the Stamp tool's chord (fractional note
    // numbers) while it shows one; empty or none: the pitches sounding at the playhead.
    std::function<std::vector<double>()> stampChordPitches;

    // Closed dialogs waiting for their posted deletion; the roll's end deletes what is left.
    std::vector<std::unique_ptr<juce::Component>> retiredDialogs;

    // An opener kept the notes for the documents (RollToolDialogSwitch.h): the edits its tool
    // makes before its dialog holds the preview carry them on, until the editor's next tick.
    bool previewFreeOpening = false;
    // Above 0 while a tool writes a step of its own preview (ToolPreviewStep): its edits carry
    // the kept notes on; any other edit while a tool previews is made by hand and takes them
    // again from the new notes.
    int toolStepDepth = 0;
};

// The colour on the screen under a point of the component, read in physical pixels; false
// without a display or off the screen.
bool sampleScreenColour (const juce::Component& component, juce::Point<float> point, juce::Colour& out);

// A tool dialog of the roll closed (Apply, Cancel or another opening): the notes kept for the
// documents are taken as they now stand (pianoroll/commands/RollToolDialogSwitch.h).
void keepNotesAfterToolClose (juce::Component& roll);

// Takes an open dialog out of its member and off the roll into `retired`; a posted message
// deletes it, since the caller may run inside the dialog's own button or key code. A roll that
// goes first deletes it with its own state, never after the framework has shut down.
template <typename Dialog>
void closeOwnedDialog (juce::Component& roll, std::vector<std::unique_ptr<juce::Component>>& retired,
                       std::unique_ptr<Dialog>& dialog)
{
    if (dialog == nullptr)
        return;
    dialog->setVisible (false);
    roll.removeChildComponent (dialog.get());
    retired.push_back (std::move (dialog));
    keepNotesAfterToolClose (roll);
    juce::MessageManager::callAsync ([safeRoll = juce::Component::SafePointer<juce::Component> (&roll), &retired]
    {
        if (safeRoll != nullptr)
            retired.clear();
    });
}

} // namespace tq
