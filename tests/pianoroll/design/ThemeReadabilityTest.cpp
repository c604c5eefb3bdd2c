// Under every built-in theme, the selected pills' labels, the tool strip's icons and the icons of
// the right-hand strip of commands stand out from their fill: a contrast of at least 3:1,
// measured on the painted pixels.

#include "DesignModalFixture.h"

#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/design/RollDesignModalState.h"
#include "support/InkContrast.h"

namespace tq::test
{
namespace
{

class ThemeReadabilityTest : public DesignModalTest
{
protected:
    // The whole roll as its window paints it.
    juce::Image paintRoll()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
        return image;
    }
};

TEST_F (ThemeReadabilityTest, SelectedPillsAndToolIconsReadOnEveryTheme)
{
    auto& theme = getTheme();
    auto& settings = AppSettings::getInstance();
    setScale (125);
    roll->setSize (1400, 900);
    roll->updateHeaderLayout();
    for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
    {
        theme.setSkinIndex (skin);
        SCOPED_TRACE (theme.getCurrentSkin().name);
        const float s = settings.getUiScale();

        // The Design modal's selected UI Scale pill.
        roll->designModalOpen = true;
        roll->design.tab = kDesignTabThemes;
        const auto design = paintDesign();
        const auto& pill = hits().scales[2];
        ASSERT_FALSE (pill.isEmpty());
        EXPECT_GE (inkContrast (design, pill, 3.0f * s, 6.0f * s), 3.0f) << "Design modal: \"125%\"";
        roll->designModalOpen = false;

        // The Preferences modal's selected UI Scale segment.
        roll->preferencesOpen = true;
        settings.prefsTab2 = 0;
        paintSlot (PaintSlot::preferencesModal);
        const auto prefs = paintSlot (PaintSlot::preferencesModal);
        juce::Rectangle<float> segment;
        for (const auto& row : roll->settingsModals.prefs.rows)
            if (row.control == PrefControl::uiScale && row.value == 125)
                segment = row.rect;
        ASSERT_FALSE (segment.isEmpty());
        EXPECT_GE (inkContrast (prefs, segment, 3.0f * s, 6.0f * s), 3.0f) << "Preferences: \"125%\"";
        roll->preferencesOpen = false;

        // The tool strip: the active button and an idle one.
        for (const int tool : { kToolPencil, kToolPoint })
        {
            roll->setTool (tool);
            juce::Image strip (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (strip);
                roll->drawToolIcons (g);
            }
            for (const int button : { kToolPencil, kToolPoint, kToolCut })
            {
                const auto r = roll->getPlaybackBarLayout().getButton (button);
                const float iconInset = (r.getWidth() - 16.0f * s) / 2.0f;
                EXPECT_GE (inkContrast (strip, r, 4.0f, iconInset), 3.0f)
                    << "tool button " << button << (button == tool ? " (active)" : " (idle)");
            }
        }
    }
}

// The other panels' selected pills: the Quick Start strip's UI Scale pill and tab, the Tuning
// Snap modal's root choice and grid chip, and the Note Design modal's tab and Apply button.
TEST_F (ThemeReadabilityTest, SelectedPillsOfTheOtherPanelsReadOnEveryTheme)
{
    auto& theme = getTheme();
    setScale (125);
    roll->setSize (1400, 900);
    roll->updateHeaderLayout();
    roll->designModalOpen = false;
    const int note = addNote (60, 1.0, 1.0);
    const int savedTab = RollHelpStripState::currentTab();
    for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
    {
        theme.setSkinIndex (skin);
        SCOPED_TRACE (theme.getCurrentSkin().name);
        const float s = AppSettings::getInstance().getUiScale();

        // Quick Start: the "125%" pill and the current tab.
        roll->canvas.helpButtonRect = { 1300.0f, 600.0f, 28.0f, 28.0f };
        roll->helpStripOpen = true;
        RollHelpStripState::currentTab() = 2;
        paintSlot (PaintSlot::helpStrip);
        const auto help = paintSlot (PaintSlot::helpStrip);
        const auto& strip = roll->bandPress.helpStrip;
        ASSERT_GT (strip.tabRects.size(), 2u);
        EXPECT_GE (inkContrast (help, strip.scaleRects[2], 3.0f * s, 6.0f * s), 3.0f) << "Quick Start: \"125%\"";
        EXPECT_GE (inkContrast (help, strip.tabRects[2], 3.0f * s, 6.0f * s), 3.0f) << "Quick Start: the current tab";
        roll->helpStripOpen = false;

        // Tuning Snap: "SCALE KEY" chosen and the "12 TET" chip.
        roll->tuneRootSrc = 1;
        roll->edoDivisions = 12;
        roll->tuningSnapOpen = true;
        roll->oldTuningNoteCount = roll->countNotesOnOldTuning();
        paintSlot (PaintSlot::tuningSnapModal);
        const auto tuning = paintSlot (PaintSlot::tuningSnapModal);
        const auto& L = roll->tuningSnapUi.layout;
        EXPECT_GE (inkContrast (tuning, L.scaleKey, 3.0f * s, 6.0f * s), 3.0f) << "Tuning Snap: \"SCALE KEY\"";
        ASSERT_FALSE (L.edoChips.empty());
        EXPECT_GE (inkContrast (tuning, L.edoChips.front().first, 3.0f * s, 6.0f * s), 3.0f) << "Tuning Snap: \"12 TET\"";
        roll->tuningSnapOpen = false;

        // Note Design: the current tab and Apply.
        roll->commandHooks.openNoteColourPicker (roll->getNoteColourPickerStart (note));
        auto& picker = *roll->colourPickerFeature;
        picker.tab = kPickerTabColour;
        paintSlot (PaintSlot::colorPicker);
        const auto design = paintSlot (PaintSlot::colorPicker);
        EXPECT_GE (inkContrast (design, picker.hits.tabs[static_cast<size_t> (kPickerTabColour)], 3.0f * s, 6.0f * s), 3.0f)
            << "Note Design: the current tab";
        EXPECT_GE (inkContrast (design, picker.hits.apply, 3.0f * s, 6.0f * s), 3.0f) << "Note Design: \"Apply\"";
        picker.closeColourPicker();
    }
    RollHelpStripState::currentTab() = savedTab;
}

// The right-hand strip of commands over the roll as the window paints it: with notes selected,
// each command's icon stands out from its button, idle and hovered.
TEST_F (ThemeReadabilityTest, RightHandStripIconsReadOnEveryTheme)
{
    auto& theme = getTheme();
    setScale (125);
    roll->setSize (1400, 900);
    roll->updateHeaderLayout();
    roll->designModalOpen = false;
    roll->selectedNoteIds = { addNote (60, 1.0, 1.0) };
    auto& q = roll->quickBar;
    ASSERT_FALSE (roll->quickBarCollapsed);
    for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
    {
        theme.setSkinIndex (skin);
        SCOPED_TRACE (theme.getCurrentSkin().name);
        for (const int hovered : { -1, 0 })
        {
            q.hoverIndex = hovered;
            q.hoverAlpha = hovered >= 0 ? 1.0f : 0.5f;
            paintRoll();
            const auto image = paintRoll();
            for (const int command : { 0, 3 })
            {
                const auto r = q.actionRects[static_cast<size_t> (command)];
                ASSERT_FALSE (r.isEmpty());
                const float b = q.barScale;
                // over the icon's whole height: not every icon has a solid stroke across its middle
                EXPECT_GE (inkContrast (image, r, 4.0f * b, (r.getWidth() - 16.5f * b) / 2.0f, juce::roundToInt (8.0f * b)), 3.0f)
                    << "command " << command << (command == hovered ? " (hovered)" : " (idle)");
            }
        }
        // The flip button, closed and open.
        q.hoverIndex = -1;
        q.hoverAlpha = 0.5f;
        for (const bool open : { false, true })
        {
            q.flipOpen = open;
            paintRoll();
            const auto image = paintRoll();
            const auto r = q.flipRect;
            ASSERT_FALSE (r.isEmpty());
            const float b = q.barScale;
            EXPECT_GE (inkContrast (image, r, 4.0f * b, (r.getWidth() - 16.5f * b) / 2.0f, juce::roundToInt (8.0f * b)), 3.0f)
                << (open ? "the flip button, open" : "the flip button");
        }
        q.flipOpen = false;
    }
    q.hoverIndex = -1;
}

} // namespace
} // namespace tq::test
