// Under every built-in theme, the selected pills' labels and the tool strip's icons stand out
// from their fill: a contrast of at least 3:1, measured on the painted pixels.

#include "DesignModalFixture.h"

#include "pianoroll/design/RollDesignModalState.h"

#include <cmath>

namespace tq::test
{
namespace
{

float luminance (juce::Colour c)
{
    const auto lin = [] (float v) { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin (c.getFloatRed()) + 0.7152f * lin (c.getFloatGreen()) + 0.0722f * lin (c.getFloatBlue());
}

float ratio (juce::Colour a, juce::Colour b)
{
    const float la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

// The best contrast any pixel of the box's middle rows reaches against the fill beside it (the
// pixel `fillInset` in from the box's left edge on the same row): what the text or icon gives.
float inkContrast (const juce::Image& image, juce::Rectangle<float> box, float fillInset, float inkInset)
{
    const auto r = box.toNearestInt();
    float best = 1.0f;
    for (int y = r.getCentreY() - 4; y <= r.getCentreY() + 4; ++y)
    {
        const auto fill = image.getPixelAt (r.getX() + juce::roundToInt (fillInset), y);
        for (int x = r.getX() + juce::roundToInt (inkInset); x < r.getRight() - juce::roundToInt (inkInset); ++x)
            best = std::max (best, ratio (image.getPixelAt (x, y), fill));
    }
    return best;
}

class ThemeReadabilityTest : public DesignModalTest
{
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

} // namespace
} // namespace tq::test
