#include "model/SketchContainer.h"

#include "model/xml/CompactXml.h"
#include "model/xml/NoteXml.h"
#include "model/xml/NoteXmlRead.h"
#include "model/xml/StrictUtf8.h"
#include "model/ParallelChunks.h"
#include "model/xml/XmlChildren.h"
#include "model/xml/XmlEmit.h"
#include "model/xml/XmlText.h"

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
    if (standIns.find(e) != nullptr)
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
        if (const auto notes = standIns.find(e))
        {
            writeList(*notes);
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

    // The container: header, the pieces, the terminating zero.
    juce::MemoryBlock container()
    {
        pieces.push_back(std::move(current));
        current.clear();
        std::size_t textLength = 0;
        for (const auto& p : pieces)
            textLength += p.size();
        juce::MemoryBlock block(kSketchContainerHeaderSize + textLength + 1, false);
        auto* bytes = static_cast<char*>(block.getData());
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((kSketchContainerMagic >> (8 * i)) & 0xffu);
        char* at = bytes + kSketchContainerHeaderSize;
        for (const auto& p : pieces)
        {
            std::memcpy(at, p.data(), p.size());
            at += p.size();
        }
        *at = 0;
        finishContainer(block);
        return block;
    }

private:
    void writeList(const NoteList& notes)
    {
        static const juce::Identifier notesTag { "Notes" };
        out.begin(notesTag);
        auto parts = writeNoteTexts(notes, out);
        bool any = false;
        for (const auto& p : parts)
            any = any || !p.empty();
        if (any)
        {
            out.childrenWrittenElsewhere();
            pieces.push_back(std::move(current));
            current.clear();
            for (auto& p : parts)
                pieces.push_back(std::move(p));
        }
        out.end();
    }

    std::string current { kOneLineDeclaration };  // the piece being written
    std::vector<std::string> pieces;
    xmlvalues::XmlTextWriter out;
};

// Builds the framework's tree from the compact one, with stand-ins for the note lists; gives
// up (refused) on anything the framework's parser might read otherwise.
class CompactToTree
{
public:
    explicit CompactToTree(NoteListStandIns& lists) : standIns(lists) {}

    std::unique_ptr<juce::XmlElement> convert(const pugi::xml_node& root)
    {
        // Nothing but the root: no declaration, instruction or second element around it.
        if (root.previous_sibling() || root.next_sibling())
            return nullptr;
        auto tree = element(root, Place::root, 0);
        if (tree == nullptr)
            return nullptr;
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
                if (standIn == nullptr || !collectList(c, *standIn))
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
    // A text cut short fails in the compact parser; the framework's path below then tells why.
    const SketchContainerText text = readSketchContainerText(data, numBytes);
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
    PiecewiseText text;
    text.write(root, standIns);
    return text.container();
}

}  // namespace tq
