// The standalone window of a later start: the size the first start gave (saved when the program
// quit) comes back the same on the same screen and scale (a first start of 1750 x 1055 on
// 1920 x 1080 at 125 % came back as 1750 x 1040), and a saved size the screen cannot hold is
// fitted inside it.

#include "editor/core/EditorFixture.h"

#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{
namespace
{

struct WindowCase
{
    int width, height, scalePercent;
};

class WindowAtLaterStart : public SteppedEditorTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SteppedEditorTest::SetUp();
        const auto c = GetParam();
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        auto& s = AppSettings::getInstance();
        saved = { s.uiScale, s.uiScaleChosen, s.showQuickStartOnOpen, s.mixerPanelOpen };
        s.pluginContext = false;
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = false;
        s.showQuickStartOnOpen = false;
        s.mixerPanelOpen = false;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        std::tie (s.uiScale, s.uiScaleChosen, s.showQuickStartOnOpen, s.mixerPanelOpen) = saved;
        SteppedEditorTest::TearDown();
    }

    // A start of the standalone: the editor (of a processor whose saved size is `size`, or of a
    // fresh one) in a window of its own at the corner, once it has taken its size on the screen.
    juce::Rectangle<int> start (std::optional<juce::Point<int>> size, juce::Point<int>& savedSize)
    {
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        if (size.has_value())
            processor->editorW = size->x, processor->editorH = size->y;
        processor->outputModeChosen.store (true);
        auto& e = openSteppedEditor();
        juce::DocumentWindow window ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
        window.setUsingNativeTitleBar (true);
        window.setResizable (true, false);
        window.setContentNonOwned (&e, true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        // the size is taken at once and once more 400 ms later
        for (int wait = 0; wait < 30; ++wait)
        {
            clock.advance (50.0);
            e.runTick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        const auto bounds = window.getScreenBounds();
        savedSize = { processor->editorW, processor->editorH };
        window.clearContentComponent();
        editor.reset();
        return bounds;
    }

    std::optional<platform::ScopedPinnedScreen> pin;
    ForgivingXErrors forgiving;
    std::tuple<int, bool, bool, bool> saved;
};

TEST_P (WindowAtLaterStart, TheSizeOfTheFirstStartComesBack)
{
    const auto c = GetParam();
    juce::Point<int> first, second, third;
    const auto firstWindow = start (std::nullopt, first);
    EXPECT_TRUE (juce::Rectangle<int> (c.width, c.height).contains (firstWindow)) << firstWindow.toString();
    const auto laterWindow = start (first, second);
    EXPECT_EQ (laterWindow.getWidth(), firstWindow.getWidth()) << laterWindow.toString() << " after " << firstWindow.toString();
    EXPECT_EQ (laterWindow.getHeight(), firstWindow.getHeight()) << laterWindow.toString() << " after " << firstWindow.toString();
    EXPECT_EQ (second, first) << "the size saved again";

    // A size saved on a larger screen fits this one.
    const auto tooLarge = start (juce::Point<int> { c.width + 600, c.height + 400 }, third);
    EXPECT_TRUE (juce::Rectangle<int> (c.width, c.height).contains (tooLarge)) << tooLarge.toString();
}

INSTANTIATE_TEST_SUITE_P (Screens, WindowAtLaterStart,
                          ::testing::Values (WindowCase { 1920, 1080, 125 }, WindowCase { 1366, 768, 150 },
                                             WindowCase { 2560, 1440, 100 }),
                          [] (const ::testing::TestParamInfo<WindowCase>& info) {
                              return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At"
                                     + std::to_string (info.param.scalePercent);
                          });

} // namespace
} // namespace tq::test
