#pragma once

// Commands the roll's keys reach that other features carry out and that the roll's command
// hooks (RollCommandHooks.h) do not list yet. An empty hook leaves its key used without effect
// (or, where a function returns bool, reports that nothing took the key).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

namespace tq
{

struct RollKeyCommandHooks
{
    using NoteIds = std::vector<int>;

    // --- layers
    // The Stamp tool's audition-key picker: open with a non-empty box takes every key.
    std::function<bool (const juce::KeyPress&)> auditionKeyPickerKeyPressed;
    // Saved gradients and designs of the note design picker, saved themes of the Design modal.
    std::function<int()> savedGradientCount, savedDesignCount;
    std::function<void (const juce::String& name, int noteId)> saveGradient;  // stops from the note
    std::function<void (const juce::String& name)> saveDesign;                // the picker's colours
    std::function<void (const juce::String& name)> saveTheme;                 // the current colours
    // The Design modal's eyedropper and inline editing state.
    std::function<void (bool)> setEyedropperActive;
    std::function<void()> clearDesignInlineEditing;
    // The MPE record and Set Pitch modals.
    std::function<void()> closeMpeRecordModal, closeSetPitchModal;
    // Calls the cancel callback of the first open dialog of LFO, Ramp, Strum, Chop, Unison and
    // Tune; false when none is open.
    std::function<bool()> cancelOpenDialog;
    // Closes the equation dialog; false when it is not open.
    std::function<bool()> closeEquationDialog;
    std::function<void()> showEquationDialog;

    // --- the Stamp tool
    std::function<void()> buildChordOnFocusedNote;
    std::function<void()> rememberChordBuild;  // the build as the last one (note and chord hash)
    std::function<bool()> auditionKeyHeld;
    std::function<void (int keyCode)> holdAuditionKey;  // remembers the held key code
    std::function<void()> clearLatchedAudition;
    std::function<void()> auditionChordPreview;
    std::function<bool()> auditionNotesHeld;
    std::function<bool()> stampPreviewExists;
    std::function<void()> latchStampAudition;
    std::function<void()> clearStampHover;

    // --- edit commands
    std::function<void (const NoteIds&)> chopSelection;
    std::function<bool()> hasLastTuning;
    std::function<void (const NoteIds&)> applyLastTuningToSelection;
    std::function<bool()> hasRememberedLfo;

    // --- view
    // True when the scan layers switched (two or more layers).
    std::function<bool()> toggleScanAB;
    // The scan set-up modal's arrow keys; true when it took the key.
    std::function<bool (const juce::KeyPress&)> handleScanModalArrowKey;
    // A floating scope (at most six); the newest follows the note at the frequency when >= 0.
    std::function<void (int trackedNoteId, double frequency)> addOscilloscope;
    std::function<void()> closeFloatingPanels;
};

} // namespace tq
