// Every character the interface's code draws comes out: the texts are gathered from the
// sources (the string literals, and the character codes given to charToString and kept as
// juce_wchar constants), and each character is one every embedded typeface draws, with its own
// font or through its fallback faces.

#include "app/FallbackTypeface.h"
#include "app/UiStyle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#ifndef TQ_SOURCE_DIR
#error "TQ_SOURCE_DIR names the folder of the program's sources"
#endif

namespace tq
{
namespace
{

// What readSource makes of one file. The code half goes to characterCodes, with its strings
// emptied so that hex digits inside a string are not taken for character codes. The texts half is
// checked character by character.
struct SourceTexts
{
    juce::String code;               // the file without its comments and string contents
    std::vector<juce::String> texts;  // the decoded string literals
};

bool isIdentifierChar (char32_t c) { return juce::CharacterFunctions::isLetterOrDigit (static_cast<juce::juce_wchar> (c)) || c == '_'; }

// Gives -1 for a character that is no hex digit, which is what ends hexRun in decodeLiteral.
int hexDigit (char32_t c) { return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c)); }

// JUCE reads the text up to its terminating zero, so c_str() is needed here, and a zero inside the
// text would end it early. The assertion guards the cast: both character types must have the same
// width.
juce::String fromUtf32 (const std::u32string& text)
{
    static_assert (sizeof (juce::juce_wchar) == sizeof (char32_t));
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (text.c_str())));
}

// The bytes of one literal's body with its escapes decoded, read as UTF-8.
juce::String decodeLiteral (const std::u32string& body)
{
    juce::MemoryOutputStream bytes;
    // Plain characters are written as their UTF-8 bytes, so they can stand beside the single bytes
    // that \x and octal escapes write. Only the finished run is read as UTF-8: \xe2, \x9c and \x95
    // are three bytes that together become U+2715.
    const auto appendUtf8 = [&bytes] (char32_t c) { bytes << juce::String::charToString (static_cast<juce::juce_wchar> (c)); };
    const size_t n = body.size();
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = body[i];
        // A backslash with nothing after it is kept as it is, since there is no escape to read.
        if (c != '\\' || i + 1 >= n)
        {
            appendUtf8 (c);
            continue;
        }
        const auto e = body[++i];
        // Takes up to maxDigits hex digits after the escape letter and leaves i on the last one
        // used, so that the outer loop's ++i goes on with the character after it.
        const auto hexRun = [&] (int maxDigits)
        {
            juce::uint32 v = 0;
            for (int k = 0; k < maxDigits && i + 1 < n && hexDigit (body[i + 1]) >= 0; ++k)
                v = v * 16 + static_cast<juce::uint32> (hexDigit (body[++i]));
            return v;
        };
        if (e == 'x')
            bytes.writeByte (static_cast<char> (hexRun (2)));
        else if (e == 'u')
            appendUtf8 (hexRun (4));
        else if (e == 'U')
            appendUtf8 (hexRun (8));
        else if (e >= '0' && e <= '7')
        {
            // An octal escape has one to three digits, the first of them already in e. For \101
            // the value goes 1, 8, 65, which is the byte of "A".
            int v = static_cast<int> (e - '0');
            for (int k = 0; k < 2 && i + 1 < n && body[i + 1] >= '0' && body[i + 1] <= '7'; ++k)
                v = v * 8 + static_cast<int> (body[++i] - '0');
            bytes.writeByte (static_cast<char> (v));
        }
        else
            appendUtf8 (e == 'n' ? U'\n' : e == 't' ? U'\t' : e);
    }
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getDataSize()));
}

// Walks the file once and sorts each stretch into comment, raw string, quoted literal or plain
// code. Comments are tested before quotes, so a quote inside a comment opens no string, and a
// literal is passed over whole, so a // inside one starts no comment. Each branch leaves i on the
// last character it used, because the loop adds one.
SourceTexts readSource (const juce::String& text)
{
    // One element per character, so the look-ahead and look-behind below can index directly.
    // Indexing a juce::String has to walk it from the start.
    std::u32string source;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        source.push_back (static_cast<char32_t> (t.getAndAdvance()));
    SourceTexts out;
    std::u32string code;
    const size_t n = source.size();
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/')
        {
            while (i < n && source[i] != '\n')
                ++i;
            // The skipping loop stopped on the line break, which the outer ++i then passes, so it
            // is put back here. Without it the next line would join this one, and characterCodes,
            // which judges whole lines, would mix the two.
            code += U'\n';
        }
        else if (c == '/' && i + 1 < n && source[i + 1] == '*')
        {
            // An unclosed comment runs to the end of the file. The space keeps the words on either
            // side of the comment apart.
            const auto end = source.find (U"*/", i + 2);
            i = end == std::u32string::npos ? n : end + 1;
            code += U' ';
        }
        else if (c == '"' && i > 0 && source[i - 1] == 'R' && (i < 2 || ! isIdentifierChar (source[i - 2])))
        {
            // What stands between the quote and the bracket is the raw string's delimiter, and
            // only a bracket, that delimiter and a quote close it. In R"x(a)"b)x" the text is
            // a)"b. The body is stored undecoded, as backslashes mean nothing in it. With no
            // opening or closing found, the reading of the file ends here.
            const auto open = source.find (U'(', i);
            if (open == std::u32string::npos)
                break;
            const auto close = U")" + source.substr (i + 1, open - i - 1) + U"\"";
            const auto end = source.find (close, open);
            if (end == std::u32string::npos)
                break;
            out.texts.push_back (fromUtf32 (source.substr (open + 1, end - open - 1)));
            i = end + close.size() - 1;
            code += U"\"\"";
        }
        else if (c == '"' || c == '\'')
        {
            // A backslash takes the next character with it, so \" does not end the literal. That
            // step of two can pass the end of the file, hence the limit after the loop.
            size_t j = i + 1;
            while (j < n && source[j] != c && source[j] != '\n')
                j += source[j] == '\\' ? 2 : 1;
            j = std::min (j, n);
            if (c == '"')
                out.texts.push_back (decodeLiteral (source.substr (i + 1, j - i - 1)));
            else if (j - i > 2 && source[i + 1] != '\\')
                out.texts.push_back (fromUtf32 (source.substr (i + 1, j - i - 1)));  // a character literal
            code += c;
            code += c;
            i = j;
        }
        else
            code += c;
    }
    out.code = fromUtf32 (code);
    return out;
}

// Hex codes on the lines that make characters from codes.
std::vector<juce::juce_wchar> characterCodes (const juce::String& code)
{
    std::vector<juce::juce_wchar> codes;
    for (const auto& line : juce::StringArray::fromLines (code))
    {
        // Most hex numbers in code are no characters, so only lines that name one of these ways of
        // making one are searched.
        if (! (line.contains ("charToString") || line.contains ("juce_wchar") || line.contains ("glyph (")))
            continue;
        for (int at = line.indexOf ("0x"); at >= 0; at = line.indexOf (at + 2, "0x"))
        {
            // A 0x that follows a letter, digit or underscore is the tail of a longer word, not
            // the start of a number.
            if (at > 0 && isIdentifierChar (static_cast<char32_t> (line[at - 1])))
                continue;
            // Two to six digits are taken, as the highest character, 0x10FFFF, has six. A colour
            // with alpha such as 0xff202020 has eight and is passed over.
            const auto digits = line.substring (at + 2).initialSectionContainingOnly ("0123456789abcdefABCDEF");
            if (digits.length() < 2 || digits.length() > 6)
                continue;
            const auto value = static_cast<juce::juce_wchar> (digits.getHexValue32());
            // Leaves out ASCII and the control codes up to 0x9F, surrogates, which are no
            // characters by themselves, and numbers past the last character: 0x202020 has six
            // digits but is dropped here.
            if (value >= 0xA0 && value <= 0x10FFFF && ! (value >= 0xD800 && value <= 0xDFFF))
                codes.push_back (value);
        }
    }
    return codes;
}

TEST (InterfaceGlyphs, TheSourceReaderFindsEachWayTheCodeSpellsACharacter)
{
    // The backslashes are doubled so that the reader meets the escapes spelled out, as in a file.
    // Two literals stand inside comments and must not be counted, which leaves three.
    const auto s = readSource ("a = \"\\xe2\\x9c\\x95\"; // \"\\xe2\\x9a\\xa0\"\n"
                               "b = juce::String::charToString (static_cast<juce::juce_wchar> (0x2500));\n"
                               "/* \"\\xe2\\x94\\x80\" */ c = \"x\\\"y\\u2713\" R\"(q\\z)\";\n");
    ASSERT_EQ (s.texts.size(), 3u);
    EXPECT_EQ (s.texts[0], juce::String::charToString (0x2715));
    EXPECT_EQ (s.texts[1], "x\"y" + juce::String::charToString (0x2713));
    // The raw string keeps its backslash; decoded as an ordinary literal it would have come out as
    // "qz".
    EXPECT_EQ (s.texts[2], "q\\z");
    EXPECT_EQ (characterCodes (s.code), std::vector<juce::juce_wchar> { 0x2500 });
}

TEST (InterfaceGlyphs, EveryCharacterTheCodeDrawsIsDrawnByEveryEmbeddedTypeface)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File sources (TQ_SOURCE_DIR);
    ASSERT_TRUE (sources.isDirectory()) << sources.getFullPathName();

    // emplace keeps the entry already there, so a character found in several files is reported
    // once per typeface, with the first file.
    std::map<juce::juce_wchar, juce::String> used;  // character -> first file that draws it
    int files = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (sources, true, "*.cpp;*.h", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto source = readSource (file.loadFileAsString());
        const auto where = file.getRelativePathFrom (sources);
        ++files;
        for (const auto& text : source.texts)
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
                if (const auto c = t.getAndAdvance(); c >= 0x80)
                    used.emplace (c, where);
        for (const auto c : characterCodes (source.code))
            used.emplace (c, where);
    }
    // Guards against passing on nothing: with a wrong folder or a reader that finds too little,
    // the loops below would have few characters to check and would succeed.
    ASSERT_GT (files, 100);
    // the symbols the issue was seen with are among those found
    for (const juce::juce_wchar c : { 0x2715, 0x26A0, 0x2500, 0x1F3AF })
        EXPECT_EQ (used.count (c), 1u) << std::hex << c;

    const std::pair<const char*, juce::Typeface::Ptr (*)()> faces[] = {
        { "Jura Medium", getJuraTypeface },       { "Jura SemiBold", getJuraSemiBoldTypeface },
        { "Jura Bold", getJuraBoldTypeface },     { "Saira Regular", getSairaRegularTypeface },
        { "Saira SemiBold", getSairaSemiBoldTypeface }, { "Saira Bold", getSairaBoldTypeface },
    };
    for (const auto& [name, get] : faces)
    {
        // canDraw is asked of the FallbackTypeface, so a getter that returns another kind of
        // typeface ends the test here. A missing character does not: the rest are still checked
        // and reported.
        auto* face = dynamic_cast<FallbackTypeface*> (get().get());
        ASSERT_NE (face, nullptr) << name;
        for (const auto& [c, where] : used)
            EXPECT_TRUE (face->canDraw (c)) << name << " cannot draw U+" << juce::String::toHexString (static_cast<int> (c))
                                            << " (" << where << ")";
    }
}

} // namespace
} // namespace tq
