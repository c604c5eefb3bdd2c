// Typed pitches of Set Pitch: the grid's degree names, the one reader of every Set Pitch text
// (degree names, then note names with cents) and the formatter of the current pitch.

#include "pianoroll/core/PianoRollEditor.h"
#include "model/NoteSpelling.h"
#include "model/xml/XmlValues.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::juce_wchar kCentSign = 0xa2;

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// Blanks and cent signs only from `i` on.
bool onlyTrailing (const juce::String& text, int i)
{
    for (; i < text.length(); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != kCentSign)
            return false;
    return true;
}

// Cents after a degree name: empty, or a number with an optional sign, then cent signs.
bool isCentsText (const juce::String& rest)
{
    int i = 0;
    const int n = rest.length();
    if (i < n && (rest[i] == '+' || rest[i] == '-'))
        ++i;
    while (i < n && rest[i] == ' ')
        ++i;
    int digits = 0, dots = 0;
    for (; i < n && (isDigit (rest[i]) || rest[i] == '.'); ++i)
        (rest[i] == '.' ? dots : digits) += 1;
    if (dots > 1 || (dots == 1 && digits == 0))
        return false;
    return onlyTrailing (rest, i);
}

// True when the note-name parser reads every character of the (upper-cased) text.
bool noteNameReadsWhole (const juce::String& text)
{
    const int n = text.length();
    if (n == 0 || text[0] < 'A' || text[0] > 'G')
        return false;
    int i = 1;
    if (n > 1 && text[1] == '#')
        i = 2;
    else if (n > 1 && text[1] == 'B' && text[0] != 'B'
             && (n == 2 || isDigit (text[2]) || text[2] == '+' || text[2] == '-' || text[2] == ' '))
        i = 2;
    if (i < n && isDigit (text[i]))
        ++i;
    else if (i + 1 < n && text[i] == '-' && isDigit (text[i + 1]))
        i += 2;
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        ++i;
        while (i < n && (isDigit (text[i]) || text[i] == '.'))
            ++i;
    }
    return onlyTrailing (text, i);
}

bool isPositiveNumber (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.+-eE") || ! t.containsAnyOf ("0123456789"))
        return false;
    value = xmlvalues::parseDouble (t, xmlvalues::NonFinite::kept);
    return value > 0.0 && std::isfinite (value);
}

} // namespace

double PianoRollEditor::parseSetPitchInput (const juce::String& input) const
{
    if (! isEdoGridActive())
        return -1.0;
    const auto text = input.trim();
    const int n = text.length();
    int i = 0;
    juce::String name;
    for (; i < n && (text[i] == '^' || text[i] == 'v' || text[i] == 'V'); ++i)
        name << (text[i] == '^' ? "^" : "v");
    const auto letter = i < n ? juce::CharacterFunctions::toUpperCase (text[i]) : juce::juce_wchar (0);
    if (letter < 'A' || letter > 'G')
        return -1.0;
    name << juce::String::charToString (letter);
    for (++i; i < n && (text[i] == '#' || text[i] == 'b' || text[i] == 'x'); ++i)
        name << juce::String::charToString (text[i]);
    const int octaveStart = i;
    if (i < n && text[i] == '-')
        ++i;
    const int digitsStart = i;
    while (i < n && isDigit (text[i]))
        ++i;
    if (i == digitsStart)
        return -1.0;
    name << text.substring (octaveStart, i);

    // Characters the reader would skip refuse the text.
    const auto rest = text.substring (i).trim();
    if (! isCentsText (rest))
        return -1.0;
    const double cents = xmlvalues::parseDouble (rest.retainCharacters ("+-0123456789."), xmlvalues::NonFinite::kept);

    const double step = getEdoStepSemitones();
    const int last = static_cast<int> (std::ceil (68.0 / step));
    for (int k = static_cast<int> (std::floor (-61.0 / step)); k <= last; ++k)
    {
        const double pitch = 60.0 + k * step;
        if (formatPitchLabel (pitch) == name)
            return std::clamp (pitch + cents / 100.0, 0.0, 127.99);
    }
    return -1.0;
}

double PianoRollEditor::readSetPitchText (const juce::String& input) const
{
    const auto text = input.trim();
    const double grid = commandHooks.parseSetPitchInput ? commandHooks.parseSetPitchInput (text) : parseSetPitchInput (text);
    if (grid >= 0.0)
        return grid;

    // A lower-case "b" right after the letter B is a flat too: one below the same text with B.
    const bool bFlat = text.length() >= 2 && (text[0] == 'B' || text[0] == 'b') && text[1] == 'b';
    const auto names = bFlat ? text.substring (0, 1) + text.substring (2) : text;
    if (! noteNameReadsWhole (names.toUpperCase()))
        return -1.0;
    const double pitch = parsePitchText (names) - (bFlat ? 1.0 : 0.0);
    if (! (pitch >= 0.0) || ! std::isfinite (pitch))
        return -1.0;
    return std::min (pitch, 127.99);
}

juce::String PianoRollEditor::formatPitchText (double pitch) const
{
    if (isEdoGridActive())
    {
        auto text = formatPitchLabel (pitch);
        const auto c = static_cast<int> (std::lround ((pitch - snapPitchToEdoGrid (pitch)) * 100.0));
        if (c != 0)
            text << (c > 0 ? " +" : " ") << c;
        return text;
    }
    const auto n = static_cast<int> (std::lround (pitch));
    juce::String text = sharpNoteName (n);
    const double cents = (pitch - n) * 100.0;
    if (std::abs (cents) < 0.5)
        return text;
    text << (cents > 0.0 ? " +" : " ") << static_cast<int> (std::lround (cents)) << juce::String::charToString (kCentSign);
    return text;
}

// Set Pitch's own reading of the frequency and reference fields: a plain positive number.
bool readSetPitchNumber (const juce::String& text, double& value)
{
    return isPositiveNumber (text, value);
}

} // namespace tq
