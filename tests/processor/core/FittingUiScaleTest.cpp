/*
 * Checks the interface scale in percent that is chosen for a display, first as a plain calculation
 * from pixels and millimetres, then as queried without a message loop, and last as the defaults a
 * plug-in processor stores in the shared settings when it is constructed. The last two pin the
 * screen so that the machine running the tests has no influence.
 */
#include "processor/core/FittingUiScale.h"

#include "app/AppSettings.h"
#include "platform/PinnedScreen.h"
#include "support/ProcessorOfType.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <tuple>

namespace
{

// A size of 0 mm stands for a display that does not report its dimensions. Such a size, or an
// implausible one, must give 100: taken at its word, 1920 pixels across 99 mm would be a very
// dense screen and call for a large scale.
struct ScaleCase
{
    const char* what;
    int width, height;
    double widthMm, heightMm;
    int totalWidth;
    int expected;
};

class FittingUiScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P (FittingUiScaleTest, Percent)
{
    const auto& c = GetParam();
    EXPECT_EQ (tq::fittingUiScale (c.width, c.height, c.widthMm, c.heightMm, c.totalWidth), c.expected) << c.what;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the label is stripped
// to its lower-case letters and digits. Labels must still differ after that.
INSTANTIATE_TEST_SUITE_P (Displays, FittingUiScaleTest, ::testing::Values (
    ScaleCase { "24 inch full HD", 1920, 1080, 527, 296, 1920, 100 },
    ScaleCase { "9 inch tablet limited by its height", 1280, 800, 192, 120, 1280, 125 },
    ScaleCase { "13 inch 1920x1200", 1920, 1200, 286, 179, 1920, 175 },
    ScaleCase { "13 inch full HD limited by its height", 1920, 1080, 286, 161, 1920, 150 },
    ScaleCase { "15 inch 4K capped at 200", 3840, 2160, 344, 194, 3840, 200 },
    ScaleCase { "40 inch 4K viewed from further away", 3840, 2160, 885, 498, 3840, 175 },
    ScaleCase { "size unknown", 2560, 1440, 0, 0, 2560, 100 },
    ScaleCase { "too narrow in millimetres", 1920, 1080, 99, 296, 1920, 100 },
    ScaleCase { "too short in millimetres", 1920, 1080, 527, 59, 1920, 100 },
    ScaleCase { "pixels too large", 300, 300, 600, 400, 300, 100 },
    ScaleCase { "tiny user area", 199, 1080, 192, 120, 1280, 100 },
    ScaleCase { "total width below 200", 1280, 800, 192, 120, 150, 100 }),
    [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

TEST (FittingUiScale, WithoutAMessageLoopIsOneHundred)
{
    // Tests that ran before in the same program may have started the message loop.
    juce::MessageManager::deleteInstance();
    const tq::platform::ScopedPinnedScreen desktop (std::nullopt);
    EXPECT_EQ (tq::queryFittingUiScale(), 100);
}

struct ScreenCase
{
    const char* what;
    tq::platform::PinnedScreen screen;
    int fit, pluginDefault;
};

// What a plug-in's editor starts at follows the screen it is fitted to, not the one the tests
// run on.
TEST (FittingUiScale, PluginDefaultsFollowThePinnedScreen)
{
    auto& s = tq::AppSettings::getInstance();
    // The settings object outlives this test, so the three values are put back at the end. The
    // checks in the loop are EXPECTs, which carry on after a failure and so still reach the
    // restore.
    const auto saved = std::make_tuple (s.pluginContext, s.uiScaleFit, s.uiScaleDefault);
    // In these rows the default is the smaller of the fit and the scale for the physical size. For
    // 1920 x 1200 at 286 x 179 mm the size alone gives 175 in the table above, but the fit is 125,
    // so 125 is used. Full HD of unknown size fits 125 but stays at 100.
    const ScreenCase cases[] = {
        { "1600 x 1000, size unknown", { 1600, 1000, 0.0, 0.0 }, 100, 100 },
        { "full HD, size unknown", { 1920, 1080, 0.0, 0.0 }, 125, 100 },
        { "1280 x 800, too small for 100", { 1280, 800, 0.0, 0.0 }, 75, 75 },
        { "13 inch 1920 x 1200, limited by the fit", { 1920, 1200, 286.0, 179.0 }, 125, 125 },
    };
    for (const auto& c : cases)
    {
        // The pin has to be in place before the processor is built, since the construction fills
        // in the settings being checked.
        const tq::platform::ScopedPinnedScreen pin (c.screen);
        const auto processor = tq::test::makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
        EXPECT_TRUE (s.pluginContext) << c.what;
        EXPECT_EQ (s.uiScaleFit, c.fit) << c.what;
        EXPECT_EQ (s.uiScaleDefault, c.pluginDefault) << c.what;
    }
    std::tie (s.pluginContext, s.uiScaleFit, s.uiScaleDefault) = saved;
}

} // namespace
