#pragma once

// Taking chosen sections (notes, sound, look) of another sketch into the current one: the
// document surgery behind the processor's importSketchSections.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace tq
{

// Removes the note look from every child (note) of the element.
void stripLookAttributes(juce::XmlElement& notes);

class NoteSequence;

// Adds the notes of a sketch document's "Notes" to the sequence, out of their groups (the look
// stripped when the current one is kept), and raises its group counter.
void addSketchNotes(juce::XmlElement& root, NoteSequence& target, bool keepLook);

// Removes every child with that tag.
void removeChildrenNamed(juce::XmlElement& element, const juce::String& tag);

// Steps that shape the imported document before the loader applies it: drops the sections
// not taken, strips the look when the current one is kept, and carries over the current root
// attributes that belong to the sections not taken.
void mergeSketchSections(juce::XmlElement& imported, const juce::XmlElement& current, bool importNotes,
                         bool importSound, bool keepLook);

}  // namespace tq
