// The editor's hooks of the roll's settings modals: the settings menu's User Preferences, the
// UI scale chosen there resizing the standalone editor (not a plug-in's), and the help overlay.

#include "editor/core/EditorFixture.h"
#include "editor/core/EditorMenuCapture.h"

#include "app/AppSettings.h"

namespace tq::test
{
namespace
{

class SettingsModalHooks : public EditorTest
{
protected:
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = savedScale;
        s.uiScalePlugin = savedPluginScale;
        s.prefsTab2 = savedTab;
        editor.reset();
        EditorTest::TearDown();
    }

    // Opens User Preferences from the settings menu and presses its UI-scale segment.
    void choosePercent (TonquillAudioProcessorEditor& e, int percent)
    {
        e.settingsButton.onClick();
        menus.answer (settingsPreferences);
        ASSERT_TRUE (e.roll.preferencesOpen);
        juce::Image image (juce::Image::ARGB, e.roll.getWidth(), e.roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        e.roll.paintSlots[PaintSlot::preferencesModal](g);
        for (const auto& row : e.roll.settingsModals.prefs.rows)
            if (row.control == PrefControl::uiScale && row.value == percent)
            {
                RollPointer p;
                p.position = p.pressPosition = row.rect.getCentre();
                p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
                p.clickCount = 1;
                e.roll.pressAt (p);
                return;
            }
        ADD_FAILURE() << "no " << percent << "% segment";
    }

    EditorMenuCapture menus;
    int savedScale = AppSettings::getInstance().uiScale, savedPluginScale = AppSettings::getInstance().uiScalePlugin;
    int savedTab = AppSettings::getInstance().prefsTab2;
};

TEST_F (SettingsModalHooks, UiScaleSegmentResizesTheStandaloneEditorOnly)
{
    // Each step gives the window the first editor's size (1400 x 850) at the new scale, whatever
    // the scale before, kept within 600 x 400 times the scale and the larger of 2000 x 1200 and
    // twice that.
    const int percents[] = { 150, 200, 75, 100 };
    const auto scaled = [] (juce::Rectangle<int> r, int, int to)
    {
        const double t = to / 100.0;
        const int minW = juce::roundToInt (600 * t), minH = juce::roundToInt (400 * t);
        const int w = juce::jlimit (minW, std::max (2000, 2 * minW), juce::roundToInt (1400 * t));
        const int h = juce::jlimit (minH, std::max (1200, 2 * minH), juce::roundToInt (850 * t));
        return r.withSize (w, h);
    };
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = 100;
        s.uiScalePlugin = 100;
        s.prefsTab2 = 0;
        makeProcessor (type);
        auto& e = openEditor();
        e.stopTicking();
        menus.attach (e);
        e.setSize (1000, 700);
        auto* parent = e.roll.getParentComponent();
        ASSERT_NE (parent, nullptr);
        const auto before = parent->getBounds();
        // the scale in force may be the one fitted to the display, not the stored 100
        int from = s.getUiScalePercent();
        auto expected = before;
        for (const int percent : percents)
        {
            choosePercent (e, percent);
            EXPECT_EQ (s.getChosenUiScalePercent(), percent);
            // (a host's window shows the largest scale up to it that its size holds)
            if (type == juce::AudioProcessor::wrapperType_Standalone)
                EXPECT_EQ (s.getUiScalePercent(), percent);
            else
                EXPECT_LE (s.getUiScalePercent(), percent);
            expected = scaled (expected, from, percent);
            from = percent;
            if (type == juce::AudioProcessor::wrapperType_Standalone)
                EXPECT_EQ (parent->getBounds().toString(), expected.toString()) << percent << "%";
            else
                EXPECT_EQ (parent->getBounds(), before) << percent << "%";
        }
    }
}

TEST_F (SettingsModalHooks, FileMenuHelpOpensTheQuickStartPanel)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.stopTicking();
    ASSERT_TRUE (static_cast<bool> (e.headerActions.openHelpOverlay));
    e.roll.helpStripOpen = false;
    e.headerActions.openHelpOverlay();
    EXPECT_TRUE (e.roll.helpStripOpen);
    ASSERT_TRUE (static_cast<bool> (e.roll.settingsHooks.setGamepadRunning));
    ASSERT_TRUE (static_cast<bool> (e.roll.settingsHooks.headerScopeChanged));
}

} // namespace
} // namespace tq::test
