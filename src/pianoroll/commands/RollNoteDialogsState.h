#pragma once

// State of the roll's Tune commands and of the Computer Keyboard and Scale Highlight panels
// (the Join settings panel is PianoRollEditor::joinSettingsDialog).

#include "ui/RollNoteDialogs.h"

#include <memory>

namespace tq
{

// The last tuning applied from a Tune dialog, remembered by identity: its name and the user
// file it came from (none for a built-in), so that a changed library never picks another one.
struct RollLastTuning
{
    bool valid = false;
    int index = -1;  // in the list as it was applied
    juce::String name;
    juce::String file;
    int root = 0;
    double referenceHz = 440.0;
    bool fixedRoot = false;
};

struct RollNoteDialogsState
{
    RollNoteDialogHooks hooks;
    std::unique_ptr<RollTuneDialog> tuneDialog;
    RollLastTuning lastTuning;
    std::unique_ptr<RollKeyboardMidiPanel> keyboardMidiDialog;
    std::unique_ptr<RollScaleHighlightPanel> scaleHighlightDialog;
    int scaleRootAtOpen = 0;
    bool scaleTwelveToneLayout = true;  // the open scale panel's taller layout
};

// Pitch class (0..11) of the lowest note sounding at `beat`, 0 when none: the point's own note
// over its closed span, the others as at a note end when the beat is the point note's end.
int lowestPitchClassAtBeat (const NoteList& notes, double beat, const NoteData& pointNote);

} // namespace tq
