/*
 * Exercises the two stages a recorded expression curve passes through. First appendCurveSample
 * thins incoming samples, checked one step at a time from a table and then with long runs that
 * show what the steps add up to. Then voiceWith packs four sample lists into a RecordingSlot, and
 * buildPitchPointsFromSamples turns them into points and edited flags on a NoteData.
 */
#include "processor/recording/RecordedCurves.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

using Samples = std::vector<RecordedSample>;

// ---- appendCurveSample -----------------------------------------------------------------------------

struct AppendCase
{
    const char* name;
    Samples before;
    double beat, value;
    // Smallest steps that count as a change; reaching either one is enough to add a sample, and
    // one that falls short of both is dropped.
    double minBeat, minValue;
    Samples after;
};

class AppendCurveSample : public ::testing::TestWithParam<AppendCase>
{
};

TEST_P(AppendCurveSample, ThinsAsTheStepsSay)
{
    const auto& c = GetParam();
    auto samples = c.before;
    appendCurveSample(samples, c.beat, c.value, c.minBeat, c.minValue);
    ASSERT_EQ(samples.size(), c.after.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(samples[i].beat, c.after[i].beat) << i;
        EXPECT_DOUBLE_EQ(samples[i].value, c.after[i].value) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendCurveSample,
    ::testing::Values(
        AppendCase{ "EmptyTakesAnything", {}, 1.0, 0.3, 0.015, 0.01, { { 1.0, 0.3 } } },
        AppendCase{ "SecondSampleCloseInTimeIsNotAReplacementYet", { { 1.0, 0.0 } }, 1.001, 0.5, 0.015, 0.01,
                    { { 1.0, 0.0 }, { 1.001, 0.5 } } },
        AppendCase{ "SecondSampleCloseAndStillIsDropped", { { 1.0, 0.0 } }, 1.001, 0.005, 0.015, 0.01, { { 1.0, 0.0 } } },
        AppendCase{ "CloseSampleReplacesTheLastOnceTwoAreHeld", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.102, 0.9, 0.015, 0.01,
                    { { 1.0, 0.0 }, { 1.102, 0.9 } } },
        AppendCase{ "TimeStepAloneIsEnough", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.116, 0.2, 0.015, 0.01,
                    { { 1.0, 0.0 }, { 1.1, 0.2 }, { 1.116, 0.2 } } },
        AppendCase{ "ValueStepAloneIsEnough", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.105, 0.211, 0.015, 0.01,
                    { { 1.0, 0.0 }, { 1.1, 0.2 }, { 1.105, 0.211 } } },
        AppendCase{ "BothStepsTooSmallDrop", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.11, 0.205, 0.015, 0.01,
                    { { 1.0, 0.0 }, { 1.1, 0.2 } } },
        AppendCase{ "HighSampleThresholdsKeepWhatTheDefaultDrops", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.106, 0.21, 0.005,
                    0.005, { { 1.0, 0.0 }, { 1.1, 0.2 }, { 1.106, 0.21 } } },
        AppendCase{ "DefaultExpressionThresholdsDropIt", { { 1.0, 0.0 }, { 1.1, 0.2 } }, 1.106, 0.21, 0.015, 0.02,
                    { { 1.0, 0.0 }, { 1.1, 0.2 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendCurveSampleSeries, SamplesAMillisecondApartOnlyMoveTheLastOne)
{
    Samples s;
    appendCurveSample(s, 0.0, 0.0, 0.015, 0.01);
    appendCurveSample(s, 0.5, 1.0, 0.015, 0.01);
    for (int i = 1; i <= 100; ++i)
        appendCurveSample(s, 0.5 + i * 0.001, 1.0 + i, 0.015, 0.01);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_DOUBLE_EQ(s[1].beat, 0.6);
    EXPECT_DOUBLE_EQ(s[1].value, 101.0);
}

// Keeping the even indexes leaves 0, 2, 4 and so on up to kCurveSampleLimit - 2, which is half the
// limit, and the new sample adds one more. The former last sample has an odd index and goes.
TEST(AppendCurveSampleSeries, AFullListIsHalvedToItsEvenSamplesBeforeTheNextOne)
{
    Samples s;
    for (size_t i = 0; i < kCurveSampleLimit; ++i)
        s.push_back({ static_cast<double>(i), static_cast<double>(i) });
    appendCurveSample(s, 1e6, -1.0, 0.015, 0.01);
    ASSERT_EQ(s.size(), kCurveSampleLimit / 2 + 1);
    EXPECT_DOUBLE_EQ(s[0].beat, 0.0);
    EXPECT_DOUBLE_EQ(s[1].beat, 2.0);
    EXPECT_DOUBLE_EQ(s[kCurveSampleLimit / 2 - 1].beat, static_cast<double>(kCurveSampleLimit - 2));
    EXPECT_DOUBLE_EQ(s.back().value, -1.0);
}

// Beats are 0.02 apart, above the 0.015 step, so no sample is dropped on arrival and only halving
// can bound the size. A halving leaves half the limit plus the new sample, hence the lower bound.
TEST(AppendCurveSampleSeries, AnEndlessStreamStaysBoundedAndSpansItsWholeTime)
{
    Samples s;
    s.reserve(2048);
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        appendCurveSample(s, i * 0.02, (i % 2) * 0.5, 0.015, 0.01);
    EXPECT_LT(s.size(), kCurveSampleLimit + 1);
    EXPECT_GE(s.size(), kCurveSampleLimit / 2);
    EXPECT_DOUBLE_EQ(s.front().beat, 0.0) << "the first sample survives every halving";
    EXPECT_DOUBLE_EQ(s.back().beat, (count - 1) * 0.02) << "the newest sample is kept";
    for (size_t i = 1; i < s.size(); ++i)
        ASSERT_LT(s[i - 1].beat, s[i].beat) << "time order holds";
}

// ---- buildPitchPointsFromSamples ---------------------------------------------------------------------

RecordingSlot voiceWith(double start, Samples pitch, Samples pressure, Samples slide, Samples pan)
{
    RecordingSlot v;
    v.active = true;
    v.startBeat = start;
    v.pitch = std::move(pitch);
    v.pressure = std::move(pressure);
    v.slide = std::move(slide);
    v.pan = std::move(pan);
    return v;
}

struct ThresholdCase
{
    const char* name;
    int curve;  // 0 pitch, 1 pressure, 2 slide, 3 pan
    std::vector<double> values;
    bool written;
};

class CurveThresholds : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(CurveThresholds, CurveIsWrittenOnlyWhenItLeavesItsRest)
{
    const auto& c = GetParam();
    Samples samples;
    for (size_t i = 0; i < c.values.size(); ++i)
        samples.push_back({ 2.0 + static_cast<double>(i) * 0.5, c.values[i] });
    // The curves not under test hold one sample at rest, 0 for pitch and pressure and 0.5 for
    // slide and pan, so they must add no points.
    const Samples rest0{ { 2.0, 0.0 } }, rest05{ { 2.0, 0.5 } };
    const auto v = voiceWith(2.0, c.curve == 0 ? samples : rest0, c.curve == 1 ? samples : rest0,
                             c.curve == 2 ? samples : rest05, c.curve == 3 ? samples : rest05);
    NoteData note;
    buildPitchPointsFromSamples(v, note, 2.0, true, true, true, true);

    // A curve is written whole or not at all: pressure 0.0, 0.02, 0.0, 0.0 gives four points, the
    // resting ones included.
    const size_t expected = c.written ? c.values.size() : 0;
    EXPECT_EQ(note.PP.size(), c.curve == 0 ? expected : 0u);
    EXPECT_EQ(note.PressP.size(), c.curve == 1 ? expected : 0u);
    EXPECT_EQ(note.SlideP.size(), c.curve == 2 ? expected : 0u);
    EXPECT_EQ(note.PanP.size(), c.curve == 3 ? expected : 0u);
    EXPECT_EQ(note.prEd, c.curve == 1 && c.written);
    EXPECT_EQ(note.slEd, c.curve == 2 && c.written);
    EXPECT_EQ(note.paEd, c.curve == 3 && c.written);
    EXPECT_EQ(note.curvesChanged, c.written ? 1 : 0);
}

// Distance from rest counts in both directions. Pitch 0.005 and -0.005 are still at rest while
// 0.0051 is not, and pressure 0.01 is at rest while 0.02 is not. Slide and pan are measured from
// 0.5, so 0.491 stays plain and 0.48 is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveThresholds,
    ::testing::Values(ThresholdCase{ "PitchWithinHalfACentIsPlain", 0, { 0.0, 0.005, -0.005, 0.004 }, false },
                      ThresholdCase{ "PitchJustPastIt", 0, { 0.0, 0.0051, 0.0 }, true },
                      ThresholdCase{ "PressureAllZero", 1, { 0.0, 0.0, 0.0 }, false },
                      ThresholdCase{ "PressureAtTheEdge", 1, { 0.0, 0.01 }, false },
                      ThresholdCase{ "OnePressureSampleWritesTheWholeCurve", 1, { 0.0, 0.02, 0.0, 0.0 }, true },
                      ThresholdCase{ "SlideNearCentre", 2, { 0.5, 0.509, 0.491 }, false },
                      ThresholdCase{ "SlideMoved", 2, { 0.5, 0.52 }, true },
                      ThresholdCase{ "PanNearCentre", 3, { 0.5, 0.509 }, false },
                      ThresholdCase{ "PanMovedLeft", 3, { 0.5, 0.48, 0.5 }, true }),
    [](const auto& info) { return std::string(info.param.name); });

// With start 4.0 and length 2.0, beat 5.0 lands at (5 - 4) / 2 = 0.5, beat 3.0 at -0.5, limited to
// 0, and beat 9.0 at 2.5, limited to 1. Samples outside the note move to its edge and are not
// dropped, so two points can share one t.
TEST(BuildPitchPoints, PointsSitAtTheirFractionOfTheNoteClampedToIt)
{
    const auto v = voiceWith(4.0, { { 3.0, 1.0 }, { 4.0, 1.0 }, { 5.0, -2.0 }, { 9.0, 0.5 } },
                             { { 4.0, 0.0 }, { 4.5, 0.6 } }, {}, {});
    NoteData note;
    buildPitchPointsFromSamples(v, note, 2.0, true, true, true, true);
    ASSERT_EQ(note.PP.size(), 4u);
    EXPECT_DOUBLE_EQ(note.PP[0].t, 0.0) << "before the start";
    EXPECT_DOUBLE_EQ(note.PP[1].t, 0.0);
    EXPECT_DOUBLE_EQ(note.PP[2].t, 0.5);
    EXPECT_DOUBLE_EQ(note.PP[2].p, -2.0);
    EXPECT_DOUBLE_EQ(note.PP[3].t, 1.0) << "after the end";
    for (const auto& p : note.PP)
    {
        EXPECT_FALSE(p.hasHandles());
        EXPECT_FALSE(p.broken);
    }
    ASSERT_EQ(note.PressP.size(), 2u);
    EXPECT_DOUBLE_EQ(note.PressP[1].t, 0.25);
    EXPECT_DOUBLE_EQ(note.PressP[1].v, 0.6);
    EXPECT_TRUE(note.prEd);
}

// All four curves are well off their rest, so only the false switches keep them out. The default
// pressure points must remain as well, so an unchosen curve may not be cleared first.
TEST(BuildPitchPoints, UnchosenCurvesAreLeftAlone)
{
    const auto v = voiceWith(0.0, { { 0.0, 2.0 } }, { { 0.0, 0.9 } }, { { 0.0, 0.9 } }, { { 0.0, 0.1 } });
    NoteData note;
    note.ensureDefaultPressurePoints();
    const auto before = note.PressP.size();
    buildPitchPointsFromSamples(v, note, 1.0, false, false, false, false);
    EXPECT_TRUE(note.PP.empty());
    EXPECT_EQ(note.PressP.size(), before);
    EXPECT_FALSE(note.prEd || note.slEd || note.paEd);
}

}  // namespace
}  // namespace tq
