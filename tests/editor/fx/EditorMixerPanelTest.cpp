// The editor's mixer panel: shown by the setting, toggled, closed, moved and saved, and its
// instrument name switching to the synth view.

#include "editor/core/EditorFixture.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/header/EditorHeaderActions.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

class EditorMixerPanelTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        open = s.mixerPanelOpen;
        x = s.mixerPanelX;
        y = s.mixerPanelY;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.mixerPanelOpen = open;
        s.mixerPanelX = x;
        s.mixerPanelY = y;
        EditorTest::TearDown();
    }
    bool open = true;
    int x = -1, y = -1;
};

TEST_F (EditorMixerPanelTest, FollowsTheSettingAndSavesItsPlace)
{
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = false;
    s.mixerPanelX = 40;
    s.mixerPanelY = 70;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    ASSERT_NE (e.mixerPanel, nullptr);
    auto& panel = *e.mixerPanel;
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &e);
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (40, 70));
    EXPECT_EQ (panel.getWidth(), scaledMixerWidth (s.getUiScale()));

    e.toggleMixerPanel();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (s.mixerPanelOpen);

    // a title-bar drag stores the place; the close button hides the panel and clears the setting
    const juce::Point<float> grab (60.0f, 10.0f);
    panel.mouseDown (test::mouseAt (panel, grab, juce::ModifierKeys::leftButtonModifier));
    panel.mouseDrag (test::mouseAt (panel, grab.translated (25.0f, 15.0f), juce::ModifierKeys::leftButtonModifier));
    panel.mouseUp (test::mouseAt (panel, grab.translated (25.0f, 15.0f)));
    EXPECT_EQ (juce::Point<int> (s.mixerPanelX, s.mixerPanelY), juce::Point<int> (65, 85));
    panel.mouseDown (test::mouseAt (panel, panel.getState().layout.closeButton.getCentre(), juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (s.mixerPanelOpen);
}

// The roll draws its in-canvas modals under the editor's panels: the mixer steps aside while
// one is open (Export from the FILE menu here) and comes back when it closes.
TEST_F (EditorMixerPanelTest, StandsAsideWhileAnInCanvasModalIsOpen)
{
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = true;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.stopTicking();
    ASSERT_NE (e.mixerPanel, nullptr);
    auto& panel = *e.mixerPanel;
    ASSERT_TRUE (panel.isVisible());

    e.handleFileMenuResult (fileExport);
    ASSERT_TRUE (e.roll.exportModalOpen);
    e.runTick();
    EXPECT_FALSE (panel.isVisible()) << "over the modal";
    EXPECT_TRUE (s.mixerPanelOpen) << "the setting is kept";
    e.runTick();
    EXPECT_FALSE (panel.isVisible());

    e.roll.exportModalOpen = false;
    e.runTick();
    EXPECT_TRUE (panel.isVisible());

    // closed by the user while covered, it stays closed
    e.roll.preferencesOpen = true;
    e.runTick();
    EXPECT_FALSE (panel.isVisible());
    e.toggleMixerPanel();
    EXPECT_FALSE (s.mixerPanelOpen);
    e.roll.preferencesOpen = false;
    e.runTick();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (EditorMixerPanelTest, InstrumentNameOpensTheSynthView)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    auto& panel = *e.mixerPanel;
    panel.mouseDown (test::mouseAt (panel, panel.getState().layout.instrumentName.getCentre(), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
}

} // namespace
