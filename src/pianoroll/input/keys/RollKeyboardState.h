#pragma once

// State of the roll's keyboard input and of the sounds the roll makes by itself: the
// tool-hold key, the computer keyboard played as a MIDI keyboard, the selection audition,
// the audition sweep and the Stamp preview; and the hooks through which these reach
// features built elsewhere (erase stroke, chord build, stamp chords, tuning snap, LFOs,
// the keyboard commands, the MIDI export builder, the game controller's calibration).

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace tq
{

// A key that turns the pointer into an eraser while it is physically held.
struct RollToolHold
{
    bool active = false;
    int keyCode = 0;             // the framework's key code of the held key
    bool eraseStarted = false;   // the next stroke step interpolates from the last point
    bool eraseDragging = false;  // a click-drag erase runs; the cursor is left alone
    bool didErase = false;       // this hold erased and pushed its undo step
};

// The computer keyboard as a MIDI keyboard (on while RollCanvasOverlayState::keyboardMidiActive).
// Maps are keyed by the framework's key codes.
struct RollComputerKeyboard
{
    std::map<int, int> heldNotes;
    std::map<int, int> heldChannels;
    std::set<int> triggerKeys;            // pressed in TRIGGER mode: routed to the injected ring
    std::map<int, double> noteStarts;     // start beat of a note being recorded
    std::map<int, double> heldSinceMs;    // high-resolution ms of the press of a recorded note
    int nextChannel = 2;                  // 2..15, round robin
};

// One note the roll sounds on a channel of its own.
struct AuditionVoice
{
    int note = 0;
    int channel = 0;
    bool operator== (const AuditionVoice& o) const { return note == o.note && channel == o.channel; }
};

struct SweepNote
{
    int noteId = 0;
    int channel = -1;  // -1 until assigned
    int note = 0;
    int bend = 8192;   // last bend sent
};

struct RollAuditionState
{
    std::vector<AuditionVoice> selectionNotes;
    int selectionGeneration = 0;  // a delayed release acts only while its generation is current
    std::vector<SweepNote> sweepNotes;
    double lastSweepBeat = -1.0;
    std::vector<AuditionVoice> stampPreviewNotes;
    std::uint64_t stampPreviewHash = 0;
    int clickAuditionNote = -1;  // the second one is RollTimerState::clickAuditionNote2
    bool sweepActive = false;
    float sweepX = -1.0f;
    int chordGeneration = 0;
};

// What the MIDI export builder is given to write a drag-out file.
struct MidiExportRequest
{
    int format = 3;  // 0 plain, 1 stepped pitch, 2 pitch wheel, 3 MPE, 4 multi-channel
    NoteList notes;
    juce::String baseName;
};

struct RollInputHooks
{
    // One erase stroke step at a point (erases the note there, pushing one undo step before
    // the first erase of the hold; sets RollToolHold::didErase).
    std::function<void (float x, float y)> eraseStrokeStep;
    // The Stamp chord build and its audition key.
    std::function<void()> cancelChordBuild, sendAuditionNoteOffs, clearAuditionKeyHeld, releaseChordAudition;
    std::function<bool()> chordPreviewSounding;
    // The chord-build case of the selection audition; true when it handled the audition.
    std::function<bool()> chordBuildAudition;
    // The notes a Stamp click would place, and whether the Stamp palette shows its Chords page.
    std::function<std::vector<NoteData>()> collectChordPreviewNotes;
    std::function<bool()> stampOnChordsPage;
    // The computer-keyboard dialog, when open.
    std::function<void()> repaintKeyboardMidiDialog;
    // Later edit features: LFO re-anchoring and preview, tuning snap of notes.
    std::function<void (int noteId)> reanchorLfoSegments;
    std::function<void()> updateLfoGeneratorPreview;
    std::function<void (const std::set<int>& ids)> snapNotesToTuning;
    std::function<void (double start, double end)> snapOverlappingNotesToTuning;
    // The keyboard commands the selection menu and the gamepad run directly.
    std::function<void()> copySelection, joinSelection, simplifySelection;
    // The expression and controller lanes drop their point selections (and stale note ids).
    std::function<void()> pruneLaneSelections;
    // Shows the selection menu at a screen point instead of the framework's popup (tests).
    std::function<void (const juce::String& firstItem, juce::Point<int> screen)> selectionMenuShown;
    // The controller's stick calibration restarts.
    std::function<void()> recalibrateSticks;
    // Writes the drag-out file (with deleteOldExportTempFiles and writeMidiStreamToFile);
    // returns its path or an empty string.
    std::function<juce::String (const MidiExportRequest&)> buildMidiExportFile;
    // Fills the arrangement's notes when the processor has a playlist that is not trivial.
    std::function<bool (NoteList&)> arrangementNotes;
};

// A pending note-off of an audition voice.
struct RollAuditionRelease { juce::uint32 dueMs = 0; int generation = 0; AuditionVoice voice; };

} // namespace tq
