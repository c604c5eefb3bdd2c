#pragma once

// Reading JSON texts that come from outside (settings, themes, stamps, chords, tunings, library
// and guide files, fetched answers). Every such text goes through readOutsideJson.

#include <juce_core/juce_core.h>

namespace tq
{

// True when the text holds a digit run the framework's JSON reader could overflow an integer
// on: 19 or more digits read as an integer part (anything but the fraction of a number with an
// integer part), or 10 or more exponent digits. A
// character after a minus that is no digit counts as digits of its worth, as the reader takes it. Such a text counts as unreadable.
bool hasOverlongJsonNumber (const juce::String& text);

// True when arrays and objects nest deeper than the framework's recursive reader can take
// without running out of stack (256 levels). Strings are skipped as the reader reads them:
// quoted with " or ', and the character after a minus taken as a digit. Such a text counts as
// unreadable.
bool hasDeepJsonNesting (const juce::String& text);

// Why an outside JSON text was not read.
enum class JsonFault
{
    none,
    notUtf8,         // bytes that are not well-formed UTF-8
    overlongNumber,  // see hasOverlongJsonNumber
    deepNesting,     // see hasDeepJsonNesting
    syntax           // the framework's reader refused it
};

// What the text is read as: a document is an object or an array (an empty text reads as void),
// a value is any JSON value (what cannot be read is void).
enum class JsonTop
{
    document,
    value
};

struct JsonRead
{
    juce::var value;
    JsonFault fault = JsonFault::none;
    juce::String error;  // the reader's message for a syntax fault

    bool ok() const noexcept { return fault == JsonFault::none; }
};

// The text read by the framework's reader once it has passed the checks above: its bytes up to
// the first NUL must be well-formed UTF-8 (the framework's strings copy malformed bytes at the
// wrong length), it nests at most 256 deep and holds no overlong number.
JsonRead readOutsideJson (const juce::String& text, JsonTop top = JsonTop::document);

// The same for a file's text (a UTF-8 or UTF-16 byte order mark is read as the framework does);
// a file that cannot be read gives a void value with no fault.
JsonRead readOutsideJsonFile (const juce::File& file, JsonTop top = JsonTop::document);

// The text as a quoted JSON string that the reader above gives back unchanged: quotes,
// backslashes, control characters and lone surrogates (which an escape can put in a string)
// escaped, everything else left as UTF-8 (the framework's writer escapes characters past U+FFFF
// as surrogate pairs, which its reader does not join).
juce::String jsonStringLiteral (const juce::String& text);

// A value read as a number as the framework reads it (a string by the number it starts with), but
// an exponent of any length without the framework's integer overflow; a number past a double's
// range is infinite, as the framework gives it.
double jsonNumber (const juce::var& v);

}  // namespace tq
