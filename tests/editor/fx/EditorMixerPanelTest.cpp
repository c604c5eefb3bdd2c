// The editor's mixer panel: shown by the setting, toggled, closed, moved and saved, under the
// roll's tool dialogs opened over it, and its instrument name switching to the synth view.

#include "editor/core/EditorFixture.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/header/EditorHeaderActions.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/PaintToImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

using namespace tq;

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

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
    EXPECT_TRUE (e.roll.isParentOf (&panel)) << "beside the roll's dialogs while the roll shows";
    // (a place over the roll's tool row comes back just below it)
    EXPECT_EQ (e.mixerPanelPlaceInEditor(), juce::Point<int> (40, std::max (70, e.roll.getY() + e.roll.toolbarH)));
    EXPECT_EQ (panel.getWidth(), scaledMixerWidth (s.getUiScale()));

    e.toggleMixerPanel();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (s.mixerPanelOpen);

    // a title-bar drag stores the place; the close button hides the panel and clears the setting
    const juce::Point<float> grab (60.0f, 10.0f);
    const auto from = e.mixerPanelPlaceInEditor();
    panel.mouseDown (test::mouseAt (panel, grab, juce::ModifierKeys::leftButtonModifier));
    panel.mouseDrag (test::mouseAt (panel, grab.translated (25.0f, 15.0f), juce::ModifierKeys::leftButtonModifier));
    panel.mouseUp (test::mouseAt (panel, grab.translated (25.0f, 15.0f)));
    EXPECT_EQ (juce::Point<int> (s.mixerPanelX, s.mixerPanelY), from + juce::Point<int> (25, 15));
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
        EXPECT_EQ (e.mixerPanelPlaceInEditor().x, 40);
        // A place clear of the row is kept, as far as the panel stays whole in the editor; the
        // title bar goes no higher than the roll's tool row below the row either.
        const int toolRowFoot = e.roll.getY() + e.roll.toolbarH;
        EXPECT_EQ (e.mixerPanelPlaceInEditor().y,
                   c.moved ? std::max (e.layout.playlist.getBottom(), toolRowFoot) : std::min (c.savedY, e.getHeight() - panel.getHeight()));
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
    ASSERT_EQ (e.mixerPanelPlaceInEditor().y, std::max (oneRowBottom, e.roll.getY() + e.roll.toolbarH));
    processor->patternList.addPattern ("Chorus", 4.0);
    processor->patternList.addPattern ("Bridge", 4.0);
    e.resized();
    ASSERT_GT (e.layout.playlist.getBottom(), oneRowBottom);
    EXPECT_EQ (e.mixerPanelPlaceInEditor().y, std::max (e.layout.playlist.getBottom(), e.roll.getY() + e.roll.toolbarH));
}

// After a restart the mixer is open at a place where the Strum Generator opens: the dialog (Ctrl+G
// on three selected notes) is drawn over the mixer and takes the clicks there, while the part of
// the mixer beside it still takes its own. Opened again afterwards, the mixer goes over the dialog;
// on the synth view and back it stays where it was in the editor.
TEST_F (EditorMixerPanelTest, AToolDialogOpenedOverTheMixerIsDrawnAboveItAndTakesTheClicks)
{
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = false;
    s.showSynthQuickStart = false;  // the synth view's first card covers the editor
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (1400, 850);
    e.setVisible (true);  // where a click lands is asked of the shown editor
    auto& roll = e.roll;
    for (int i = 0; i < 3; ++i)
        processor->mainSequence.addNote (60 + 4 * i, i * 1.0, 1.0);
    roll.refreshNoteCache();
    for (const auto& n : roll.noteCache)
        roll.selectedNoteIds.insert (n.id);
    const juce::KeyPress strumKey ('G', juce::ModifierKeys::ctrlModifier, 'g');
    const auto openStrum = [&]
    {
        roll.keyPressed (strumKey);
        return roll.editDialogs.strumDialog.get();
    };
    const auto closeStrum = [&] { roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };

    // Where the dialog opens: the mixer's saved place lies over its middle.
    auto* first = openStrum();
    ASSERT_NE (first, nullptr);
    const auto dialogArea = e.getLocalArea (first, first->getLocalBounds());
    closeStrum();
    ASSERT_EQ (roll.editDialogs.strumDialog, nullptr);
    s.mixerPanelX = dialogArea.getX() - 200;
    s.mixerPanelY = dialogArea.getY() - 100;
    e.mixerNavButton.onClick();
    auto& mixer = *e.mixerPanel;
    ASSERT_TRUE (mixer.isVisible());
    const auto mixerArea = e.getLocalArea (&mixer, mixer.getLocalBounds());
    ASSERT_EQ (mixerArea.getPosition(), juce::Point<int> (s.mixerPanelX, s.mixerPanelY));

    auto* dialog = openStrum();
    ASSERT_NE (dialog, nullptr);
    const auto overlap = mixerArea.getIntersection (e.getLocalArea (dialog, dialog->getLocalBounds()));
    ASSERT_GT (overlap.getWidth(), 100);
    ASSERT_GT (overlap.getHeight(), 100);
    const auto takes = [&] (juce::Component& c, juce::Point<int> p)
    {
        auto* hit = e.getComponentAt (p);
        return hit != nullptr && (hit == &c || c.isParentOf (hit));
    };

    // The picture where both lie: the dialog's own, not the mixer's.
    const auto whole = test::paintToImage (e);
    const auto dialogOnly = test::paintToImage (*dialog);
    const auto mixerOnly = test::paintToImage (mixer);
    const auto dialogTopLeft = e.getLocalPoint (dialog, juce::Point<int>());
    int dialogs = 0, mixers = 0, points = 0;
    for (int y = overlap.getY() + 4; y < overlap.getBottom() - 4; y += 7)
        for (int x = overlap.getX() + 4; x < overlap.getRight() - 4; x += 7)
        {
            ++points;
            const auto seen = whole.getPixelAt (x, y);
            const int toDialog = colourDistance (seen, dialogOnly.getPixelAt (x - dialogTopLeft.x, y - dialogTopLeft.y));
            const int toMixer = colourDistance (seen, mixerOnly.getPixelAt (x - mixerArea.getX(), y - mixerArea.getY()));
            dialogs += toDialog < toMixer ? 1 : 0;
            mixers += toMixer < toDialog ? 1 : 0;
        }
    EXPECT_GT (dialogs, points / 2) << "of " << points << " points " << mixers << " show the mixer";
    EXPECT_LT (mixers, points / 20) << "of " << points << " points " << mixers << " show the mixer";
    EXPECT_TRUE (takes (*dialog, overlap.getCentre())) << "a click where both lie reaches the dialog";
    const auto mixerOnlyPoint = mixerArea.getPosition() + juce::Point<int> (40, 10);
    ASSERT_FALSE (e.getLocalArea (dialog, dialog->getLocalBounds()).contains (mixerOnlyPoint));
    EXPECT_TRUE (takes (mixer, mixerOnlyPoint)) << "the mixer beside the dialog takes its clicks";

    // The mixer closed and opened again: the panel opened last is on top.
    e.mixerNavButton.onClick();
    e.mixerNavButton.onClick();
    ASSERT_TRUE (mixer.isVisible());
    EXPECT_TRUE (takes (mixer, overlap.getCentre()));

    // The synth view and back: the mixer stays at its place in the editor, below the dialog.
    roll.editDialogs.strumDialog->toFront (false);
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_EQ (mixer.getParentComponent(), &e);
    EXPECT_EQ (e.mixerPanelPlaceInEditor(), mixerArea.getPosition());
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_TRUE (roll.isParentOf (&mixer));
    EXPECT_EQ (e.mixerPanelPlaceInEditor(), mixerArea.getPosition());
    EXPECT_TRUE (takes (*roll.editDialogs.strumDialog, overlap.getCentre()));

    // A title-bar drag in the roll stores the place in the editor.
    const juce::Point<float> grab (60.0f, 10.0f);
    mixer.mouseDown (test::mouseAt (mixer, grab, juce::ModifierKeys::leftButtonModifier));
    mixer.mouseDrag (test::mouseAt (mixer, grab.translated (-25.0f, 15.0f), juce::ModifierKeys::leftButtonModifier));
    mixer.mouseUp (test::mouseAt (mixer, grab.translated (-25.0f, 15.0f)));
    EXPECT_EQ (juce::Point<int> (s.mixerPanelX, s.mixerPanelY), mixerArea.getPosition() + juce::Point<int> (-25, 15));
    EXPECT_EQ (e.mixerPanelPlaceInEditor(), mixerArea.getPosition() + juce::Point<int> (-25, 15));
    closeStrum();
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
