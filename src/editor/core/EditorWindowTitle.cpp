// The standalone window's title.

#include "editor/core/EditorWindowTitle.h"

#include <cstring>
#include <string>

namespace tq
{

namespace
{
// The length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), 0 when there is none.
std::size_t utf8SequenceAt (const unsigned char* p, std::size_t left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = b == 0xED ? 0x9F : 0xBF;  // no surrogate
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    }
    if (n == 0 || left < n || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return n;
}

// A name's bytes as text: a byte that is no part of UTF-8 becomes the replacement character
// (a file name on Linux may hold any bytes; a title that dropped them would name another file).
juce::String readableName (const juce::String& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.toRawUTF8());
    const std::size_t size = std::strlen (bytes.toRawUTF8());
    std::string text;
    for (std::size_t i = 0; i < size;)
    {
        if (const auto n = utf8SequenceAt (p + i, size - i); n > 0)
        {
            text.append (reinterpret_cast<const char*> (p + i), n);
            i += n;
        }
        else
        {
            text.append ("\xEF\xBF\xBD");
            ++i;
        }
    }
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

juce::String windowTitleFor (const juce::File& sketchFile)
{
    const juce::String app ("Tonquill");
    if (sketchFile == juce::File())
        return app;
    // Taken apart once the bytes are text: the framework's name functions count bytes that are
    // no UTF-8 otherwise (an overlong "/" even splits the name).
    const auto name = readableName (sketchFile.getFullPathName()).fromLastOccurrenceOf ("/", false, false);
    const int dot = name.lastIndexOfChar ('.');
    return (dot > 0 ? name.substring (0, dot) : name) + " - " + app;
}

void showSketchNameInTitle (juce::Component& editor, const juce::File& sketchFile)
{
    auto* window = dynamic_cast<juce::DocumentWindow*> (editor.getTopLevelComponent());
    if (window == nullptr)
        return;
    const auto title = windowTitleFor (sketchFile);
    if (window->getName() != title)
        window->setName (title);
}

} // namespace tq
