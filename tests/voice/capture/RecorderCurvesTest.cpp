/*
 * Checks the two helpers that sit between the recorder and its users: one turns a short list of
 * curve points into the recorder's dynamics table, the other copies out its newest audio. The
 * curve is written and read back without starting a capture. The audio test has to start one
 * first, with filter and curve off, so that the copy can be compared directly with the ramp pushed
 * in.
 */
#include "voice/capture/RecorderCurves.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

TEST(RecorderCurves, PanelSamplesBecomeTheDynamicsCurve)
{
    InputRecorder recorder;
    float table[InputRecorder::kCurvePoints];
    const float single[] = { 0.3f };
    writeCurveTable65(recorder, single, 1);  // nothing
    recorder.copyDynamicsCurve(table);
    // Read after the ignored single point, so the last check can show that the 1.0 came from the
    // second write.
    const float before = table[32];

    const float points[] = { 0.0f, 1.5f, 0.0f };  // clamped, then resampled
    writeCurveTable65(recorder, points, 3);
    recorder.copyDynamicsCurve(table);
    EXPECT_FLOAT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[16], 0.75f);
    EXPECT_FLOAT_EQ(table[32], 1.0f);
    EXPECT_FLOAT_EQ(table[64], 0.0f);
    EXPECT_NE(before, 1.0f);
}

TEST(RecorderCurves, TriggerAudioIsTheNewestHalfSecondOldestFirst)
{
    InputRecorder recorder;
    recorder.hpfHz = 0.0f;
    recorder.curveEnabled = false;
    ASSERT_TRUE(recorder.startCapture(48000.0, false));
    std::vector<float> ramp(30000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 1000) / 2000.0f;
    // The ramp repeats every 1000 samples, so a copy shifted by anything but a multiple of that
    // fails the comparison.
    for (size_t at = 0; at < ramp.size(); at += 500)
    {
        const float* channels[] = { ramp.data() + at };
        recorder.pushInput(channels, 1, 500);
    }
    std::vector<float> copy(kTriggerAudioSamples);
    copyRecentTriggerAudio(recorder, copy.data());
    EXPECT_FLOAT_EQ(copy.front(), ramp[30000 - kTriggerAudioSamples]);
    EXPECT_FLOAT_EQ(copy[12345], ramp[30000 - kTriggerAudioSamples + 12345]);
    EXPECT_FLOAT_EQ(copy.back(), ramp.back());
}

}  // namespace
}  // namespace tq
