#include "processor/core/FittingUiScale.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{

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
    EXPECT_EQ (tq::queryFittingUiScale(), 100);
}

} // namespace
