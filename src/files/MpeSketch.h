#pragma once

// MPE sketch files (".mpe"): one JSON object holding notes with their pitch and expression
// curves. The writer gives the canonical single-line text; the readers take what they need
// and keep every value inside the note model's ranges.

#include "model/NoteData.h"
#include "platform/OutsideFile.h"

#include <juce_core/juce_core.h>

namespace tq
{

// The loop settings the document carries beside the notes (never read back).
struct MpeSketchLoop
{
    double loopEndBeat = 0.0;
    bool loopEndManual = false;
    double loopCount = 0.0;
};

// The canonical document: keys in their fixed order, on one line.
juce::String writeMpeSketchText(const NoteList& notes, const MpeSketchLoop& loop);

// How much of each note a reader takes.
enum class MpeReadDepth
{
    full,   // every key of the format
    shapes  // note number, start, length, velocity and pitch points (the roll's drop)
};

// The notes of a document, in file order. Note numbers are kept within 0..127, velocities
// within 1..127, release velocities within 0..127, point times and expression values within
// 0..1; notes of length 0 or less or with a number that is not finite are skipped. Empty when
// the text is not a JSON object with a "notes" array.
NoteList readMpeSketchText(const juce::String& text, MpeReadDepth depth);

// Appends the expression points of `note`[`key`] (each element that is an object) to `points`.
void readMpePointList(const juce::var& note, const juce::Identifier& key, CCPointList& points);

// The notes of a file for Merge and Import: an ".mpe" file (any letter case) read as above,
// any other file read as a Standard MIDI File. Empty when nothing usable was found; `read`,
// when given, tells why the file's bytes were not read (ok when they were).
NoteList importMpeSketch(const juce::File& file, platform::FileRead* read = nullptr);

}  // namespace tq
