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
        playlistOpen = s.playlistOpen;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.mixerPanelOpen = open;
        s.mixerPanelX = x;
        s.mixerPanelY = y;
        s.playlistOpen = playlistOpen;
        EditorTest::TearDown();
    }
    bool open = true, playlistOpen = false;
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

// A place saved over the playlist row (two patterns here) comes back with the title bar just
// below the row; a place clear of it is kept. The row growing later moves the panel too.
TEST_F (EditorMixerPanelTest, RestoredPlaceKeepsTheTitleBarClearOfThePlaylist)
{
    auto& s = AppSettings::getInstance();
    struct Case
    {
        int savedY;
        bool moved;
    };
    for (const auto& c : { Case { 0, true }, Case { 70, true }, Case { 400, false } })
    {
        SCOPED_TRACE (c.savedY);
        s.mixerPanelOpen = true;
        s.playlistOpen = true;
        s.mixerPanelX = 40;
        s.mixerPanelY = c.savedY;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->patternList.addPattern ("Chorus", 4.0);
        auto& e = openEditor();
        e.setSize (1100, 700);
        ASSERT_NE (e.mixerPanel, nullptr);
        ASSERT_FALSE (e.layout.playlist.isEmpty());
        const auto& panel = *e.mixerPanel;
        EXPECT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.getX(), 40);
        EXPECT_EQ (panel.getY(), c.moved ? e.layout.playlist.getBottom() : c.savedY);
        EXPECT_EQ (s.mixerPanelY, c.savedY) << "the saved place is the user's";
    }

    // saved just below the row of one pattern; two more patterns later make the row taller
    int oneRowBottom = 0;
    {
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& first = openEditor();
        first.setSize (1100, 700);
        oneRowBottom = first.layout.playlist.getBottom();
    }
    s.mixerPanelY = oneRowBottom;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.setSize (1100, 700);
    ASSERT_EQ (e.mixerPanel->getY(), oneRowBottom);
    processor->patternList.addPattern ("Chorus", 4.0);
    processor->patternList.addPattern ("Bridge", 4.0);
    e.resized();
    ASSERT_GT (e.layout.playlist.getBottom(), oneRowBottom);
    EXPECT_EQ (e.mixerPanel->getY(), e.layout.playlist.getBottom());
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
