// A plug-in editor closed and opened again by its host, as a host does it (same processor, the
// host's window sized by the host): the roll shows the same bars at the same zoom and the
// scale row keeps the scale chosen.

#include "EditorFixture.h"

#include "app/AppSettings.h"
#include "app/UiScaleScreenLimit.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PaintToImage.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

struct ShownView
{
    float start, beats;
    int chosenScale, shownScale;
};

ShownView shownView (TonquillAudioProcessorEditor& e)
{
    const auto& s = AppSettings::getInstance();
    return { e.roll.getViewStartBeat(), e.roll.getVisibleBeats(), s.getChosenUiScalePercent(), s.getUiScalePercent() };
}

class EditorReopen : public test::SteppedEditorTest
{
};

TEST_F (EditorReopen, AReopenedPluginEditorKeepsItsViewAndScale)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    auto& s = AppSettings::getInstance();
    s.pluginContext = true;
    s.uiScalePlugin = 125;
    s.pillCalloutDismissed = true;
    s.showQuickStartOnOpen = false;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->outputModeChosen.store (true);

    // The host's window: the editor's size at first, then the user's resize.
    const auto settle = [] (TonquillAudioProcessorEditor& e, int w, int h)
    {
        e.setSize (w, h);
        for (int i = 0; i < 4; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            test::paintToImage (e);
            e.runTick();
        }
    };
    ShownView before {};
    int width = 0, height = 0;
    {
        auto& e = openSteppedEditor();
        e.setVisible (true);
        settle (e, e.getWidth(), e.getHeight());
        settle (e, 1400, 884);
        // Zoomed and scrolled by the user.
        e.roll.zoomXAround (200.0f, 1.5f);
        settle (e, 1400, 884);
        settle (e, 1100, 760);
        before = shownView (e);
        width = e.getWidth();
        height = e.getHeight();
        ASSERT_EQ (before.chosenScale, 125);
    }
    editor.reset();

    auto& e = openSteppedEditor();
    e.setVisible (true);
    settle (e, e.getWidth(), e.getHeight());
    settle (e, width, height);
    const auto after = shownView (e);
    EXPECT_NEAR (after.start, before.start, 0.01) << "the first beat shown";
    EXPECT_NEAR (after.beats, before.beats, 0.05 * before.beats) << "the beats shown, " << before.beats << " before";
    EXPECT_EQ (after.chosenScale, before.chosenScale) << "the scale chosen";
    EXPECT_EQ (after.shownScale, before.shownScale) << "the scale shown";
}

} // namespace
} // namespace tq

namespace tq
{
namespace
{

// A scale chosen above what the host's window holds: the editor opened in that window, and opened
// again after a close, shows the largest scale the window holds, the one it shows when that scale
// itself is chosen.
class EditorReopenAboveTheWindow : public test::SteppedEditorTest, public ::testing::WithParamInterface<int>
{
protected:
    // The host's window as a host makes it: the editor painted at its own size, then sized by the
    // host a few times before the next paint.
    int shownIn (int w, int h)
    {
        auto& e = openSteppedEditor();
        e.setVisible (true);
        const auto settle = [&e]
        {
            for (int i = 0; i < 4; ++i)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
                test::paintToImage (e);
                e.runTick();
            }
        };
        e.setSize (2540, 1380);
        settle();
        e.setSize (900, 600);
        e.setSize (w, h);
        settle();
        const int shown = AppSettings::getInstance().getUiScalePercent();
        editor.reset();
        return shown;
    }
};

TEST_P (EditorReopenAboveTheWindow, ShowsTheLargestScaleTheWindowHolds)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    auto& s = AppSettings::getInstance();
    s.pluginContext = true;
    s.pillCalloutDismissed = true;
    s.showQuickStartOnOpen = false;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->outputModeChosen.store (true);

    // A host's new process: no window has limited the scale yet.
    uiScaleWindowLimit() = 200;
    s.uiScalePlugin = GetParam();
    const int first = shownIn (1400, 850);
    const int again = shownIn (1400, 850);
    EXPECT_EQ (s.getChosenUiScalePercent(), GetParam());
    s.uiScalePlugin = 125;
    ASSERT_EQ (shownIn (1400, 850), 125) << "a 1400 x 850 window holds 125 %";
    EXPECT_EQ (first, 125) << "opened with " << GetParam() << " % chosen";
    EXPECT_EQ (again, 125) << "opened again";
}

INSTANTIATE_TEST_SUITE_P (Chosen, EditorReopenAboveTheWindow, ::testing::Values (150, 175, 200));

} // namespace
} // namespace tq
