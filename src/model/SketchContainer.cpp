#include "model/SketchContainer.h"

#include "model/xml/CompactXml.h"
#include "model/xml/NoteXml.h"
#include "model/xml/NoteXmlRead.h"
#include "model/xml/StrictUtf8.h"
#include "model/ParallelChunks.h"
#include "model/xml/XmlChildren.h"
#include "model/xml/XmlEmit.h"
#include "model/xml/XmlText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace tq
{
namespace
{

std::uint32_t readLittleEndian32(const unsigned char* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Whether a text child is followed by an element somewhere in the tree. The framework's
// one-line writer indents such an element as if lines were in use and then writes a missing
// line break through a null pointer; our own documents never mix text and elements.
bool hasElementAfterText(const juce::XmlElement& e)
{
    bool sawText = false;
    for (auto* c : e.getChildIterator())
    {
        if (c->isTextElement())
            sawText = true;
        else if (sawText || hasElementAfterText(*c))
            return true;
    }
    return false;
}

// The one-line text of an element, written piece by piece with the framework's escaping: the
// same bytes the framework's writer gives wherever it does not fail.
void writeOneLine(juce::OutputStream& out, const juce::XmlElement& e)
{
    const auto oneLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    if (e.isTextElement())
    {
        juce::XmlElement holder("x");
        holder.addTextElement(e.getText());
        const juce::String text = holder.toString(oneLine);  // <x>...</x>
        out << text.substring(3, text.length() - 4);
        return;
    }

    juce::XmlElement shell(e.getTagName());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        shell.setAttribute(e.getAttributeName(i), e.getAttributeValue(i));
    const juce::String tag = shell.toString(oneLine);  // <tag .../>
    if (e.getNumChildElements() == 0)
    {
        out << tag;
        return;
    }
    out << tag.dropLastCharacters(2) << ">";
    for (auto* c : e.getChildIterator())
        writeOneLine(out, *c);
    out << "</" << e.getTagName() << ">";
}

constexpr const char* kOneLineDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The element's one-line text as the framework writes it inside a one-line document; where
// the framework's writer would fail (text followed by an element), the text it means.
void writeOneLineElement(juce::OutputStream& out, const juce::XmlElement& e)
{
    if (e.isTextElement() || hasElementAfterText(e))
        writeOneLine(out, e);
    else
        e.writeTo(out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void finishContainer(juce::MemoryBlock& block)
{
    const auto textLength = static_cast<std::uint32_t>(block.getSize() - kSketchContainerHeaderSize - 1);
    auto* bytes = static_cast<unsigned char*>(block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(textLength >> (8 * i));
}

bool holdsStandIn(const juce::XmlElement& e, const NoteListStandIns& standIns)
{
    NoteView notes;
    if (standIns.findView(e, notes))
        return true;
    for (auto* c : e.getChildIterator())
        if (holdsStandIn(*c, standIns))
            return true;
    return false;
}

// The text of a document with stand-ins, in pieces: the text around the note lists and the
// lists' parts as they were written, so that each byte is copied once into the container.
class PiecewiseText
{
public:
    PiecewiseText() : out(current, xmlvalues::XmlLayout::oneLine) {}

    // Elements that hold a stand-in are written here, stand-ins as their lists, and every
    // other element by the framework's writer.
    void write(const juce::XmlElement& e, const NoteListStandIns& standIns)
    {
        if (NoteView notes; standIns.findView(e, notes))
        {
            writeList(notes);
            return;
        }
        const juce::Identifier tag(e.getTagName());
        out.begin(tag);
        for (int i = 0, n = e.getNumAttributes(); i < n; ++i)
            out.attr(e.getAttributeName(i), e.getAttributeValue(i));
        for (auto* c : e.getChildIterator())
        {
            if (holdsStandIn(*c, standIns))
            {
                write(*c, standIns);
                continue;
            }
            juce::MemoryOutputStream childText;
            writeOneLineElement(childText, *c);
            out.appendChildren(std::string(static_cast<const char*>(childText.getData()), childText.getDataSize()));
        }
        out.end();
    }

    // The container in pieces: header, the text's pieces, the terminating zero.
    SketchContainerPieces container()
    {
        pieces.push_back(std::move(current));
        current.clear();
        std::size_t textLength = 0;
        for (const auto& p : pieces)
            textLength += p.size();
        std::string header(kSketchContainerHeaderSize, '\0');
        for (std::size_t i = 0; i < 4; ++i)
        {
            header[i] = static_cast<char>((kSketchContainerMagic >> (8 * i)) & 0xffu);
            header[4 + i] = static_cast<char>((static_cast<std::uint32_t>(textLength) >> (8 * i)) & 0xffu);
        }
        pieces.insert(pieces.begin(), std::move(header));
        pieces.emplace_back(1, '\0');
        return SketchContainerPieces(std::move(pieces));
    }

private:
    void writeList(NoteView notes)
    {
        static const juce::Identifier notesTag { "Notes" };
        out.begin(notesTag);
        moveNoteTextsInto(notes, out, current, pieces);
        out.end();
    }

    std::string current { kOneLineDeclaration };  // the piece being written
    std::vector<std::string> pieces;
    xmlvalues::XmlTextWriter out;
};

// A note list cut out of the text, so that its notes are parsed by several threads: its empty
// "Notes" element stays in the rest of the text, its notes come from the pieces.
struct CutList
{
    std::size_t nameOffset = 0;  // of the element's name in the rest of the text once parsed
    NoteList notes;
};

// A text with its long note lists cut out. Each list is split into pieces at note starts;
// every piece and the rest are parsed on their own. A piece that does not parse as a run of
// whole elements, or a cut list that the rest does not show as an empty note list in its
// place, means the text cannot be read this way: the caller reads it whole.
class CutText
{
public:
    CutText(const char* textIn, std::size_t numBytesIn, const NoteListSplitting& splitting)
        : text(textIn), numBytes(numBytesIn)
    {
        findLists(splitting.minListBytes);
        if (spans.empty())
            return;
        std::size_t listBytes = 0;
        for (const auto& s : spans)
            listBytes += s.contentEnd - s.contentBegin;
        // A few pieces per thread, so that threads end at about the same time.
        const std::size_t pieceBytes = std::max<std::size_t>({1, splitting.minPieceBytes, listBytes / (4 * kMaxChunks)});
        for (std::size_t i = 0; i < spans.size(); ++i)
            cutIntoPieces(i, pieceBytes);
        numPiecesCut = pieces.size();
        makeRest();
    }

    bool anyCut() const noexcept { return !spans.empty(); }
    std::size_t numPieces() const noexcept { return numPiecesCut; }

    // The text without the cut lists' contents, its malformed UTF-8 replaced.
    const std::string& restText() const noexcept { return rest; }

    // Parses and reads every piece; false when one is not a run of whole elements. The lists
    // come in the order of the text.
    bool readPieces(std::vector<CutList>& lists)
    {
        std::vector<char> ok(pieces.size(), 0);
        runInChunks(pieces.size(), 1, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ok[i] = readPiece(pieces[i]) ? 1 : 0;
        });
        for (const char k : ok)
            if (k == 0)
                return false;
        lists.assign(spans.size(), {});
        for (std::size_t i = 0; i < spans.size(); ++i)
            lists[i].nameOffset = spans[i].restNameOffset;
        std::vector<std::size_t> counts(spans.size(), 0);
        for (const auto& p : pieces)
            counts[p.span] += p.notes.size();
        for (std::size_t i = 0; i < spans.size(); ++i)
            lists[i].notes.reserve(counts[i]);
        for (auto& p : pieces)
            std::move(p.notes.begin(), p.notes.end(), std::back_inserter(lists[p.span].notes));
        pieces.clear();
        return true;
    }

private:
    struct Span
    {
        std::size_t contentBegin, contentEnd;  // between "<Notes>" and "</Notes>"
        std::size_t restNameOffset = 0;
    };

    struct Piece
    {
        std::size_t begin, end, span;
        NoteList notes;
    };

    // Lists written as "<Notes>" ... "</Notes>" with at least minBytes between them; found by
    // a few threads at once. A "<Notes>" before the previous one is closed cuts nothing.
    void findLists(std::size_t minBytes)
    {
        static constexpr char kName[] = "Notes>";
        constexpr std::size_t kNameLength = sizeof(kName) - 1;
        std::vector<std::vector<std::size_t>> found(kMaxChunks);
        runInChunks(numBytes, std::size_t(1) << 20, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
            const char* p = text + begin;
            const char* const limit = text + std::min(numBytes, end + kNameLength - 1);
            while (p < limit)
            {
                const void* hit = memmem(p, static_cast<std::size_t>(limit - p), kName, kNameLength);
                if (hit == nullptr)
                    break;
                found[chunk].push_back(static_cast<std::size_t>(static_cast<const char*>(hit) - text));
                p = static_cast<const char*>(hit) + 1;
            }
        });
        bool open = false;
        std::size_t contentBegin = 0;
        for (const auto& chunk : found)
            for (const std::size_t at : chunk)
            {
                if (at >= 1 && text[at - 1] == '<')
                {
                    if (open)
                    {
                        spans.clear();
                        return;
                    }
                    open = true;
                    contentBegin = at + kNameLength;
                }
                else if (open && at >= 2 && text[at - 1] == '/' && text[at - 2] == '<')
                {
                    open = false;
                    if (at - 2 - contentBegin >= minBytes)
                        spans.push_back({contentBegin, at - 2});
                }
            }
    }

    // The start of the first note at or after `from` whose "<" follows a ">", or `end`.
    std::size_t noteStartFrom(std::size_t from, std::size_t end) const
    {
        static constexpr char kStart[] = "><Note";
        constexpr std::size_t kStartLength = sizeof(kStart) - 1;
        const char* p = text + from - 1;  // from > the content's start, so the ">" is inside
        const char* const limit = text + end;
        while (p < limit)
        {
            const void* hit = memmem(p, static_cast<std::size_t>(limit - p), kStart, kStartLength);
            if (hit == nullptr)
                return end;
            const char* q = static_cast<const char*>(hit);
            const std::size_t after = static_cast<std::size_t>(q - text) + kStartLength;
            if (after < end && std::strchr(" \t\r\n/>", text[after]) != nullptr)
                return static_cast<std::size_t>(q - text) + 1;
            p = q + 1;
        }
        return end;
    }

    void cutIntoPieces(std::size_t spanIndex, std::size_t pieceBytes)
    {
        const auto& s = spans[spanIndex];
        for (std::size_t at = s.contentBegin; at < s.contentEnd;)
        {
            const std::size_t cut = s.contentEnd - at > pieceBytes ? noteStartFrom(at + pieceBytes, s.contentEnd) : s.contentEnd;
            pieces.push_back({at, cut, spanIndex, {}});
            at = cut;
        }
    }

    // The rest as the parser will hold it, so that the offsets of the names stay: cut where
    // every byte is ASCII ("<"), so the replacements are those of the whole text (where a list
    // sits inside a comment they may not be, but such a list is no element and reads whole).
    void makeRest()
    {
        const auto append = [this](std::size_t from, std::size_t to) {
            std::string part = utf8WithReplacements(text + from, to - from);
            replaceReferencesToNonCharacters(part);
            rest += part;
        };
        std::size_t from = 0;
        for (auto& s : spans)
        {
            append(from, s.contentBegin);
            s.restNameOffset = rest.size() - (sizeof("Notes>") - 1);
            from = s.contentEnd;
        }
        append(from, numBytes);
    }

    bool readPiece(Piece& p) const
    {
        CompactDocument piece;
        if (!piece.parseFragment(text + p.begin, p.end - p.begin, true))
            return false;
        for (auto c = piece.nodes().first_child(); c; c = c.next_sibling())
        {
            if (c.type() != pugi::node_element)
                return false;
            p.notes.push_back(notexml::readNote<CompactTree>(c, NoteReading::tolerant));
        }
        return true;
    }

    const char* text;
    std::size_t numBytes;
    std::vector<Span> spans;
    std::vector<Piece> pieces;
    std::size_t numPiecesCut = 0;
    std::string rest;
};

// Builds the framework's tree from the compact one, with stand-ins for the note lists; gives
// up (refused) on anything the framework's parser might read otherwise.
class CompactToTree
{
public:
    explicit CompactToTree(NoteListStandIns& lists) : standIns(lists) {}

    // With lists cut out of the text: their empty "Notes" elements in the parsed text, each
    // with the notes it held.
    CompactToTree(NoteListStandIns& lists, const char* parsedText, std::vector<CutList>& cut)
        : standIns(lists), text(parsedText), cutLists(&cut)
    {
    }

    std::unique_ptr<juce::XmlElement> convert(const pugi::xml_node& root)
    {
        // Nothing but the root: no declaration, instruction or second element around it.
        if (root.previous_sibling() || root.next_sibling())
            return nullptr;
        auto tree = element(root, Place::root, 0);
        if (tree == nullptr || cutFound != (cutLists != nullptr ? cutLists->size() : 0))
            return nullptr;  // a cut list that is no note list (or not an element) reads whole
        readLists();
        return tree;
    }

private:
    // Where an element sits, as far as note lists go.
    enum class Place
    {
        root,
        states,
        state,
        arrangement,
        pattern,
        other,
    };

    static Place placeOf(Place parent, const char* name)
    {
        const auto is = [name](const char* tag) { return CompactTree::sameName(name, tag); };
        switch (parent)
        {
            case Place::root: return is("States") ? Place::states : is("Arrangement") ? Place::arrangement : Place::other;
            case Place::states: return is("State") ? Place::state : Place::other;
            case Place::arrangement: return is("Pattern") ? Place::pattern : Place::other;
            case Place::pattern: return is("States") ? Place::states : Place::other;
            case Place::state:
            case Place::other: break;
        }
        return Place::other;
    }

    static bool holdsList(Place place) { return place == Place::root || place == Place::state || place == Place::pattern; }

    static bool isText(const char* utf8)
    {
        return isStrictUtf8(utf8, -1);
    }

    // The element with its attributes; null when the framework could read it otherwise.
    static std::unique_ptr<juce::XmlElement> shell(const pugi::xml_node& n)
    {
        const juce::String tag = juce::String::fromUTF8(n.name());
        if (!isText(n.name()) || !juce::XmlElement::isValidXmlName(tag))
            return nullptr;
        auto e = std::make_unique<juce::XmlElement>(tag);
        for (auto a = n.first_attribute(); a; a = a.next_attribute())
        {
            const juce::String name = juce::String::fromUTF8(a.name());
            if (!isText(a.name()) || !isText(a.value()) || !juce::XmlElement::isValidXmlName(name) || e->hasAttribute(name))
                return nullptr;
            e->setAttribute(juce::Identifier(name), juce::String::fromUTF8(a.value()));
        }
        return e;
    }

    std::unique_ptr<juce::XmlElement> element(const pugi::xml_node& n, Place place, int depth)
    {
        if (depth >= kMaxXmlDepth)
            return nullptr;
        auto e = shell(n);
        if (e == nullptr)
            return nullptr;
        xmlvalues::ChildAppender children(*e);
        for (auto c = n.first_child(); c; c = c.next_sibling())
        {
            if (c.type() != pugi::node_element)
                return nullptr;
            if (holdsList(place) && CompactTree::sameName(c.name(), "Notes"))
            {
                auto standIn = shell(c);
                if (standIn == nullptr || !(takeCutList(c, *standIn) || collectList(c, *standIn)))
                    return nullptr;
                children.add(std::move(standIn));
                continue;
            }
            auto child = element(c, placeOf(place, c.name()), depth + 1);
            if (child == nullptr)
                return nullptr;
            children.add(std::move(child));
        }
        return e;
    }

    // True when the element is a list cut out of the text (now empty); its notes are taken.
    bool takeCutList(const pugi::xml_node& notes, const juce::XmlElement& standIn)
    {
        if (cutLists == nullptr || notes.first_child())
            return false;
        const auto at = static_cast<std::size_t>(notes.name() - text);
        const auto it = std::lower_bound(cutLists->begin(), cutLists->end(), at,
                                         [](const CutList& l, std::size_t offset) { return l.nameOffset < offset; });
        if (it == cutLists->end() || it->nameOffset != at)
            return false;
        ++cutFound;
        standIns.add(standIn, std::make_shared<const NoteList>(std::move(it->notes)));
        return true;
    }

    bool collectList(const pugi::xml_node& notes, const juce::XmlElement& standIn)
    {
        const std::size_t first = noteNodes.size();
        for (auto c = notes.first_child(); c; c = c.next_sibling())
        {
            if (c.type() != pugi::node_element)
                return false;
            noteNodes.push_back(c);
        }
        lists.push_back({ &standIn, first, noteNodes.size() });
        return true;
    }

    // Every note of every list, read by a few threads at once.
    void readLists()
    {
        constexpr std::size_t kNotesPerThread = 2000;
        NoteList notes(noteNodes.size());
        runInChunks(noteNodes.size(), kNotesPerThread, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                notes[i] = notexml::readNote<CompactTree>(noteNodes[i], NoteReading::tolerant);
        });
        for (const auto& list : lists)
            standIns.add(*list.standIn, std::make_shared<const NoteList>(std::make_move_iterator(notes.begin() + static_cast<std::ptrdiff_t>(list.begin)),
                                                                        std::make_move_iterator(notes.begin() + static_cast<std::ptrdiff_t>(list.end))));
    }

    struct PendingList
    {
        const juce::XmlElement* standIn;
        std::size_t begin, end;  // in noteNodes
    };

    NoteListStandIns& standIns;
    const char* text = nullptr;
    std::vector<CutList>* cutLists = nullptr;  // by nameOffset
    std::size_t cutFound = 0;
    std::vector<pugi::xml_node> noteNodes;
    std::vector<PendingList> lists;
};

}  // namespace

const char* describeSketchContainerError(SketchContainerError error) noexcept
{
    switch (error)
    {
        case SketchContainerError::none: return "no error";
        case SketchContainerError::tooSmall: return "too small";
        case SketchContainerError::badMagic: return "bad container";
        case SketchContainerError::badLength: return "bad length";
        case SketchContainerError::truncated: return "truncated";
        case SketchContainerError::unfinishedText: return "unfinished text";
        case SketchContainerError::invalidXml: return "invalid XML";
    }
    return "unknown";
}

SketchContainerText readSketchContainerText(const void* data, std::size_t numBytes,
                                            ContainerLength lengthRule) noexcept
{
    SketchContainerText result;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr || numBytes <= kSketchContainerHeaderSize)
    {
        result.error = SketchContainerError::tooSmall;
        return result;
    }
    if (readLittleEndian32(bytes) != kSketchContainerMagic)
    {
        result.error = SketchContainerError::badMagic;
        return result;
    }

    std::uint64_t length = readLittleEndian32(bytes + 4);
    const std::uint64_t room = numBytes - kSketchContainerHeaderSize;
    // The framework reads the field as a signed 32-bit length.
    if (length == 0 || length > 0x7fffffffu)
    {
        result.error = SketchContainerError::badLength;
        return result;
    }
    if (length > room)
    {
        if (lengthRule == ContainerLength::withinData)
        {
            result.error = SketchContainerError::truncated;
            return result;
        }
        length = room;
        result.cutAtDataEnd = true;
    }

    const char* text = reinterpret_cast<const char*>(bytes + kSketchContainerHeaderSize);
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    result.text = text;
    result.numBytes = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                      : static_cast<std::size_t>(length);
    return result;
}

const char* findTagEnd(const char* p, const char* end) noexcept
{
    while (p < end)
    {
        const char c = *p;
        if (c == '>')
            return p;
        if (c == '"' || c == '\'')
        {
            // Values are short: a plain walk beats a library call.
            for (++p; p < end && *p != c; ++p)
            {
            }
            if (p >= end)
                return end;
        }
        ++p;
    }
    return end;
}

bool endsSelfClosed(const char* tagStart, const char* tagEnd) noexcept
{
    const char* q = tagEnd;
    while (q > tagStart && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\n' || q[-1] == '\r'))
        --q;
    return q > tagStart && q[-1] == '/';
}

bool isFinishedXmlText(const char* text, std::size_t numBytes) noexcept
{
    const char* p = text;
    const char* const end = text + numBytes;
    const auto startsWith = [&](const char* word, std::size_t n) {
        return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
    };
    // Moves p past the marker; false when the text ends first.
    const auto skipPast = [&](const char* marker, std::size_t n) {
        const void* hit = memmem(p, static_cast<std::size_t>(end - p), marker, n);
        if (hit == nullptr)
            return false;
        p = static_cast<const char*>(hit) + n;
        return true;
    };

    int depth = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            const void* next = std::memchr(p, '<', static_cast<std::size_t>(end - p));
            if (next == nullptr)
                break;
            p = static_cast<const char*>(next);
        }
        if (startsWith("<!--", 4))
        {
            p += 4;
            if (!skipPast("-->", 3))
                return false;
            continue;
        }
        if (startsWith("<![CDATA[", 9))
        {
            p += 9;
            if (!skipPast("]]>", 3))
                return false;
            continue;
        }
        if (startsWith("<?", 2))
        {
            p += 2;
            if (!skipPast("?>", 2))
                return false;
            continue;
        }

        if (startsWith("<!", 2))
        {
            // A declaration, which may hold an internal subset in square brackets.
            char quote = 0;
            int brackets = 0;
            for (p += 2; p < end; ++p)
            {
                const char c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '[')
                    ++brackets;
                else if (c == ']')
                    --brackets;
                else if (c == '>' && brackets <= 0)
                    break;
            }
            if (p >= end)
                return false;  // the declaration never ends
            ++p;
            continue;
        }

        const char* tagStart = p + 1;
        const bool closing = tagStart < end && *tagStart == '/';
        const char* tagEnd = findTagEnd(tagStart, end);
        if (tagEnd >= end)
            return false;  // the tag never ends
        p = tagEnd + 1;

        if (closing)
            --depth;
        else if (!endsSelfClosed(tagStart, tagEnd))
            ++depth;
        if (depth <= 0)
            return true;  // the root element is complete; what follows it is not looked at
    }
    return false;
}

std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error)
{
    const SketchContainerText text = readSketchContainerText(data, numBytes);
    SketchContainerError reason = text.error;
    std::unique_ptr<juce::XmlElement> root;
    // A text that stops early is refused before the parser sees it: the framework's parser
    // reads past the end of some texts that stop inside a tag.
    if (text.ok() && !isFinishedXmlText(text.text, text.numBytes))
        reason = text.cutAtDataEnd ? SketchContainerError::truncated : SketchContainerError::unfinishedText;
    else if (text.ok())
    {
        root = parseXmlBytes(text.text, text.numBytes);
        if (root == nullptr)
            reason = SketchContainerError::invalidXml;
    }
    if (error != nullptr)
        *error = reason;
    return root;
}

std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error, NoteListStandIns& standIns)
{
    return readSketchContainerXml(data, numBytes, error, standIns, NoteListSplitting{});
}

std::unique_ptr<juce::XmlElement> readSketchContainerXml(const void* data, std::size_t numBytes,
                                                         SketchContainerError* error, NoteListStandIns& standIns,
                                                         const NoteListSplitting& splitting)
{
    // A text cut short fails in the compact parser; the framework's path below then tells why.
    if (splitting.piecesRead != nullptr)
        *splitting.piecesRead = 0;
    const SketchContainerText text = readSketchContainerText(data, numBytes);
    if (text.ok())
    {
        CutText cut(text.text, text.numBytes, splitting);
        CompactDocument rest;
        std::vector<CutList> cutLists;
        if (cut.anyCut() && rest.parse(cut.restText().data(), cut.restText().size(), true) && cut.readPieces(cutLists))
        {
            NoteListStandIns read;
            if (auto root = CompactToTree(read, rest.parsedText(), cutLists).convert(rest.root()))
            {
                if (splitting.piecesRead != nullptr)
                    *splitting.piecesRead = cut.numPieces();
                standIns = std::move(read);
                if (error != nullptr)
                    *error = SketchContainerError::none;
                return root;
            }
        }
    }
    if (text.ok())
    {
        CompactDocument compact;
        if (compact.parse(text.text, text.numBytes, true))
        {
            NoteListStandIns read;
            if (auto root = CompactToTree(read).convert(compact.root()))
            {
                standIns = std::move(read);
                if (error != nullptr)
                    *error = SketchContainerError::none;
                return root;
            }
        }
    }
    return readSketchContainerXml(data, numBytes, error);
}

juce::MemoryBlock writeSketchContainer(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(kSketchContainerMagic));
        out.writeInt(0);
        out << kOneLineDeclaration;
        writeOneLineElement(out, root);
        out.writeByte(0);
    }
    finishContainer(block);
    return block;
}

juce::MemoryBlock writeSketchContainer(const juce::XmlElement& root, const NoteListStandIns& standIns)
{
    if (standIns.empty() || !holdsStandIn(root, standIns))
        return writeSketchContainer(root);
    return writeSketchContainerPieces(root, standIns).join();
}

SketchContainerPieces writeSketchContainerPieces(const juce::XmlElement& root, const NoteListStandIns& standIns)
{
    if (standIns.empty() || !holdsStandIn(root, standIns))
    {
        const auto block = writeSketchContainer(root);
        return SketchContainerPieces({std::string(static_cast<const char*>(block.getData()), block.getSize())});
    }
    PiecewiseText text;
    text.write(root, standIns);
    return text.container();
}

std::size_t SketchContainerPieces::size() const noexcept
{
    std::size_t total = 0;
    for (const auto& p : pieces)
        total += p.size();
    return total;
}

std::size_t SketchContainerPieces::find(std::string_view bytes) const
{
    if (bytes.empty())
        return 0;
    // Each piece on its own, then the seams: the end of the bytes before a piece's start with
    // as much of what follows as a match across it can take.
    std::size_t start = 0;
    std::string before;
    for (const auto& p : pieces)
    {
        if (!before.empty())
        {
            const std::size_t seamStart = start - before.size();
            std::string seam = before;
            seam.append(p, 0, std::min(p.size(), bytes.size() - 1));
            if (const auto at = seam.find(bytes); at != std::string::npos)
                return seamStart + at;
        }
        if (const auto at = p.find(bytes); at != std::string::npos)
            return start + at;
        const std::size_t keep = bytes.size() - 1;
        if (p.size() >= keep)
            before.assign(p, p.size() - keep, keep);
        else
        {
            before.append(p);
            if (before.size() > keep)
                before.erase(0, before.size() - keep);
        }
        start += p.size();
    }
    return npos;
}

bool SketchContainerPieces::overwrite(std::size_t offset, std::string_view bytes)
{
    if (offset > size() || bytes.size() > size() - offset)
        return false;
    std::size_t start = 0;
    for (auto& p : pieces)
    {
        while (!bytes.empty() && offset < start + p.size())
        {
            const std::size_t n = std::min(bytes.size(), start + p.size() - offset);
            std::memcpy(p.data() + (offset - start), bytes.data(), n);
            bytes.remove_prefix(n);
            offset += n;
        }
        start += p.size();
    }
    return true;
}

juce::MemoryBlock SketchContainerPieces::join() const
{
    juce::MemoryBlock block(size(), false);
    auto* at = static_cast<char*>(block.getData());
    for (const auto& p : pieces)
    {
        std::memcpy(at, p.data(), p.size());
        at += p.size();
    }
    return block;
}

}  // namespace tq
