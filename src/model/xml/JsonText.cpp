/*
 * Screens JSON text before JUCE's parser sees it, and converts single JSON numbers and strings.
 * readOutsideJson checks the encoding, then the length of numbers, then the nesting, and parses
 * only when no check has set a fault; the file variant feeds it the text it has read. The two
 * scans each follow strings and minus signs in the way the parser does, so a change to that
 * handling in one belongs in the other too.
 */
#include "model/xml/JsonText.h"
#include "model/xml/XmlValues.h"

#include "model/xml/StrictUtf8.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cstdlib>

namespace tq
{

// Counts digits in a row outside strings. Nine digits always fit a 32-bit integer and eighteen a
// 64-bit one, so the tenth digit of an exponent or the nineteenth of a whole part returns true;
// fraction digits have no limit. Leading zeros count as well.
bool hasOverlongJsonNumber (const juce::String& text)
{
    juce::juce_wchar quote = 0;
    juce::juce_wchar before = 0, previous = 0;  // the two characters before the current one
    int run = 0;
    bool fraction = false, exponent = false;
    for (auto p = text.getCharPointer();; ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isDigit (c) && quote == 0)
        {
            // The first digit settles the kind for the whole run: in "1.5" the 5 follows a point
            // that follows a digit, so it starts a fraction; in "1e-5" it starts an exponent.
            if (run++ == 0)
            {
                fraction = previous == '.' && juce::CharacterFunctions::isDigit (before);
                exponent = previous == 'e' || previous == 'E'
                           || ((previous == '+' || previous == '-') && (before == 'e' || before == 'E'));
            }
            if ((exponent && run >= 10) || (! exponent && ! fraction && run >= 19))
                return true;
        }
        else
        {
            run = 0;
        }
        if (c == 0)
            return false;

        if (quote != 0)
        {
            // Steps over an escaped character, so \" does not end the string; a backslash at the
            // very end is not stepped over, which keeps p on the terminator for the next round.
            if (c == '\\' && ! (p + 1).isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
            // Forgotten so that text inside a string cannot make a later number look like a
            // fraction or exponent.
            before = previous = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        if (c == '-')
        {
            // After a minus the reader takes the next character, whatever it is, as the first
            // digit, worth its code less '0': count that worth's digits into the run.
            auto q = p + 1;
            while (juce::CharacterFunctions::isWhitespace (*q))
                ++q;
            const auto first = *q;
            if (first != 0 && ! juce::CharacterFunctions::isDigit (first))
            {
                // For "-a5", 'a' is 97 and '0' is 48, so the worth is 49: the run starts at 2 and
                // the 5 makes it 3.
                auto worth = std::abs (static_cast<long long> (first) - '0');
                run = 0;
                do
                    ++run;
                while ((worth /= 10) > 0);
                fraction = exponent = false;
                p = q;
                // Stands for the digit just taken, so that a point after it still opens a
                // fraction.
                before = previous = '0';
                continue;
            }
        }
        before = previous;
        previous = c;
    }
}

namespace
{

// The scan stops at the first finding, so at most one of the two is set.
struct Structure
{
    bool deep = false;        // nesting past 256 levels
    bool minusAtEnd = false;  // a minus with nothing after it: the reader reads past the text
};

// Walks the text as the framework's reader sees it: strings quoted with " or ', and the
// character after a minus taken as a digit.
Structure scanStructure (const juce::String& text)
{
    Structure found;
    // Square and curly brackets share one count. Surplus closing ones leave it at 0, so they give
    // no credit to later opening ones.
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (c == '\\' && ! (p + 1).isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-')
        {
            auto q = p + 1;
            while (juce::CharacterFunctions::isWhitespace (*q))
                ++q;
            if (q.isEmpty())
            {
                found.minusAtEnd = true;
                break;
            }
            // The character after the minus is consumed here: in "-[" the bracket opens no level,
            // and in -" the quote opens no string.
            p = q;
        }
        else if (c == '[' || c == '{')
        {
            // 256 open levels pass; the 257th sets the flag.
            if (++depth > 256)
            {
                found.deep = true;
                break;
            }
        }
        else if (c == ']' || c == '}')
            depth = std::max (0, depth - 1);
    }
    return found;
}

}  // namespace

bool hasDeepJsonNesting (const juce::String& text)
{
    return scanStructure (text).deep;
}

JsonRead readOutsideJson (const juce::String& text, JsonTop top)
{
    JsonRead read;
    // The raw bytes are checked before anything walks the text as characters.
    if (! isStrictUtf8 (text.toRawUTF8(), -1))
        read.fault = JsonFault::notUtf8;
    else if (hasOverlongJsonNumber (text))
        read.fault = JsonFault::overlongNumber;
    if (! read.ok())
        return read;
    const auto structure = scanStructure (text);
    if (structure.deep)
        read.fault = JsonFault::deepNesting;
    else if (structure.minusAtEnd)
    {
        read.fault = JsonFault::syntax;
        read.error = "Unexpected end of text after '-'";
    }
    if (! read.ok())
        return read;

    // Takes a bare number or string at the top as well. A syntax error sets no fault on this path;
    // the caller gets whatever fromString returns.
    if (top == JsonTop::value)
    {
        read.value = juce::JSON::fromString (text);
        return read;
    }
    const auto result = juce::JSON::parse (text, read.value);
    if (result.failed())
    {
        // Drops anything the failed parse may have left, so a syntax fault comes with a void
        // value.
        read.value = juce::var();
        read.fault = JsonFault::syntax;
        read.error = result.getErrorMessage();
    }
    return read;
}

JsonRead readOutsideJsonFile (const juce::File& file, JsonTop top)
{
    juce::String text;
    if (! platform::readOutsideFileText (file, platform::kOutsideFileLimit, text).ok())
        return {};
    return readOutsideJson (text, top);
}

// Text goes through the project's own parser, which here keeps non-finite results; other types use
// JUCE's conversion, where true gives 1 and void gives 0.
double jsonNumber (const juce::var& v)
{
    if (v.isString())
        return xmlvalues::parseDouble (v.toString(), xmlvalues::NonFinite::kept);
    return static_cast<double> (v);
}

juce::String jsonStringLiteral (const juce::String& text)
{
    juce::String out ("\"");
    out.preallocateBytes (text.getNumBytesAsUTF8() + 2);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\\')
            out << '\\' << juce::String::charToString (c);
        else if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff))
            out << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
        else
            out << juce::String::charToString (c);
    }
    return out << '"';
}

}  // namespace tq
