#include "model/SketchContainer.h"

#include "model/XmlText.h"

#include <cstring>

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

juce::MemoryBlock writeSketchContainer(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(kSketchContainerMagic));
        out.writeInt(0);
        if (hasElementAfterText(root))
        {
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
            writeOneLine(out, root);
        }
        else
            root.writeTo(out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte(0);
    }

    const auto textLength = static_cast<std::uint32_t>(block.getSize() - kSketchContainerHeaderSize - 1);
    auto* bytes = static_cast<unsigned char*>(block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(textLength >> (8 * i));
    return block;
}

}  // namespace tq
