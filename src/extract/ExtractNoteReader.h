#pragma once

// The extract tool's reading of one "Note" element of a sketch: the instrument's note reader
// with every value read as written (model/NoteXml.h), the anchors of LFO regions and chop
// ranges repaired, then the whole note checked against hard limits. Values out of range are clamped; values that are not finite and lists
// that are too long refuse the note. A budget of curve points shared by all notes of one
// extraction bounds the total work.

#include "model/NoteData.h"
#include "model/xml/NoteXmlRead.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace tq::extract
{

inline constexpr int kMaxNotesPerExtraction = 20000;
inline constexpr int kMaxNoteChildElements = 16512;
inline constexpr std::int64_t kCurvePointBudget = 250000;
inline constexpr std::size_t kMaxPointsPerList = 4096;
inline constexpr std::size_t kMaxGradientStops = 64;
inline constexpr std::size_t kMaxLfos = 32;
inline constexpr std::size_t kMaxChopSlices = 4096;

// The note with every value read or defaulted. Numbers that are not finite are kept as they
// are so that the validation can refuse them; the pitch points are sorted by time, an
// unflagged automatic end point gets its origin flag, and region anchors are repaired.
NoteData parseSketchNote(const juce::XmlElement& e);

// The same for an element of any tree (see FrameworkTree in model/XmlPoints.h).
template <class Tree>
NoteData parseSketchNoteIn(const typename Tree::Element& e);

// One curve point from "t", "p", the four handle values and "broken".
PitchPoint readPitchPoint(const juce::XmlElement& e);

// Anchors of LFO regions and the chop range that do not name a pitch point at their time are
// moved to the first point at that time, or unlinked.
void reanchorNoteLinks(NoteData& note);

// Clamps the note into range in place and charges its point lists against the budget. False
// with the reason when the note is refused.
bool validateSketchNote(NoteData& note, std::int64_t& remainingPointBudget, std::string& reason);

template <class Tree>
NoteData parseSketchNoteIn(const typename Tree::Element& e)
{
    NoteData n = notexml::readNote<Tree>(e, NoteReading::asWritten);
    reanchorNoteLinks(n);
    return n;
}

}  // namespace tq::extract
