// The standalone window's title names the sketch, also when its file name holds bytes that are
// no UTF-8 (a file a later start handed over byte for byte).

#include "editor/core/EditorWindowTitle.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// A file whose name holds the bytes as they are, as the hand-over of a later start keeps them.
juce::File fileOfBytes (const std::string& path)
{
    return juce::File (juce::String (juce::CharPointer_UTF8 (path.data()), juce::CharPointer_UTF8 (path.data() + path.size())));
}

TEST (EditorWindowTitle, BytesThatAreNoUtf8ShowAsTheReplacementCharacter)
{
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    struct Case
    {
        std::string path;
        juce::String title;
    };
    const Case cases[] = {
        { "/tmp/song.tq", "song - Tonquill" },
        { "/tmp/bad\xff.tq", "bad" + replacement + " - Tonquill" },
        { "/tmp/caf\xe9 \xff.tq", "caf" + replacement + " " + replacement + " - Tonquill" },
        { "/tmp/\xc3\xa9t\xc3\xa9.tq", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")) + " - Tonquill" },
        { "/tmp/cut\xc3.tq", "cut" + replacement + " - Tonquill" },      // a sequence cut short
        { "/tmp/long\xc0\xaf.tq", "long" + replacement + replacement + " - Tonquill" },  // an overlong slash
        { "/tmp/sur\xed\xa0\x80.tq", "sur" + replacement + replacement + replacement + " - Tonquill" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto title = windowTitleFor (fileOfBytes (c.path));
        EXPECT_EQ (title, c.title);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (title.toRawUTF8(), 1 << 20));
    }
    EXPECT_EQ (windowTitleFor (juce::File()), "Tonquill");
}

} // namespace
} // namespace tq
