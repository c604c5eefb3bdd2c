// A plug-in editor closed and opened again by its host, as a host does it (same processor, the
// host's window sized by the host): the roll shows the same bars at the same zoom and the
// scale row keeps the scale chosen.

#include "EditorFixture.h"

#include "app/AppSettings.h"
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
