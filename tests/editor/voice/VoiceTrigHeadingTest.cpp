// Voice presets saved and loaded through the panel's preset row rebuild the panel: the TRIG
// page's "Triggers are off." heading is drawn with the same letters and spacing as on the first
// panel, the rebuilt panel keeps the tab it showed and its preset box names the preset.

#include "editor/core/EditorFixture.h"
#include "editor/header/HeaderTestSupport.h"
#include "editor/voice/VoiceSettingsWindow.h"
#include "editor/voice/VoiceWindowSupport.h"
#include "platform/AppFolders.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "support/TestSupport.h"
#include "voice/panel/RoutesPage.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/presets/VoicePresetFlow.h"

#include <gtest/gtest.h>


namespace tq
{
namespace
{

// The heading's ink: its width and the runs of inked columns (letters, or letters joined by
// touching), read from the panel painted into an image.
struct HeadingInk
{
    int width = 0, runs = 0;
};

HeadingInk headingInk (VoiceSettingsComponent& panel)
{
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    auto area = panel.layoutState.triggersOffNoteArea.toNearestInt();
    // The heading's row: the top of the note area, 18 units down from its 10-unit inset.
    const float k = panel.getHeight() > 0 ? static_cast<float> (panel.layoutState.triggersOffNoteArea.getHeight()) / 84.0f : 1.0f;
    area = area.withTrimmedTop (juce::roundToInt (8.0f * k)).withHeight (juce::roundToInt (22.0f * k));
    const auto background = image.getPixelAt (area.getX() + 2, area.getY());
    std::vector<bool> inked (static_cast<size_t> (std::max (0, area.getWidth())), false);
    for (int x = 0; x < area.getWidth(); ++x)
        for (int y = area.getY(); y < area.getBottom() && ! inked[static_cast<size_t> (x)]; ++y)
        {
            const auto p = image.getPixelAt (area.getX() + x, y);
            inked[static_cast<size_t> (x)] = std::abs (p.getBrightness() - background.getBrightness()) > 0.25f;
        }
    HeadingInk ink;
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int> (inked.size()); ++x)
        if (inked[static_cast<size_t> (x)])
        {
            if (first < 0)
                first = x;
            if (x == 0 || ! inked[static_cast<size_t> (x - 1)])
                ++ink.runs;
            last = x;
        }
    ink.width = first < 0 ? 0 : last - first + 1;
    return ink;
}

class VoicePresetRebuild : public test::SteppedEditorTest
{
protected:
    test::TempFolder docs;
    platform::ScopedFolderOverride redirect { platform::UserFolder::documents, docs.child ("Documents") };
    test::ForgivingXErrors forgiving;
};

TEST_F (VoicePresetRebuild, APresetSaveLeavesTheOffHeadingAsWideAndAsSpacedAsBefore)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    AppSettings::getInstance().pluginContext = false;
    AppSettings::getInstance().uiScale = 125;
    auto& e = openSteppedEditor();
    auto* window = test::showVoiceWindow (e);
    ASSERT_NE (window, nullptr) << "the voice window shows";

    auto* first = e.getVoicePanel();
    ASSERT_NE (first, nullptr);
    first->tabButtons[VoiceSettingsComponent::tabTrig].triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return first->getCurrentTab() == VoiceSettingsComponent::tabTrig
                                                 && ! first->layoutState.triggersOffNoteArea.isEmpty(); }));
    ASSERT_FALSE (first->trig.triggersActiveToggle.getToggleState());
    const auto before = headingInk (*first);
    ASSERT_GT (before.width, 40) << "the heading is drawn";
    EXPECT_GE (before.runs, 6) << "its letters stand apart";

    // SAVE, with the dialog's answer: the panel is written and rebuilt on a later turn.
    ASSERT_NE (first->routesPage, nullptr);
    first->routesPage->presetRow.onVoicePresetFileChosen (getVoicePresetsFolder().getChildFile ("Mine.tvp"));
    ASSERT_TRUE (test::settleUntil ([&] { return e.getVoicePanel() != nullptr && e.getVoicePanel() != first; }));
    auto* rebuilt = e.getVoicePanel();
    EXPECT_TRUE (getVoicePresetsFolder().getChildFile ("Mine.tvp").existsAsFile());
    if (rebuilt->getCurrentTab() != VoiceSettingsComponent::tabTrig)
        rebuilt->tabButtons[VoiceSettingsComponent::tabTrig].triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return rebuilt->getCurrentTab() == VoiceSettingsComponent::tabTrig
                                                 && ! rebuilt->layoutState.triggersOffNoteArea.isEmpty(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto after = headingInk (*rebuilt);
    EXPECT_NEAR (after.width, before.width, 2) << "the heading keeps its width";
    EXPECT_EQ (after.runs, before.runs) << "its letters keep their gaps";

    e.voiceSettingsWindow.reset();
}

TEST_F (VoicePresetRebuild, TheRebuiltPanelKeepsItsTabAndNamesThePreset)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openSteppedEditor();
    ASSERT_NE (test::showVoiceWindow (e), nullptr);
    const juce::ScopeGuard closeWindow { [&] { e.voiceSettingsWindow.reset(); } };

    auto* first = e.getVoicePanel();
    ASSERT_NE (first, nullptr);
    first->tabButtons[VoiceSettingsComponent::tabOut].triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return first->getCurrentTab() == VoiceSettingsComponent::tabOut; }));
    ASSERT_NE (first->routesPage, nullptr);
    first->routesPage->presetRow.onVoicePresetFileChosen (getVoicePresetsFolder().getChildFile ("Mine.tvp"));
    ASSERT_TRUE (test::settleUntil ([&] { return e.getVoicePanel() != nullptr && e.getVoicePanel() != first; }));
    auto* saved = e.getVoicePanel();
    EXPECT_EQ (saved->getCurrentTab(), VoiceSettingsComponent::tabOut);
    EXPECT_EQ (saved->frame.panelPresetBox.getText(), "Mine");

    // Loading it from the box: the box reads its name and the OUT tab stays.
    saved->frame.panelPresetBox.setSelectedId (0, juce::dontSendNotification);
    ASSERT_EQ (saved->frame.panelPresetBox.getText(), "");
    saved->frame.panelPresetBox.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_TRUE (test::settleUntil ([&] { return e.getVoicePanel() != nullptr && e.getVoicePanel() != saved; }));
    auto* loaded = e.getVoicePanel();
    EXPECT_EQ (loaded->getCurrentTab(), VoiceSettingsComponent::tabOut);
    EXPECT_EQ (loaded->frame.panelPresetBox.getText(), "Mine");
}

} // namespace
} // namespace tq
