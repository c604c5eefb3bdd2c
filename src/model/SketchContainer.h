#pragma once

// The container a sketch is stored in: a 32-bit little-endian magic 0x21324356 ("VC2!"), the
// 32-bit little-endian byte length of the XML text, the UTF-8 XML text itself and one zero
// byte. Hosts keep the same bytes as the plug-in state and sketch files hold them unchanged.
//
// Reading never trusts the bytes: every way a block can be damaged gives a reason instead of
// a document. The zero byte after the text is not required: the framework's own reader does
// not look for it, and the text ends at the length or at the first zero byte.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq
{

class NoteListStandIns;

inline constexpr std::uint32_t kSketchContainerMagic = 0x21324356u;
inline constexpr std::size_t kSketchContainerHeaderSize = 8;

enum class SketchContainerError
{
    none,
    tooSmall,           // not even the header and one byte of text
    badMagic,           // the first four bytes are not the magic
    badLength,          // the length field is 0, or above the largest signed 32-bit value
    truncated,          // the length field runs past the end of the data (refused with
                        // ContainerLength::withinData; otherwise only when the text is unfinished)
    unfinishedText,     // the text stops inside its root element (only from readSketchContainerXml)
    invalidXml          // the text is not a well-formed document (only from readSketchContainerXml)
};

// A short English reason for the error, for messages.
const char* describeSketchContainerError(SketchContainerError error) noexcept;

// How a length field that runs past the end of the data is taken.
enum class ContainerLength
{
    // The text is what the data holds, as the framework's reader takes it (the instrument and
    // the plug-ins reading host state).
    cutAtDataEnd,
    // The block is refused as truncated (the extract tool).
    withinData,
};

// The XML text of a container, as a view into the caller's bytes. The text ends at the length
// field or at the first zero byte inside it, whichever comes first.
struct SketchContainerText
{
    SketchContainerError error = SketchContainerError::none;
    const char* text = nullptr;
    std::size_t numBytes = 0;
    bool cutAtDataEnd = false;  // the length field ran past the data

    bool ok() const noexcept { return error == SketchContainerError::none; }
};

// Checks the framing of the bytes and finds the text; the text itself is not parsed.
SketchContainerText readSketchContainerText(const void* data, std::size_t numBytes,
                                            ContainerLength length = ContainerLength::cutAtDataEnd) noexcept;

// Whether the text runs up to the end of its root element. The framework's parser accepts some
// texts that stop early (an unfinished start tag, a missing closing tag at the very end) as
// complete documents; a sketch cut short must not load as an emptier one.
bool isFinishedXmlText(const char* text, std::size_t numBytes) noexcept;

// The position of the ">" that ends a tag whose text starts at p (just after its "<"),
// skipping quoted values; end when the text ends first.
const char* findTagEnd(const char* p, const char* end) noexcept;

// Whether the tag from tagStart to its ">" at tagEnd is self-closing: the last character
// before the ">" that is not a space, tab, line feed or carriage return is a slash.
bool endsSelfClosed(const char* tagStart, const char* tagEnd) noexcept;

// The document of the container, or null with the reason in `error` (which may be null). The
// length field is taken as the framework's reader takes it; a text cut at the end of the data
// still has to finish its root element.
std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error = nullptr);

// The same document with the sketch's note lists read straight from the text: each "Notes"
// element of the root, of its "States"/"State" elements, of the "Arrangement"/"Pattern"
// elements and of their states is a stand-in held by `standIns` for the notes it held, read as
// readNoteListXml reads them. A text the framework's parser might read differently (character
// data, processing instructions, a document type, repeated attribute names, names or texts it
// would not accept) is read by the framework's path above, without stand-ins.
std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error, NoteListStandIns& standIns);

// Which note lists the reader above cuts out of the text to parse them on several threads; the
// document read is the same either way.
struct NoteListSplitting
{
    std::size_t minListBytes = std::size_t(1) << 18;  // shorter lists are parsed with the rest
    std::size_t minPieceBytes = std::size_t(1) << 16;  // the least text one thread parses at a time
    // When set, receives the number of pieces parsed on their own (0: the text was read whole).
    std::size_t* piecesRead = nullptr;
};

std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error, NoteListStandIns& standIns,
                                                         const NoteListSplitting& splitting);

// The container bytes for the element, exactly as the plug-in framework packs a state: the
// text on one line after the XML declaration and a space.
juce::MemoryBlock writeSketchContainer(const juce::XmlElement& root);

// The same bytes for a document built with stand-ins for its note lists (model/NoteXml.h):
// each stand-in is written as the whole "Notes" element of its list, straight as text.
juce::MemoryBlock writeSketchContainer(const juce::XmlElement& root, const NoteListStandIns& standIns);

// The container's bytes in the pieces they were written in: the header first, the zero byte
// last. Joined, they are the bytes writeSketchContainer gives.
class SketchContainerPieces
{
public:
    static constexpr std::size_t npos = std::string::npos;

    SketchContainerPieces() = default;
    explicit SketchContainerPieces(std::vector<std::string> piecesIn) : pieces(std::move(piecesIn)) {}

    std::size_t size() const noexcept;
    const std::vector<std::string>& all() const noexcept { return pieces; }

    // The offset of the first occurrence of the bytes in the joined bytes, or npos.
    std::size_t find(std::string_view bytes) const;
    // Puts the bytes in place of as many at the offset; false when they run past the end.
    bool overwrite(std::size_t offset, std::string_view bytes);
    juce::MemoryBlock join() const;

private:
    std::vector<std::string> pieces;
};

SketchContainerPieces writeSketchContainerPieces(const juce::XmlElement& root, const NoteListStandIns& standIns);

}  // namespace tq
