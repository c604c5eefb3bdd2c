// The editor's own mapping strip and side panel: made at construction and bound to the
// processor, the side panel shown on the synth page with a hosted synth and holding the four
// lent controls, which go to the mixer panel on the roll; a visit to the synth page through
// clicks leaves the roll's key column as it was.

#include "editor/core/EditorFixture.h"
#include "editor/midi/MidiTestSupport.h"

#include "editor/hosted/HostedPluginEditor.h"
#include "editor/mapping/AutomationSidePanel.h"
#include "editor/mapping/ParamMappingStrip.h"
#include "editor/midi/MpeCheckState.h"
#include "editor/synths/SynthBrowser.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"

namespace tq
{
namespace
{

struct EditorMappingPanels : test::EditorTest
{
    // Outlives the editor, which the fixture deletes after the test.
    test::ForgivingXErrors forgiving;
};

TEST_F (EditorMappingPanels, BuiltBoundAndLentToTheSidePanel)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    e.stopTicking();
    auto* strip = dynamic_cast<ParamMappingStrip*> (e.mappingStrip);
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->processor, processor.get());
    EXPECT_EQ (strip->getParentComponent(), &e);
    EXPECT_FALSE (strip->isVisible());
    auto* side = dynamic_cast<AutomationSidePanel*> (e.synthViews.sidePanel);
    ASSERT_NE (side, nullptr);
    EXPECT_TRUE (e.mpeCheck->measure != nullptr && e.mpeCheck->makeDialog != nullptr);

    auto& settings = AppSettings::getInstance();
    const bool wasOpen = settings.automationPanelOpen;
    settings.automationPanelOpen = true;
    ASSERT_FALSE (test::adoptTestSynth (*processor).isEmpty());
    e.updateMpeCompatibilityAdvice();
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    e.updateSidePanelVisibility();
    EXPECT_TRUE (side->isVisible());
    EXPECT_EQ (side->getBounds(), e.layout.sidePanel);
    EXPECT_FALSE (side->getBounds().isEmpty());
    EXPECT_EQ (side->combo, &strip->slotBox);
    EXPECT_EQ (side->learn, &strip->learnButton);
    EXPECT_EQ (strip->learnButton.getParentComponent(), side);
    EXPECT_FALSE (strip->learnButton.getBounds().isEmpty());
    EXPECT_EQ (side->learnGlow(), -1.0f);

    // Back on the roll the panel hides and the controls go to the mixer panel.
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    e.updateSidePanelVisibility();
    EXPECT_FALSE (side->isVisible());
    EXPECT_EQ (side->combo, nullptr);
    EXPECT_NE (strip->learnButton.getParentComponent(), side);
    settings.automationPanelOpen = wasOpen;
}

// A press and release at a point of the editor on the desktop, through its window's peer, as
// the window system delivers them.
void clickThroughPeer (juce::Component& window, juce::Point<int> at)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto send = [peer, at] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    send ({});
    send (juce::ModifierKeys::leftButtonModifier);
    send ({});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (EditorMappingPanels, AVisitToTheSynthPageLeavesTheRollsKeysUncovered)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& settings = AppSettings::getInstance();
    const bool wasOpen = settings.automationPanelOpen;
    settings.automationPanelOpen = false;
    settings.showSynthQuickStart = true;
    settings.uiScale = 100;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);  // no output mode question over the editor
    settings.pluginContext = false;
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (1400, 850);
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (test::settleUntil ([&] { return e.getPeer() != nullptr && e.isShowing(); }));
    auto* side = e.synthViews.sidePanel;
    ASSERT_NE (side, nullptr);

    const auto& roll = e.roll;
    const juce::Rectangle<int> keys (roll.getX(), roll.getY() + roll.headerHeight, roll.keyboardWidth,
                                     roll.getHeight() - roll.headerHeight - roll.expressionStripHeight);
    ASSERT_GT (keys.getWidth(), 30);
    ASSERT_GT (keys.getHeight(), 200);
    const auto before = e.createComponentSnapshot (keys, false);

    // The green "Synth" button, "Got it" on the quick-start card, the browser's "Tonquill Synth".
    clickThroughPeer (e, e.synthTabButton.getBounds().getCentre());
    ASSERT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
    ASSERT_TRUE (e.notice.visible);
    clickThroughPeer (e, e.getQuickStartCardGeometry().button.getCentre().toInt());
    ASSERT_FALSE (e.notice.visible);
    auto* card = dynamic_cast<SynthBrowserCardOf<SynthBrowser>*> (e.hostedPluginEditor->getBrowser());
    ASSERT_NE (card, nullptr);
    card->get().pickSynth (juce::File());
    ASSERT_TRUE (side->getComponent().isVisible()) << "the synth page shows the automation panel";

    // "Piano Roll" brings the roll back as it was.
    clickThroughPeer (e, e.synthTabButton.getBounds().getCentre());
    ASSERT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_FALSE (side->getComponent().isVisible());
    for (const auto at : { keys.getCentre(), keys.getTopLeft() + juce::Point<int> (4, 4),
                           keys.getBottomLeft() + juce::Point<int> (keys.getWidth() - 4, -4) })
    {
        auto* hit = e.getComponentAt (at);
        EXPECT_TRUE (hit == &roll || roll.isParentOf (hit)) << at.toString() << " reaches "
                                                             << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
    }
    const auto after = e.createComponentSnapshot (keys, false);
    int same = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            same += before.getPixelAt (x, y) == after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GE (same, before.getWidth() * before.getHeight() * 98 / 100) << "the key column is painted as before the visit";
    settings.automationPanelOpen = wasOpen;
}

} // namespace
} // namespace tq
