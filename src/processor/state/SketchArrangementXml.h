#pragma once

// The sketch's "Arrangement" section: patterns (with the notes, states and lanes of the ones
// that own their sequence), tracks with their clips and takes, and markers.

#include "model/NoteSequence.h"
#include "model/playback/PatternList.h"
#include "processor/state/PreviewFreeNotes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tq
{

class NoteListStandIns;

// Appends the "Arrangement" child to the sketch root. With `standIns`, the patterns' note
// lists are stand-ins held by it (see model/NoteXml.h).
// `previewFree`, when given, names the notes and lanes written for a sequence in place of its own.
using PreviewFreeLookup = std::function<NotesToWrite(NoteSequence&)>;
void writeArrangementXml(const PatternList& patterns, juce::XmlElement& root, NoteListStandIns* standIns = nullptr,
                         const PreviewFreeLookup& previewFree = {});

// Clears the pattern list and rebuilds it from the root's "Arrangement" child (absent: the
// list stays cleared), then makes sure one pattern plays the main sequence. The caller
// decides about "keepArrangement".
// With `standIns`, "Notes" elements that stand for lists there give those lists.
void readArrangementXml(const juce::XmlElement& root, PatternList& patterns, NoteSequence& mainSequence,
                        const NoteListStandIns* standIns = nullptr);

}  // namespace tq
