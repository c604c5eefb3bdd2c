#include "model/xml/XmlText.h"

#include "platform/OutsideFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <string>

namespace tq
{
namespace
{

bool isContinuation(unsigned char c) noexcept
{
    return (c & 0xC0u) == 0x80u;
}

// Length of the well-formed sequence at p (RFC 3629: no overlongs, no surrogates, at most
// U+10FFFF), or 0 when it is malformed.
std::size_t sequenceLength(const unsigned char* p, std::size_t left) noexcept
{
    const unsigned char c = p[0];
    if (c < 0x80u)
        return 1;
    if (c >= 0xC2u && c <= 0xDFu)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (c >= 0xE0u && c <= 0xEFu)
    {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if ((c == 0xE0u && p[1] < 0xA0u) || (c == 0xEDu && p[1] > 0x9Fu))
            return 0;
        return 3;
    }
    if (c >= 0xF0u && c <= 0xF4u)
    {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if ((c == 0xF0u && p[1] < 0x90u) || (c == 0xF4u && p[1] > 0x8Fu))
            return 0;
        return 4;
    }
    return 0;
}

bool startsWith(const char* p, const char* end, const char* prefix) noexcept
{
    for (; *prefix != 0; ++p, ++prefix)
        if (p == end || *p != *prefix)
            return false;
    return true;
}

// Position just past the next occurrence of marker, or end.
// Zero bytes kept after a text handed to the framework's parser.
constexpr std::size_t kParserPadding = 16;

const char* skipPast(const char* p, const char* end, const char* marker) noexcept
{
    const std::size_t n = std::strlen(marker);
    for (; p + n <= end; ++p)
        if (std::memcmp(p, marker, n) == 0)
            return p + n;
    return end;
}

bool isHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A reference at p is one of the five predefined entities or a whole numeric character
// reference ("&#" and 1 to 7 digits, or "&#x" and 1 to 6 hex digits, then ";"). Anything else
// (an unknown or unfinished name) is refused: the parser reads past its text on some of them.
bool isWellFormedReference(const char* p, const char* end) noexcept
{
    ++p;
    if (p == end)
        return false;
    if (*p != '#')
    {
        for (const char* name : { "lt;", "gt;", "amp;", "quot;", "apos;" })
            if (startsWith(p, end, name))
                return true;
        return false;
    }
    ++p;
    const bool hex = p < end && (*p == 'x' || *p == 'X');
    if (hex)
        ++p;
    int digits = 0;
    for (; p < end && (hex ? isHexDigit(*p) : (*p >= '0' && *p <= '9')); ++p)
        ++digits;
    return digits >= 1 && digits <= (hex ? 6 : 7) && p < end && *p == ';';
}

// The framework's parser loops for ever on a processing instruction inside element content
// that is followed by text, recurses without bound on self-referring entities and on deep
// nesting, overflows on long numeric character references and reads past the end of its text
// after an unfinished hexadecimal one. None of these occur in the documents this program
// writes, so texts holding them are refused before parsing: processing instructions after the
// document element has begun, document type declarations, numeric references that are not
// whole or longer than any code point needs, and nesting deeper than kMaxXmlDepth.
bool isSafeForParser(const std::string& text) noexcept
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool elementStarted = false;
    int depth = 0;

    while (p < end)
    {
        const char c = *p;
        if (c == '&')
        {
            if (!isWellFormedReference(p, end))
                return false;
            ++p;
            continue;
        }
        if (c != '<')
        {
            ++p;
            continue;
        }

        if (startsWith(p, end, "<!--"))
        {
            p = skipPast(p + 4, end, "-->");
            continue;
        }
        if (startsWith(p, end, "<![CDATA["))
        {
            p = skipPast(p + 9, end, "]]>");
            continue;
        }
        if (startsWith(p, end, "<!"))
            return false;
        if (startsWith(p, end, "<?"))
        {
            if (elementStarted)
                return false;
            p = skipPast(p + 2, end, "?>");
            continue;
        }
        if (startsWith(p, end, "</"))
        {
            // An end tag without its ">" leaves the parser reading what follows as text.
            --depth;
            const char* const tagEnd = skipPast(p + 2, end, ">");
            for (p += 2; p < tagEnd; ++p)
                if (*p == '&' && !isWellFormedReference(p, end))
                    return false;
            continue;
        }

        // A start tag: find its end outside quoted values.
        elementStarted = true;
        if (++depth > kMaxXmlDepth)
            return false;
        char quote = 0;
        for (++p; p < end; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
                else if (*p == '<' && p + 1 < end && p[1] == '?')
                    return false;
                else if (*p == '&' && !isWellFormedReference(p, end))
                    return false;
            }
            else if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '&' && !isWellFormedReference(p, end))
                return false;
            else if (*p == '>')
            {
                if (p[-1] == '/')
                    --depth;
                ++p;
                break;
            }
            else if (*p == '<')
                break;  // a malformed tag; the parser reports it
        }
    }
    return true;
}

}  // namespace

std::size_t utf8Size(const juce::String& text) noexcept
{
    static_assert(std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);
    return std::strlen(text.toRawUTF8());
}

std::string utf8WithReplacements(const void* data, std::size_t numBytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::string clean;
    if (p == nullptr)
        return clean;
    clean.reserve(numBytes);
    std::size_t i = 0;
    std::size_t runStart = 0;  // well-formed bytes not yet copied start here
    while (i < numBytes && p[i] != 0)
    {
        // Eight ASCII bytes without a zero at a time.
        if (numBytes - i >= 8)
        {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const bool ascii = (word & 0x8080808080808080ull) == 0;
            const bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
            if (ascii && !zero)
            {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80u)
        {
            ++i;
            continue;
        }
        const std::size_t n = sequenceLength(p + i, numBytes - i);
        if (n != 0)
        {
            i += n;
            continue;
        }
        clean.append(reinterpret_cast<const char*>(p + runStart), i - runStart);
        clean += "\xEF\xBF\xBD";
        runStart = ++i;
    }
    clean.append(reinterpret_cast<const char*>(p + runStart), i - runStart);
    return clean;
}

namespace
{

// The value of the well-formed numeric reference at p (see isWellFormedReference) and the
// position after it; false when there is none there. Values are capped just past U+10FFFF.
bool readNumericReference(const char* p, const char* end, std::uint32_t& value, const char*& after) noexcept
{
    if (end - p < 4 || p[0] != '&' || p[1] != '#')
        return false;
    p += 2;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    std::uint32_t v = 0;
    int digits = 0;
    for (; p < end; ++p, ++digits)
    {
        const char c = *p;
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        v = std::min<std::uint32_t>(v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d), 0x110000u);
    }
    if (digits == 0 || digits > (hex ? 6 : 7) || p >= end || *p != ';')
        return false;  // longer ones are refused where the text is checked
    value = v;
    after = p + 1;
    return true;
}

bool isNonCharacter(std::uint32_t v) noexcept
{
    return v > 0x10FFFFu || (v >= 0xD800u && v <= 0xDFFFu);
}

}  // namespace

void replaceReferencesToNonCharacters(std::string& text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // Such references are rare: look for one before walking the markup.
    bool any = false;
    for (const char* p = begin; p < end && !any;)
    {
        p = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (p == nullptr)
            break;
        std::uint32_t v = 0;
        const char* after = nullptr;
        any = readNumericReference(p, end, v, after) && isNonCharacter(v);
        ++p;
    }
    if (!any)
        return;

    std::string out;
    out.reserve(text.size());
    const char* copied = begin;
    for (const char* p = begin; p < end;)
    {
        if (startsWith(p, end, "<!--"))
            p = skipPast(p + 4, end, "-->");
        else if (startsWith(p, end, "<![CDATA["))
            p = skipPast(p + 9, end, "]]>");
        else if (*p == '&')
        {
            std::uint32_t v = 0;
            const char* after = nullptr;
            if (readNumericReference(p, end, v, after) && isNonCharacter(v))
            {
                out.append(copied, p);
                out += "&#xFFFD;";
                copied = after;
                p = after;
            }
            else
                ++p;
        }
        else
            ++p;
    }
    out.append(copied, end);
    text.swap(out);
}

bool hasOnlyWellFormedReferences(const char* text, std::size_t numBytes) noexcept
{
    const char* const end = text + numBytes;
    bool allWellFormed = true;
    for (const char* p = text; p < end && allWellFormed; ++p)
    {
        p = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (p == nullptr)
            break;
        allWellFormed = isWellFormedReference(p, end);
    }
    if (allWellFormed)
        return true;

    // Comments and character data sections may hold any "&": look again outside them.
    for (const char* p = text; p < end;)
    {
        if (startsWith(p, end, "<!--"))
            p = skipPast(p + 4, end, "-->");
        else if (startsWith(p, end, "<![CDATA["))
            p = skipPast(p + 9, end, "]]>");
        else if (*p == '&' && !isWellFormedReference(p, end))
            return false;
        else
            ++p;
    }
    return true;
}

juce::String stringFromUntrustedUtf8(const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};
    const std::string clean = utf8WithReplacements(data, numBytes);
    return juce::String::fromUTF8(clean.data(), static_cast<int>(clean.size()));
}

std::unique_ptr<juce::XmlElement> parseXmlBytes(const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;
    std::string clean = utf8WithReplacements(data, numBytes);
    replaceReferencesToNonCharacters(clean);
    // The framework's parser reads malformed tags in ways the scan below cannot follow, so only
    // well-formed text reaches it.
    {
        pugi::xml_document wellFormed;
        if (!wellFormed.load_buffer(clean.data(), clean.size(), pugi::parse_minimal, pugi::encoding_utf8))
            return nullptr;
    }
    if (!isSafeForParser(clean))
        return nullptr;
    // On some malformed input the parser steps once past a terminating zero before it stops;
    // the zeros after the text keep such a step inside the buffer.
    clean.append(kParserPadding, '\0');
    if (clean.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    return juce::XmlDocument::parse(juce::String::fromUTF8(clean.data(), static_cast<int>(clean.size())));
}

std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!platform::readOutsideFile(file, platform::kOutsideFileLimit, bytes).ok())
        return nullptr;
    return parseXmlBytes(bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseXmlText(const juce::String& text)
{
    return parseXmlBytes(text.toRawUTF8(), utf8Size(text));
}

}  // namespace tq
