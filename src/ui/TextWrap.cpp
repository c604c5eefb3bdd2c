/*
 * Breaks text greedily into lines by measured width, and shortens a name in its middle until one
 * line fits. Wrapping sums the widths of single words and spaces instead of measuring whole lines,
 * while the name fitting measures each complete candidate. Neither keeps state between calls.
 */
#include "ui/TextWrap.h"

namespace tq
{

namespace
{
// The longest start of `word` that fits the width (one character at least).
int fittingLength (const juce::String& word, const juce::Font& font, float width)
{
    // Starts at one character even if that is too wide, so the caller's loop always shortens the
    // word and ends.
    int n = 1;
    while (n < word.length() && font.getStringWidthFloat (word.substring (0, n + 1)) <= width)
        ++n;
    return n;
}
} // namespace

juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float width)
{
    // Each word is measured once; a line's width is the sum of its words and spaces.
    juce::StringArray words, lines;
    words.addTokens (text, " ", "");
    const float space = font.getStringWidthFloat (" ");
    juce::String line;
    float lineWidth = 0.0f;
    for (auto word : words)
    {
        float w = word.isEmpty() ? 0.0f : font.getStringWidthFloat (word);
        if (line.isNotEmpty() && lineWidth + space + w > width && word.isNotEmpty())
        {
            lines.add (line.trimEnd());
            line.clear();
            lineWidth = 0.0f;
        }
        // Runs only at the start of a line. The remainder stays in word and w, so later words can
        // still join it on the same line.
        while (line.isEmpty() && w > width && word.length() > 1)
        {
            const int n = fittingLength (word, font, width);
            lines.add (word.substring (0, n));
            word = word.substring (n);
            w = font.getStringWidthFloat (word);
        }
        if (line.isNotEmpty() || word.isEmpty())
        {
            line << " ";
            lineWidth += space;
        }
        line << word;
        lineWidth += w;
    }
    // Text of nothing but spaces, or empty text, gives no lines at all.
    if (line.trim().isNotEmpty())
        lines.add (line.trimEnd());
    return lines;
}

juce::String fitNameInLine (const juce::String& before, const juce::String& name, const juce::String& after,
                            const juce::Font& font, float width)
{
    const auto whole = before + name + after;
    if (font.getStringWidthFloat (whole) <= width)
        return whole;
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // An odd count favours the start: n = 5 keeps the first 3 and the last 2 characters.
    const auto kept = [&] (int n) { return before + name.substring (0, n - n / 2) + ellipsis + name.substring (name.length() - n / 2) + after; };
    // The most characters of the name that fit, found by halving.
    int low = 0, high = name.length() - 1;
    while (low < high)
    {
        // Rounded up, since with low = 3 and high = 4 a mid of 3 would leave low unchanged and
        // loop forever.
        const int mid = (low + high + 1) / 2;
        if (font.getStringWidthFloat (kept (mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // With low at 0 just the ellipsis stands for the name, and that line may still exceed the
    // width.
    return kept (low);
}

} // namespace tq
