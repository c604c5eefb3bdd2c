#include "model/CanonicalNotes.h"

#include "model/xml/NoteXml.h"
#include "model/Sha256.h"
#include "model/xml/XmlEmit.h"
#include "model/xml/XmlText.h"

#include <string>
#include <string_view>
#include <vector>

namespace tq
{

namespace
{

// The document's text in pieces: the text before the notes, each part of the notes as it was
// written, and the text after them. Joined, they are the document.
std::vector<std::string> notesDocumentPieces(NoteView notes, const NotesDocumentInfo& info)
{
    // Written straight as text; the result equals building the element tree and converting it
    // with the framework's default text format (the tests hold the two side by side).
    static const juce::Identifier root{"TonquillNotes"}, format{"format"},
        appVersion{"app_version"}, bpm{"bpm"}, meter{"meter"}, key{"key"}, pattern{"pattern"}, scope{"scope"},
        noteCount{"note_count"}, notesTag{"Notes"};

    std::vector<std::string> pieces;
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    text += xmlvalues::XmlTextWriter::kNewLine;
    text += xmlvalues::XmlTextWriter::kNewLine;

    xmlvalues::XmlTextWriter out(text);
    out.begin(root);
    out.attr(format, "tonquill-notes/v1");
    out.attr(appVersion, info.appVersion);
    out.attrDouble(bpm, info.bpm);
    out.attr(meter, juce::String(info.meterNumerator) + "/" + juce::String(info.meterDenominator));
    if (info.key.isNotEmpty())
        out.attr(key, info.key);
    if (info.pattern.isNotEmpty())
        out.attr(pattern, info.pattern);
    out.attr(scope, "live");
    out.attrInt(noteCount, static_cast<int>(notes.size()));
    out.begin(notesTag);
    moveNoteTextsInto(notes, out, text, pieces);
    out.end();
    out.end();
    text += xmlvalues::XmlTextWriter::kNewLine;
    pieces.push_back(std::move(text));
    return pieces;
}

}  // namespace

juce::String buildNotesDocument(const NoteList& notes, const NotesDocumentInfo& info)
{
    const auto pieces = notesDocumentPieces(notes, info);
    std::size_t total = 0;
    for (const auto& p : pieces)
        total += p.size();
    std::string text;
    text.reserve(total);
    for (const auto& p : pieces)
        text += p;
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

juce::String notesDocumentSha256Hex(NoteView notes, const NotesDocumentInfo& info)
{
    const auto pieces = notesDocumentPieces(notes, info);
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    const Sha256Digest digest = sha256(views);
    return juce::String::toHexString(digest.data(), static_cast<int>(digest.size()), 0);
}

juce::String sha256Hex(const void* data, std::size_t numBytes)
{
    const Sha256Digest digest = sha256(data, numBytes);
    return juce::String::toHexString(digest.data(), static_cast<int>(digest.size()), 0);
}

juce::String sha256Hex(const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    return sha256Hex(utf8, utf8Size(text));
}

}  // namespace tq
