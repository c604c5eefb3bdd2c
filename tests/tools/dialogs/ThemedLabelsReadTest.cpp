// The tool panels' chosen segments and pills and their Apply button are filled with the theme's
// accent: on every built-in theme their labels stand out from that fill by at least 3:1,
// measured on the painted pixels.

#include "tools/dialogs/ArpDialog.h"
#include "tools/dialogs/PanelTestSupport.h"
#include "tools/dialogs/QuantizeDialog.h"

#include "app/Theme.h"
#include "support/InkContrast.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq
{
namespace
{

class ThemedLabelsReadTest : public ::testing::Test
{
protected:
    void TearDown() override { getTheme().setSkinIndex (savedSkin); }

    struct Shown
    {
        juce::Image image;
        juce::Rectangle<float> box;  // in the image's pixels
    };
    struct Surface
    {
        const char* name;
        std::function<Shown()> show;
    };

    test::ScopedUiScale scale { 100 };
    juce::ScopedJuceInitialiser_GUI gui;
    int savedSkin = getTheme().current;
};

TEST_F (ThemedLabelsReadTest, ChosenLabelsReadOnEveryTheme)
{
    ArpDialog arp;
    arp.setSize (460, 420);
    QuantizeDialog quantize;
    test::paintToImage (quantize);  // its first paint lays out the pills
    const auto press = [] (juce::Component& c, juce::Rectangle<float> r) { test::pressAt (c, r.getCentre()); };
    const Surface surfaces[] = {
        { "Arpeggiate: the chosen PATTERN",
          [&] {
              press (arp, arp.patternSegments[2]);
              EXPECT_EQ (arp.settings.pattern, 2);
              return Shown { test::paintToImage (arp), arp.patternSegments[2] };
          } },
        { "Quantize: the chosen START GRID pill",
          [&] {
              press (quantize, quantize.startPills[3]);
              EXPECT_EQ (quantize.selectedPill (false), 3);
              return Shown { test::paintToImage (quantize), quantize.startPills[3] };
          } },
        { "Quantize: Apply", [&] { return Shown { test::paintToImage (quantize), quantize.applyRect }; } },
    };

    auto& theme = getTheme();
    for (const auto& surface : surfaces)
    {
        SCOPED_TRACE (surface.name);
        for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
        {
            theme.setSkinIndex (skin);
            SCOPED_TRACE (theme.getCurrentSkin().name);
            const auto shown = surface.show();
            ASSERT_FALSE (shown.box.isEmpty());
            test::expectLitLabelReads (shown.image, shown.box, 3.0f);
        }
    }
}

} // namespace
} // namespace tq
