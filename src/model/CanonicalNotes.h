#pragma once

// The canonical notes document: one list of notes with its tempo, metre, key and pattern name in
// one fixed XML text, so that equal notes always give equal bytes and an equal SHA-256 digest.
// The instrument stores the digest in its sketches and the extract tool writes the document as
// ".tqnotes" files; both build it here, and any change to this text or to the note element
// changes every digest.

#include "model/NoteData.h"
#include "model/SharedNotes.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace tq
{

struct NotesDocumentInfo
{
    juce::String appVersion;
    juce::String pattern;  // empty: none
    juce::String key;      // empty: none
    double bpm = 120.0;
    std::int32_t meterNumerator = 4;
    std::int32_t meterDenominator = 4;
};

// The document text: root "TonquillNotes" with one "Notes" child, in the framework's default
// text form (UTF-8 declaration, wrap 60, CR LF line breaks).
juce::String buildNotesDocument(const NoteList& notes, const NotesDocumentInfo& info);

// sha256Hex of that document, taken over its text as it is written, without joining it.
juce::String notesDocumentSha256Hex(NoteView notes, const NotesDocumentInfo& info);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
juce::String sha256Hex(const void* data, std::size_t numBytes);

// SHA-256 of the text's UTF-8 bytes, without a terminator.
juce::String sha256Hex(const juce::String& text);

}  // namespace tq
