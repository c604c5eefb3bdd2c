#pragma once

// The note shapes of a MIDI or MPE file dragged onto the roll: a quick read for the preview
// and the notes the drop adds.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

namespace tq
{

enum class DroppedFileKind
{
    none, sketch, notesDocument, midi, mpe, overlayImage, audio, svg
};

// The kind of a dropped path by its extension (any letter case). Images other than SVG are
// `overlayImage`; SVG only ever serves as a playhead image.
DroppedFileKind droppedFileKind (const juce::String& path);

// Whether the kind can be a playhead image (".svg", ".png", ".jpg", ".jpeg", ".gif").
bool isPlayheadImagePath (const juce::String& path);

// The preview notes of a MIDI file: note-on/off pairs per channel and key (the most recent
// sounding one ends first), no curves; or of an MPE sketch: note number, start, length,
// velocity and pitch points. Empty when unreadable.
NoteList readDroppedNoteShapes (const juce::File& file);

// The notes a drop adds: a MIDI file with its curves through the MIDI importer (also giving
// the count of notes with expression and the bend range used), an MPE sketch as its shapes.
struct DroppedNotes
{
    NoteList notes;
    int expressiveCount = 0;
    double bendRange = 0.0;
};
DroppedNotes readDroppedNotes (const juce::File& file);

} // namespace tq
