// The display rules: the union of the displays and the editor's largest size over one, two and
// no displays, the fullscreen bounds, leaving fullscreen, and the standalone window entering and
// leaving fullscreen under the X server.

#include "editor/core/EditorFixture.h"

#include "editor/services/DisplayLimits.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tq::test
{
namespace
{

using R = juce::Rectangle<int>;

// Checks the display arithmetic on plain rectangles first, then the same rules in a live window.
// The pure tests feed made-up displays to the size, fullscreen and placement functions, so they
// need no screen. The window tests put the fixture's editor in a document window, toggle
// fullscreen and let the message loop run before each look at the result, because the X server
// answers later. They reuse the pure functions to work out the bounds they expect.
TEST (DisplayLimits, UnionAndLargestEditorSize)
{
    struct Case
    {
        const char* name;
        std::vector<R> displays;
        R area;
        int maxWidth, maxHeight;
    };
    // The sizes fit the union plus 64 pixels, with a floor of 2000 by 1200. Two displays side by
    // side give 3840 + 64 = 3904 wide, while 1080 + 64 = 1144 stays under the floor and gives
    // 1200. The stacked pair runs from y -1440 to 1080, so it is 2520 high and allows 2584.
    // Displays with no width or no height add nothing to the union.
    const Case cases[] = {
        { "none", {}, {}, 2000, 1200 },
        { "only empty ones", { R (0, 0, 0, 1080), R (0, 0, 1920, 0) }, {}, 2000, 1200 },
        { "one small", { R (0, 0, 1280, 800) }, R (0, 0, 1280, 800), 2000, 1200 },
        { "two side by side", { R (0, 0, 1920, 1080), R (1920, 0, 1920, 1080) }, R (0, 0, 3840, 1080), 3904, 1200 },
        { "stacked with an empty one", { R (0, -1440, 2560, 1440), R (0, 0, 0, 0), R (0, 0, 1920, 1080) },
          R (0, -1440, 2560, 2520), 2624, 2584 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The limits are worked out from the computed union, not from the expected one, so the two
        // steps are tested as they are used together.
        const auto area = allDisplaysArea (c.displays);
        EXPECT_EQ (area, c.area);
        EXPECT_EQ (maxEditorWidthFor (area), c.maxWidth);
        EXPECT_EQ (maxEditorHeightFor (area), c.maxHeight);
    }
}

TEST (DisplayLimits, FullscreenCoversTheDisplayWithAPixelToSpare)
{
    // One pixel is added on each side: x goes from 1920 to 1919 and the width from 1920 to 1922.
    // An empty display still gives a 2 by 2 rectangle.
    EXPECT_EQ (fullscreenBoundsFor (R (1920, 0, 1920, 1080)), R (1919, -1, 1922, 1082));
    EXPECT_EQ (fullscreenBoundsFor (R (0, 0, 0, 0)), R (-1, -1, 2, 2));
    // A window may fall short of the display by 40 pixels in either direction and still count as
    // covering it: 1880 of 1920 passes and 1879 does not, 1040 of 1080 passes and 1039 does not.
    EXPECT_FALSE (fullscreenNoLongerCovers (R (-1, -1, 1922, 1082), R (0, 0, 1920, 1080)));
    EXPECT_FALSE (fullscreenNoLongerCovers (R (0, 0, 1880, 1040), R (0, 0, 1920, 1080)));
    EXPECT_TRUE (fullscreenNoLongerCovers (R (0, 0, 1879, 1080), R (0, 0, 1920, 1080)));
    EXPECT_TRUE (fullscreenNoLongerCovers (R (0, 0, 1920, 1039), R (0, 0, 1920, 1080)));
}

TEST (DisplayLimits, WindowBoundsAfterLeavingFullscreen)
{
    const R userArea (0, 0, 1920, 1040);
    struct Case
    {
        const char* name;
        R saved, area, want;
    };
    // Without usable saved bounds the window is 1280 by 860 and centred: (1920 - 1280) / 2 = 320
    // and (1040 - 860) / 2 = 90. On the 1024 by 768 display it shrinks to leave 60 pixels on each
    // side, so 904 by 648. Saved bounds 1915 wide nearly fill the area and are dropped, while 1900
    // wide is kept. Bounds over an edge keep their size and move: 1500 + 800 passes 1920, so x
    // becomes 1120.
    const Case cases[] = {
        { "no saved bounds: centred", R(), userArea, R (320, 90, 1280, 860) },
        { "saved bounds that fit", R (10, 20, 1900, 1000), userArea, R (10, 20, 1900, 1000) },
        { "saved 1915 wide: centred", R (0, 0, 1915, 1000), userArea, R (320, 90, 1280, 860) },
        { "saved bounds off the right edge are pulled in", R (1500, 900, 800, 600), userArea, R (1120, 440, 800, 600) },
        { "saved bounds left of the area", R (-300, -50, 800, 600), userArea, R (0, 0, 800, 600) },
        { "a small second display", R(), R (1920, 0, 1024, 768), R (1920 + 60, 60, 904, 648) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (windowBoundsAfterFullscreen (c.saved, c.area), c.want);
    }
}

TEST (DisplayLimits, TheDisplayOverlappingMostIsChosen)
{
    const std::vector<DisplayAreas> displays { { R (0, 0, 1920, 1080), R (0, 0, 1920, 1040) },
                                               { R (1920, 0, 1920, 1080), R (1920, 0, 1920, 1040) } };
    // From x 1800 a width of 400 puts 120 pixels on the first display and 280 on the second; from
    // 1700 it is 220 and 180, so the choice flips. With no overlap, or no displays, the result is
    // empty.
    EXPECT_EQ (displayOverlappingMost (displays, R (1800, 100, 400, 300))->total.getX(), 1920);
    EXPECT_EQ (displayOverlappingMost (displays, R (1700, 100, 400, 300))->total.getX(), 0);
    EXPECT_FALSE (displayOverlappingMost (displays, R (-900, 0, 400, 300)).has_value());
    EXPECT_FALSE (displayOverlappingMost ({}, R (0, 0, 400, 300)).has_value());
}

// The editor in a document window like the standalone program's.
class FullscreenWindowTest : public EditorTest
{
protected:
    // The window does not own the editor, so it lets go of it and is destroyed before the base
    // class tears the fixture down. It is null when a test was skipped before opening one.
    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        EditorTest::TearDown();
    }

    void openInWindow (juce::AudioProcessor::WrapperType type)
    {
        makeProcessor (type);
        openEditor();
        window = std::make_unique<juce::DocumentWindow> ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setResizable (true, false);
        // The second argument fits the window to the editor's size, so the fixed bounds have to be
        // set after this call.
        window->setContentNonOwned (editor.get(), true);
        window->setBounds (100, 80, 900, 600);
        window->setVisible (true);
        settle();
    }

    // Runs the message loop for 400 ms, the time given to the X server to carry out a change of
    // the window. Bounds or focus read without it may still be the old ones.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); }

    // Declared before the window, so it is destroyed after it and also covers TearDown.
    ForgivingXErrors forgiving;
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F (FullscreenWindowTest, StandaloneWindowEntersAndLeavesFullscreen)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    openInWindow (juce::AudioProcessor::wrapperType_Standalone);
    // Both values are taken before the switch: the old bounds are what leaving fullscreen has to
    // bring back, and the display is the one the window has to cover.
    const auto before = window->getBounds();
    const auto display = displayOverlappingMost (currentDisplays(), window->getScreenBounds());
    ASSERT_TRUE (display.has_value());

    // F11 through the window's peer, as a key press reaches the focused editor. Other tests'
    // windows on a shared display can hold the focus: then the key goes to the editor's key
    // listener directly.
    ASSERT_NE (window->getPeer(), nullptr);
    const auto press = [this] (int keyCode)
    {
        const juce::KeyPress key (keyCode);
        editor->grabKeyboardFocus();
        settle();
        if (editor->hasKeyboardFocus (true))
            return window->getPeer()->handleKeyPress (key);
        return editor->services.fullscreenKeys->keyPressed (key, editor.get());
    };
    EXPECT_TRUE (press (juce::KeyPress::F11Key));
    settle();
    EXPECT_TRUE (editor->fullscreen);
    EXPECT_TRUE (editor->fullscreenButton.isFullscreen());
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (fullscreenNoLongerCovers (window->getBounds(), display->total));
    EXPECT_TRUE (window->getBounds().contains (display->total) || window->isFullScreen());

    // Escape leaves fullscreen (and only then is it used).
    ASSERT_NE (window->getPeer(), nullptr);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    settle();
    EXPECT_FALSE (editor->fullscreen);
    // Once fullscreen is left, the listener refuses Escape, so the key stays free for other uses
    // in the editor.
    EXPECT_FALSE (editor->services.fullscreenKeys->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), editor.get()));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getBounds(), windowBoundsAfterFullscreen (before, display->user));
}

TEST_F (FullscreenWindowTest, AFullscreenWindowMadeSmallerGoesBackToFullscreen)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    openInWindow (juce::AudioProcessor::wrapperType_Standalone);
    const auto before = window->getBounds();
    editor->toggleFullscreen();
    settle();
    ASSERT_TRUE (editor->fullscreen);

    // The editor's fullscreen flag stays set through this change. The toggle that follows finds
    // that 700 by 500 no longer covers the display and enters again instead of leaving.
    window->setBounds (50, 50, 700, 500);  // moved and resized by the user
    editor->toggleFullscreen();
    settle();
    EXPECT_TRUE (editor->fullscreen);
    const auto display = displayOverlappingMost (currentDisplays(), window->getScreenBounds());
    ASSERT_TRUE (display.has_value());
    EXPECT_FALSE (fullscreenNoLongerCovers (window->getBounds(), display->total));
    EXPECT_EQ (editor->services.fullscreen.savedWindowBounds, before);  // those of the first entry
}

// What the framework writes to the standard error while the function runs (its assertions'
// messages in a debug build).
juce::String standardErrorOf (const std::function<void()>& run)
{
    const auto file = juce::File::createTempFile (".err");
    // Text buffered so far belongs to the real standard error and has to go out before descriptor
    // 2 is redirected.
    std::fflush (stderr);
    const int saved = dup (2);
    const int fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0)
        return "could not take the standard error";
    dup2 (fd, 2);
    run();
    // Flushed while descriptor 2 still points at the file; text left in the buffer would otherwise
    // miss the capture.
    std::fflush (stderr);
    dup2 (saved, 2);
    close (fd);
    close (saved);
    const auto text = file.loadFileAsString();
    file.deleteFile();
    return text;
}

// The standalone's window keeps its own constrainer without minimums (the framework's decorator
// of the editor's): the limits raised for fullscreen keep a minimum of one pixel, which the
// framework wants.
TEST_F (FullscreenWindowTest, AWindowConstrainerWithoutMinimumsRaisesNoAssertion)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    openInWindow (juce::AudioProcessor::wrapperType_Standalone);
    juce::ComponentBoundsConstrainer noMinimums;
    ASSERT_EQ (noMinimums.getMinimumWidth(), 0);
    window->setConstrainer (&noMinimums);
    const auto errors = standardErrorOf ([this]
    {
        // Entering fullscreen raises the size limits on the constrainer set above, which is the
        // step that could raise the assertion.
        editor->toggleFullscreen();
        settle();
    });
    EXPECT_TRUE (editor->fullscreen);
    EXPECT_FALSE (errors.contains ("Assertion")) << errors;
    editor->toggleFullscreen();
    settle();
    // The constrainer is a local of this test and the window lives until TearDown, so the window
    // must drop its pointer here.
    window->setConstrainer (nullptr);
}

TEST_F (FullscreenWindowTest, APlugInBuildNeverGoesFullscreen)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    openInWindow (juce::AudioProcessor::wrapperType_VST3);
    const auto before = window->getBounds();
    editor->toggleFullscreen();
    settle();
    EXPECT_FALSE (editor->fullscreen);
    // With the VST3 wrapper type the toggle changes neither the flag, the bounds nor the title
    // bar.
    EXPECT_EQ (window->getBounds(), before);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
}

} // namespace
} // namespace tq::test
