#pragma once

// The "Note" element: one NoteData with its curves, LFO regions and chop settings.
//
// The writer sets attributes in a fixed order and leaves out values that hold their usual
// defaults; the reader gives every attribute a default, clamps only "och" (0..15), "exprCol"
// (0..7, else ignored) and the LFO "sa" (0..2), and raises a length below 1/64 beat to 1/64.
// Note ids are not stored: a note read back has id 0. A caller that checks notes itself can
// read them as written instead (NoteReading::asWritten).

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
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

// How a note element's values are read.
enum class NoteReading
{
    // The instrument's load: numbers that give no finite value read as 0, float fields are held
    // inside the float range, a length below kMinLoadedNoteLength is raised to it, the pitch
    // points are sorted by time and the LFO and chop anchors repaired.
    tolerant,
    // For a caller that checks the note itself: numbers that are not finite and short lengths
    // are kept, float fields are narrowed as a float store does (out of range becomes
    // infinite), an origin value other than 0 or 1 reads as kOtherPointOrigin, the pitch points
    // are sorted by time keeping the order of equal times (a time that is not a number sorts
    // last), and the anchors are left as written.
    asWritten,
};

// The origin of a pitch point read as written whose "org" held a value other than 0 or 1.
inline constexpr std::uint8_t kOtherPointOrigin = 2;

// The note held by a note element (its tag is not looked at). Either way every attribute gets
// its default, "och" (0..15) and the LFO "sa" (0..2) are clamped, "exprCol" outside 0..7 is
// ignored, and an unflagged automatic end point of older files gets its origin flag.
NoteData readNotesXml(const juce::XmlElement& e, NoteReading reading = NoteReading::tolerant);

// One point from "t", "p", the four handle components and "broken"; org stays 0.
PitchPoint readPitchPointXml(const juce::XmlElement& e, NoteReading reading = NoteReading::tolerant);

// Appends the note element as text: the same bytes as writeNotesXml and the framework's text
// writer give.
void writeNoteText(const NoteData& note, xmlvalues::XmlTextWriter& out);

// A "Notes" element with one "Note" per note, in list order.
std::unique_ptr<juce::XmlElement> writeNoteListXml(const NoteList& notes);

// Every child element of a "Notes" element, whatever its tag, read as a note in document order.
NoteList readNoteListXml(const juce::XmlElement& notesElement);

}  // namespace tq
