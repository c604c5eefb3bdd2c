#pragma once

// The headless roll in the three views the hit tests are checked in: two zooms and the rows
// folded to C major (tuning-row mode, where pitch offsets are not linear in pixels).

#include "RollFixture.h"

#include "files/NoteFixtures.h"

namespace tq::test
{

struct HitView
{
    const char* name;
    float zoomX, zoomY;
    bool folded;
};

inline constexpr HitView kHitViews[] = {
    { "near", 4.0f, 8.0f, false },
    { "far", 2.0f, 5.0f, false },
    { "folded", 4.0f, 8.0f, true },
};

class RollHitTest : public RollTest, public ::testing::WithParamInterface<HitView>
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        savedScale = static_cast<int> (std::lround (AppSettings::getInstance().getUiScale() * 100.0f));
        AppSettings::getInstance().setUiScalePercent (100);
        const auto view = GetParam();
        roll->zoomX = view.zoomX;
        roll->zoomY = view.zoomY;
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = view.folded ? 30.0f : 55.0f;
        if (view.folded)
        {
            roll->setScaleHighlight (true, 0, 0, false);
            roll->setScaleFold (true);
            roll->refreshFoldedRows();
            roll->scrollRows = static_cast<float> (roll->pitchToRow (60.0)) - 5.0f;
        }
    }

    void TearDown() override
    {
        AppSettings::getInstance().setUiScalePercent (savedScale);
        RollTest::TearDown();
    }

    NotePlace place (int id) const { return roll->placeNote (cached (id)); }
    float centreY (double pitch) const { return roll->pitchToY (pitch) + roll->getRowHeight() * 0.5f; }
    // The note length that spans this many pixels.
    double beatsForPixels (float px) const { return px / roll->getPixelsPerBeat(); }

    int savedScale = 100;
};

inline std::string hitViewName (const ::testing::TestParamInfo<HitView>& info) { return info.param.name; }

} // namespace tq::test
