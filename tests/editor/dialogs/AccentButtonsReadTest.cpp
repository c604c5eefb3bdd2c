// The editor's dialogs fill their chosen chips and their confirming button with the theme's
// accent: on every built-in theme the label stands out from that fill by at least 3:1, and keeps
// the dialog's white where white reads, measured on the painted pixels.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/RoutingDialog.h"
#include "editor/export/ExportSettingsComp.h"
#include "support/InkContrast.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq
{
namespace
{

// Checks that accent-filled controls stay readable on each built-in skin by painting the real
// dialogs and measuring the resulting image. Every surface is a name paired with a function that
// paints its component and returns the image with the box to inspect. The test switches the shared
// theme through its skins and sends each result to the contrast check. Skin and UI scale are
// global, so the fixture fixes the scale at 100 and puts both back afterwards.
class AccentButtonsReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedScale = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = 100;
    }
    void TearDown() override
    {
        getTheme().setSkinIndex (savedSkin);
        AppSettings::getInstance().uiScale = savedScale;
    }

    struct Shown
    {
        juce::Image image;
        juce::Rectangle<float> box;
    };

    // Read while the fixture is constructed, before the test body changes the skin, so TearDown
    // has the original index.
    int savedSkin = getTheme().current;
    int savedScale = 100;
};

TEST_F (AccentButtonsReadTest, ChosenChipsAndConfirmButtonsReadOnEveryTheme)
{
    RoutingDialog routing;
    routing.setSize (1000, 1400);
    routing.activeTab = 2;
    AudioExportOptions options;
    ExportSettingsComp::Queries q;
    q.renderRange = [] (int) { return std::pair<double, double> { 0.0, 16.0 }; };
    q.tempo = [] { return 120.0; };
    ExportSettingsComp exportPanel (options, q, true, false);
    const auto chosenChip = [&exportPanel] {
        for (const auto& c : exportPanel.chips)
            if (c.label == "WAV")
                return c;
        return ExportOptionChip {};
    };

    const std::pair<const char*, std::function<Shown()>> surfaces[] = {
        { "MIDI Settings: Done",
          [&] {
              // Paint first, then read the box, so that it belongs to the layout in the image.
              auto image = test::paintToImage (routing);
              return Shown { image, routing.hits.done };
          } },
        { "Export Audio: the chosen WAV chip",
          [&] {
              auto image = test::paintToImage (exportPanel);
              EXPECT_TRUE (chosenChip().selected);
              return Shown { image, chosenChip().bounds };
          } },
    };

    auto& theme = getTheme();
    for (const auto& [name, show] : surfaces)
    {
        SCOPED_TRACE (name);
        for (int skin = 0; skin < static_cast<int> (theme.skins.size()); ++skin)
        {
            theme.setSkinIndex (skin);
            SCOPED_TRACE (theme.getCurrentSkin().name);
            const auto shown = show();
            // An empty box would leave no label to measure, so the test stops here; TearDown still
            // restores the skin.
            ASSERT_FALSE (shown.box.isEmpty());
            test::expectLitLabelReads (shown.image, shown.box, 3.0f);
        }
    }
}

} // namespace
} // namespace tq
