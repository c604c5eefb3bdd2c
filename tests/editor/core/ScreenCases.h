#pragma once

// The screens and UI scales the layout tests run on: 1366 x 768, 1920 x 1080 and 2560 x 1440
// at 150, 175 and 200 %.

#include <gtest/gtest.h>

#include <string>

namespace tq::test
{

struct ScreenCase
{
    int width, height, scalePercent;
};

inline const auto kScreensAtLargeScales = ::testing::Values (
    ScreenCase { 1366, 768, 150 }, ScreenCase { 1366, 768, 175 }, ScreenCase { 1366, 768, 200 }, ScreenCase { 1920, 1080, 150 },
    ScreenCase { 1920, 1080, 175 }, ScreenCase { 1920, 1080, 200 }, ScreenCase { 2560, 1440, 150 }, ScreenCase { 2560, 1440, 175 },
    ScreenCase { 2560, 1440, 200 });

inline std::string screenCaseName (const ::testing::TestParamInfo<ScreenCase>& info)
{
    return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At" + std::to_string (info.param.scalePercent);
}

} // namespace tq::test
