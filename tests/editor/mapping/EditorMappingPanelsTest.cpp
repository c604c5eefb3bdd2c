// The editor's own mapping strip and side panel: made at construction and bound to the
// processor, the side panel shown on the synth page with a hosted synth and holding the four
// lent controls, which go to the mixer panel on the roll.

#include "editor/core/EditorFixture.h"
#include "editor/midi/MidiTestSupport.h"

#include "editor/hosted/HostedPluginEditor.h"
#include "editor/mapping/AutomationSidePanel.h"
#include "editor/mapping/ParamMappingStrip.h"
#include "editor/midi/MpeCheckState.h"

namespace tq
{
namespace
{

struct EditorMappingPanels : test::EditorTest
{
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

} // namespace
} // namespace tq
