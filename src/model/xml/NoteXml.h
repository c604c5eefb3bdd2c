#pragma once

// The "Note" element: one NoteData with its curves, LFO regions and chop settings.
//
// The writer sets attributes in a fixed order and leaves out values that hold their usual
// defaults; the reader gives every attribute a default, clamps only "och" (0..15), "exprCol"
// (0..7, else ignored) and the LFO "sa" (0..2), and raises a length below 1/64 beat to 1/64.
// Note ids are not stored: a note read back has id 0. A caller that checks notes itself can
// read them as written instead (NoteReading::asWritten).

#include "model/NoteData.h"
#include "model/SharedNotes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// Appends the "Notes" element of the list as text.
void writeNoteListText(NoteView notes, xmlvalues::XmlTextWriter& out);

// The texts of the notes as children of the element open in `out`, in order: long lists are
// written in a few parts at once, one text per part.
std::vector<std::string> writeNoteTexts(NoteView notes, const xmlvalues::XmlTextWriter& out);

// The same, kept as pieces of a document written in pieces: when any note text is not empty,
// `current` (what `out` wrote so far) and then the note texts join `pieces` and `current` starts
// again, with `out` told that the children were written elsewhere.
void moveNoteTextsInto(NoteView notes, xmlvalues::XmlTextWriter& out, std::string& current, std::vector<std::string>& pieces);

// Every child element of a "Notes" element, whatever its tag, read as a note in document order.
NoteList readNoteListXml(const juce::XmlElement& notesElement);

// Note lists that a document holds only as stand-ins, so that a large document is written and
// read without an element per note: each stand-in is a "Notes" element without children that
// stands for its list. The state writer writes each list in its stand-in's place (see
// writeSketchContainer); the sketch reader hands the lists it read (see
// readSketchContainerXml).
class NoteListStandIns
{
public:
    // A new stand-in element for the list (null: an empty list).
    std::unique_ptr<juce::XmlElement> add(std::shared_ptr<const NoteList> notes);
    // Makes the element the stand-in of the list.
    void add(const juce::XmlElement& standIn, std::shared_ptr<const NoteList> notes);

    // A new stand-in element for a shared list, which only the writer reads (null: empty).
    std::unique_ptr<juce::XmlElement> add(std::shared_ptr<const SharedNoteList> notes);

    // The list the element stands for, or null.
    std::shared_ptr<const NoteList> find(const juce::XmlElement& e) const;
    // Whether the element stands for a list of either kind; if so, `notes` views it.
    bool findView(const juce::XmlElement& e, NoteView& notes) const;

    bool empty() const noexcept { return lists.empty() && sharedLists.empty(); }

private:
    std::unordered_map<const juce::XmlElement*, std::shared_ptr<const NoteList>> lists;
    std::unordered_map<const juce::XmlElement*, std::shared_ptr<const SharedNoteList>> sharedLists;
};

// A "Notes" element for the list: a stand-in held by `standIns`, or the whole element when
// `standIns` is null.
std::unique_ptr<juce::XmlElement> writeNoteListXml(std::shared_ptr<const NoteList> notes, NoteListStandIns* standIns);

// The notes of a "Notes" element: the list it stands for in `standIns`, or its children read as
// readNoteListXml does.
std::shared_ptr<const NoteList> readNoteListXml(const juce::XmlElement& notesElement, const NoteListStandIns* standIns);

}  // namespace tq
