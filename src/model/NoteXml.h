#pragma once

// The "Note" element: one NoteData with its curves, LFO regions and chop settings.
//
// The writer sets attributes in a fixed order and leaves out values that hold their usual
// defaults; the reader gives every attribute a default, clamps only "och" (0..15), "exprCol"
// (0..7, else ignored) and the LFO "sa" (0..2), and raises a length below 1/64 beat to 1/64.
// Note ids are not stored: a note read back has id 0.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tq
{
namespace xmlvalues
{
class XmlTextWriter;
}

// Shortest note length a loaded note may have, in beats.
inline constexpr double kMinLoadedNoteLength = 1.0 / 64.0;

// A new "Note" element for the note; never null.
std::unique_ptr<juce::XmlElement> writeNotesXml(const NoteData& note);

// The note held by a note element (its tag is not looked at).
NoteData readNotesXml(const juce::XmlElement& e);

// One point from "t", "p", the four handle components and "broken"; org stays 0.
PitchPoint readPitchPointXml(const juce::XmlElement& e);

// Appends the note element as text: the same bytes as writeNotesXml and the framework's text
// writer give.
void writeNoteText(const NoteData& note, xmlvalues::XmlTextWriter& out);

// A "Notes" element with one "Note" per note, in list order.
std::unique_ptr<juce::XmlElement> writeNoteListXml(const NoteList& notes);

// Every child element of a "Notes" element, whatever its tag, read as a note in document order.
NoteList readNoteListXml(const juce::XmlElement& notesElement);

}  // namespace tq
