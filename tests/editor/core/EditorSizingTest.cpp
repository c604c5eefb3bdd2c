// The editor's opening size and limits, and the clamp of a size to the display.

#include "EditorFixture.h"

#include "editor/core/EditorSizing.h"
#include "platform/PinnedScreen.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

struct SizeCase
{
    const char* name;
    int savedW, savedH;
    float scale;
    juce::Rectangle<int> displays;
    std::optional<juce::Rectangle<int>> userArea;
    EditorSizeLimits expected;
};

TEST (EditorSizing, OpeningSizeAndLimits)
{
    const SizeCase cases[] = {
        { "fits a large display", 1400, 850, 1.0f, { 0, 0, 2560, 1440 }, juce::Rectangle<int> (0, 0, 2560, 1400),
          { 1400, 850, 600, 400, 2624, 1504 } },
        { "saved size cut to the usable area less 40", 3000, 2000, 1.0f, { 0, 0, 1920, 1080 },
          juce::Rectangle<int> (0, 0, 1920, 1040), { 1920, 1000, 600, 400, 2000, 1200 } },
        { "small saved size raised to the scaled minimum", 300, 200, 2.0f, { 0, 0, 3840, 2160 },
          juce::Rectangle<int> (0, 0, 3840, 2100), { 1200, 800, 1200, 800, 3904, 2224 } },
        { "300 wide display floors the minimum width at 320", 1000, 700, 1.0f, { 0, 0, 300, 800 },
          juce::Rectangle<int> (0, 0, 300, 800), { 300, 700, 320, 400, 2000, 1200 } },
        { "no display keeps the first limits", 900, 500, 1.5f, {}, std::nullopt, { 900, 600, 900, 600, 2000, 1200 } },
        { "display of 200 or less is ignored", 900, 500, 1.0f, { 0, 0, 200, 150 }, juce::Rectangle<int> (0, 0, 200, 150),
          { 900, 500, 600, 400, 2000, 1200 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = computeEditorSize (c.savedW, c.savedH, c.scale, c.displays, c.userArea);
        EXPECT_EQ (r.width, c.expected.width);
        EXPECT_EQ (r.height, c.expected.height);
        EXPECT_EQ (r.minWidth, c.expected.minWidth);
        EXPECT_EQ (r.minHeight, c.expected.minHeight);
        EXPECT_EQ (r.maxWidth, c.expected.maxWidth);
        EXPECT_EQ (r.maxHeight, c.expected.maxHeight);
    }
}

struct ClampCase
{
    const char* name;
    int w, h, minW, minH, margin;
    juce::Rectangle<int> area;
    juce::Point<int> topLeft;
    bool changed;
    int outW, outH;
};

TEST (EditorSizing, ClampToDisplayArea)
{
    const ClampCase cases[] = {
        { "fits: unchanged", 1000, 700, 600, 400, 8, { 0, 0, 1500 + 8, 900 + 8 }, { 0, 0 }, false, 1000, 700 },
        { "cut to the space right of the window", 800, 600, 300, 300, 8, { 0, 0, 1920, 1080 }, { 1600, 0 }, true, 312, 600 },
        { "320 is always allowed above the space", 800, 600, 400, 300, 8, { 0, 0, 1920, 1080 }, { 1600, 0 }, true, 320, 600 },
        { "minimum kept when there is room", 500, 300, 600, 400, 8, { 0, 0, 1920, 1080 }, { 0, 0 }, true, 600, 400 },
        { "usable area 150 high changes nothing", 800, 600, 600, 400, 8, { 0, 0, 1920, 150 }, { 0, 0 }, false, 800, 600 },
        { "usable area 199 wide changes nothing", 800, 600, 600, 400, 8, { 0, 0, 199, 1080 }, { 0, 0 }, false, 800, 600 },
        { "height cut by the bottom edge and margin", 800, 900, 600, 400, 8, { 0, 0, 1920, 1000 }, { 0, 200 }, true, 800, 792 },
        { "no margin: exactly to the edge", 2000, 1200, 600, 400, 0, { 0, 0, 1920, 1080 }, { 0, 0 }, true, 1920, 1080 },
        { "wide margin", 2000, 1200, 600, 400, 40, { 0, 0, 1920, 1080 }, { 100, 80 }, true, 1780, 960 },
        { "second display to the right", 1800, 700, 600, 400, 8, { 1920, 0, 1280, 1024 }, { 2000, 100 }, true, 1192, 700 },
        { "window left of and above the area", 1000, 800, 600, 400, 8, { 100, 100, 800, 600 }, { 0, 0 }, true, 892, 692 },
        { "240 high always allowed", 800, 600, 600, 500, 8, { 0, 0, 1920, 1080 }, { 0, 900 }, true, 800, 240 },
        { "space below both floors", 800, 600, 600, 400, 8, { 0, 0, 1920, 1080 }, { 1700, 1000 }, true, 320, 240 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int w = c.w, h = c.h;
        EXPECT_EQ (clampSizeToArea (w, h, c.minW, c.minH, c.margin, c.area, c.topLeft), c.changed);
        EXPECT_EQ (w, c.outW);
        EXPECT_EQ (h, c.outH);
    }
}

TEST (EditorSizing, ComponentWithoutWindowIsLeftAlone)
{
    juce::Component c;
    c.setSize (5000, 5000);
    int w = 5000, h = 5000;
    EXPECT_FALSE (clampSizeToDisplayArea (c, w, h, 600, 400, 8));
    EXPECT_EQ (w, 5000);
    EXPECT_EQ (h, 5000);
}

// The opening size follows the screen the editor is fitted to, also after the deferred resize.
class EditorOpeningSize : public test::EditorTest
{
};

TEST_F (EditorOpeningSize, KeptWithinTheScreen)
{
    struct Case
    {
        const char* name;
        platform::PinnedScreen screen;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { "a screen that holds the saved size", { 1920, 1080, 0.0, 0.0 }, { 1600, 900 } },
        { "a smaller screen: its width and its height less 40", { 1100, 700, 0.0, 0.0 }, { 1100, 660 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const platform::ScopedPinnedScreen pin (c.screen);
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        AppSettings::getInstance().uiScale = 100;
        processor->editorW = 1600;
        processor->editorH = 900;
        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.expected.x);
        EXPECT_EQ (e.getHeight(), c.expected.y);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_EQ (e.getWidth(), c.expected.x);
        EXPECT_EQ (e.getHeight(), c.expected.y);
        editor.reset();
    }
}

} // namespace
} // namespace tq
