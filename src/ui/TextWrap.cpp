#include "ui/TextWrap.h"

namespace tq
{

namespace
{
// The longest start of `word` that fits the width (one character at least).
int fittingLength (const juce::String& word, const juce::Font& font, float width)
{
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
    if (line.trim().isNotEmpty())
        lines.add (line.trimEnd());
    return lines;
}

} // namespace tq
