// The mixer's pure rules: the decibel texts and the meter and sweep positions.

#include "editor/fx/FxMixerState.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

TEST (FxMixerRules, DecibelTexts)
{
    struct Case { float gain, floorDb; bool plus; const char* text; };
    const Case cases[] = { { 1.0f, -60.0f, true, "+0.0 dB" },  { 0.0f, -60.0f, true, "-60.0 dB" }, { 0.5f, -60.0f, true, "-6.0 dB" },
                           { 2.0f, -24.0f, false, "6.0 dB" },  { 0.01f, -24.0f, false, "-24.0 dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (mixerDecibelText (gainToDecibels (c.gain, c.floorDb), c.plus), c.text) << c.gain;
}

TEST (FxMixerRules, MeterAndSweepPositions)
{
    EXPECT_NEAR (meterPosition (decibelsToGain (-12.0f)), 0.72727275f, 1e-5f);
    EXPECT_NEAR (meterPosition (1.0f), 0.90909094f, 1e-5f);  // 0 dB: the start of the red segment
    EXPECT_EQ (meterPosition (0.0f), 0.0f);
    EXPECT_EQ (meterPosition (4.0f), 1.0f);
    EXPECT_EQ (sweepPosition (gainToDecibels (2.0f, -24.0f)), 1.0f);  // the instrument knob's full sweep
    EXPECT_NEAR (sweepPosition (0.0f), 0.8f, 1e-6f);
}

} // namespace
