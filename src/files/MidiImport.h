#pragma once

// Standard MIDI Files into notes: every note gets its own pitch curve from its channel's
// bends and bend range, a pressure curve from channel and key pressure, and a slide curve
// from controller 74. Message thread; no state kept between calls.

#include "model/NoteData.h"
#include "platform/OutsideFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace tq
{

class NoteSequence;

struct MidiImportResult
{
    NoteList notes;          // in the order their note-offs came
    int bentNoteCount = 0;   // notes that got a pitch curve
    double bendRange = 0.0;  // semitones applied to the last converted note; 0 without notes
};

// A parsed file with its time stamps in seconds, and the tempo that maps seconds to beats:
// the first tempo of the first track, or 120 when that track has none.
struct MidiFileInSeconds
{
    juce::MidiFile file;
    double bpm = 120.0;
};

// Reads a Standard MIDI File (a note-on repeating a sounding key gets a note-off just
// before it), converts ticks to seconds through the file's tempo map and takes the tempo.
// Empty when the bytes do not parse.
std::optional<MidiFileInSeconds> readMidiFileInSeconds(juce::InputStream& input);
// `read`, when given, tells why the file's bytes were not read.
std::optional<MidiFileInSeconds> readMidiFileInSeconds(const juce::File& file, platform::FileRead* read = nullptr);

// Converts every track of `file` (time stamps in seconds) at `bpm` (above 0).
MidiImportResult importNotesFromMidi(const juce::MidiFile& file, double bpm);

// Reads and converts in one step; no notes when the file cannot be read (`read` says why).
MidiImportResult importNotesFromMidiFile(const juce::File& file, platform::FileRead* read = nullptr);

// Installs read notes as the Import and Merge commands do: one undo step, the notes cleared
// for an import (kept for a merge), then a copy of each appended with a fresh id, all in one
// update so the sequence publishes once. Does nothing for an empty list.
enum class NoteInstall
{
    replace,
    add
};
void installImportedNotes(NoteSequence& sequence, const NoteList& notes, NoteInstall how);

// The first tempo of the first track of a ".mid" or ".midi" file, clamped to 20..999 BPM;
// empty for any other extension, an unreadable file, or no (or a zero) first tempo.
std::optional<double> readMidiFileTempo(const juce::File& file);

}  // namespace tq
