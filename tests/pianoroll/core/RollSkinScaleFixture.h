/*
 * Runs a roll test once for each parameter pair of skin lightness and UI scale. SetUp notes the
 * shared settings and theme before it changes them, then lays out the header and places the view;
 * TearDown puts the noted values back before the base teardown runs. A suite passes
 * skinsAndScales() and paramName to its instantiation.
 */
#pragma once

// A roll painted under a light or dark skin at a UI scale, with the view at 32 visible beats
// from beat 0; skin, scale and the skin's ruler colour are restored afterwards.

#include "RollFixture.h"

#include "app/Theme.h"
#include "support/SkinChoice.h"

#include <string>

namespace tq::test
{

struct SkinScaleParam
{
    bool lightSkin;
    int scalePercent;
};

class RollSkinScaleTest : public RollTest, public ::testing::WithParamInterface<SkinScaleParam>
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& settings = AppSettings::getInstance();
        savedScale = settings.uiScale;
        savedSkin = getTheme().current;
        settings.uiScale = GetParam().scalePercent;
        settings.autoExpandTimeline = true;
        ASSERT_TRUE (test::selectSkinOfLightness (GetParam().lightSkin));
        auto& theme = getTheme();
        // Read after the skin choice, so the colour belongs to the chosen skin; TearDown writes it
        // back through theme.current before it returns to savedSkin.
        savedRulerBg = theme.skins[static_cast<size_t> (theme.current)].rulerBg;
        roll->updateHeaderLayout();
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        roll->timelineBeats = 64;
    }

    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        auto& theme = getTheme();
        theme.skins[static_cast<size_t> (theme.current)].rulerBg = savedRulerBg;
        theme.setSkinIndex (savedSkin);
        RollTest::TearDown();
    }

public:
    static std::string paramName (const ::testing::TestParamInfo<SkinScaleParam>& info)
    {
        // { true, 200 } becomes LightScale200; GoogleTest accepts no spaces or punctuation here.
        return std::string (info.param.lightSkin ? "Light" : "Dark") + "Scale" + std::to_string (info.param.scalePercent);
    }

    static auto skinsAndScales()
    {
        return ::testing::Values (SkinScaleParam { false, 100 }, SkinScaleParam { true, 100 },
                                  SkinScaleParam { false, 200 }, SkinScaleParam { true, 200 });
    }

protected:

    int savedScale = 100, savedSkin = 0;
    Argb savedRulerBg = 0;
};

} // namespace tq::test
