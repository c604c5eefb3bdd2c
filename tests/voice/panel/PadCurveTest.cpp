// The curve pad's curve as plain functions: segment shapes, values, the crossing search, the
// samples the engine gets, the repair of loaded point lists, and the 0..127 readout rounding.

#include "voice/panel/CurvePad.h"
#include "voice/panel/PadCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

// A segment's bend sets the exponent of a power curve. The expected values fit t^(1 + 3·bend) for
// a positive bend, so t 0.5 at bend 1 gives 0.5^4 = 0.0625, and the mirrored 1 - (1 - t)^(1 +
// 3·|bend|) for a negative one, so bend -1 gives 0.9375.
TEST (PadCurve, BendShapes)
{
    struct Case
    {
        float t, bend, expected;
    };
    // Bends closer to zero than 0.001 count as a straight line. At 0.0009 the power curve would
    // give about 0.49907, which the 1e-6 tolerance tells apart from the expected 0.5. The ends t =
    // 0 and t = 1 stay put whatever the bend.
    const Case cases[] = {
        { 0.5f, 0.0f, 0.5f },         { 0.5f, 0.0009f, 0.5f },      { 0.5f, -0.0009f, 0.5f },
        { 0.5f, 1.0f, 0.0625f },      { 0.5f, -1.0f, 0.9375f },     { 0.5f, 0.5f, 0.1767767f },
        { 0.25f, -0.5f, 0.5128606f }, { 0.0f, 1.0f, 0.0f },         { 1.0f, -1.0f, 1.0f },
        { 0.5f, 0.001f, 0.4989611f }, // the threshold itself already bends
    };
    for (const auto& c : cases)
        EXPECT_NEAR (padBendShape (c.t, c.bend), c.expected, 1e-6f) << c.t << " bend " << c.bend;
}

// The bend of a segment sits on its left point. In bentRise the point at x 0.5 carries bend 1, so
// x 0.75 is halfway along (t 0.5) and the value is 0.2 + 0.8 · 0.0625 = 0.25.
TEST (PadCurve, ValuesIncludingFlatSegmentsEqualXAndInputsBeyondTheSquare)
{
    const PadPointList flatThenRise { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.2f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    const PadPointList bentRise { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.2f, 1.0f }, { 1.0f, 1.0f, 0.0f } };
    // Two points at the same x make a vertical step. The lower-index point answers at exactly x
    // 0.5, the later one just to the right of it, so the zero-width segment must not lead to a
    // division by zero.
    const PadPointList step { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    const PadPointList lateStart { { 0.2f, 0.4f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    const PadPointList falling { { 0.0f, 1.0f, -1.0f }, { 1.0f, 0.0f, 0.0f } };
    // One point is no curve: the input comes back unchanged, even 1.7, and the point's y of 0.9 is
    // ignored.
    const PadPointList single { { 0.3f, 0.9f, 0.0f } };
    struct Case
    {
        const char* name;
        const PadPointList* points;
        float x, expected;
    };
    const Case cases[] = {
        { "flat part", &flatThenRise, 0.25f, 0.2f },    { "rise", &flatThenRise, 0.75f, 0.6f },
        { "below 0", &flatThenRise, -1.0f, 0.2f },      { "above 1", &flatThenRise, 2.0f, 1.0f },
        { "bent rise", &bentRise, 0.75f, 0.25f },       { "step at its x", &step, 0.5f, 0.2f },
        { "step just after", &step, 0.5001f, 0.8f },    { "before the first point", &lateStart, 0.1f, 0.4f },
        { "falling, fast start", &falling, 0.5f, 0.0625f }, { "one point: x itself", &single, 0.3f, 0.3f },
        { "one point: not clamped", &single, 1.7f, 1.7f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (evaluatePadCurve (*c.points, c.x), c.expected, 2e-4f) << c.name;
}

// On curves that aren't monotonic several inputs can share a value, and the smallest one wins. The
// hump passes 0.45 at x 0.25 on the way up and again at 0.875 on the way down; the answer is 0.25.
// Values that are never reached give 0 below the curve's start and 1 above its top.
TEST (PadCurve, InverseFindsTheFirstInputThatReachesAValue)
{
    const auto diagonal = diagonalPadPoints();
    const PadPointList plateau { { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.5f, 0.0f }, { 0.75f, 0.5f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    const PadPointList flatStart { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 1.0f, 0.8f, 0.0f } };
    const PadPointList hump { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.9f, 0.0f }, { 1.0f, 0.3f, 0.0f } };
    struct Case
    {
        const char* name;
        const PadPointList* points;
        float v, expected;
    };
    const Case cases[] = {
        { "diagonal", &diagonal, 0.3f, 0.3f },           { "at the start", &diagonal, 0.0f, 0.0f },
        { "below the start", &diagonal, -0.5f, 0.0f },   { "above the end", &diagonal, 1.5f, 1.0f },
        { "plateau value", &plateau, 0.5f, 0.25f },      { "flat start", &flatStart, 0.5f, 0.0f },
        { "beyond a flat end", &flatStart, 0.9f, 1.0f }, { "before the hump's top", &hump, 0.45f, 0.25f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (inversePadCurve (*c.points, c.v), c.expected, 1e-4f) << c.name;
}

TEST (PadCurve, SamplesAreTheCurveAtThirtySecondsAndTheDiagonalWithoutACurve)
{
    float samples[kPadCurveSamples];
    samplePadCurve (diagonalPadPoints(), samples);
    for (int k = 0; k < kPadCurveSamples; ++k)
        EXPECT_FLOAT_EQ (samples[k], static_cast<float> (k) / 32.0f);

    // With a constant curve at the point's y this sample would be 0.9; 8/32 = 0.25 shows that the
    // diagonal is used.
    samplePadCurve ({ { 0.4f, 0.9f, 0.0f } }, samples);
    EXPECT_FLOAT_EQ (samples[8], 0.25f);

    const PadPointList bent { { 0.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 0.0f } };
    samplePadCurve (bent, samples);
    EXPECT_FLOAT_EQ (samples[16], 0.0625f);
    EXPECT_FLOAT_EQ (samples[32], 1.0f);
}

TEST (PadCurve, LoadedListsAreRepairedIntoEditableCurves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    PadPointList many;
    // Fourteen points are two over the limit. The first eleven and the last survive, so indices 11
    // and 12 go and the curve still ends at x = 1.
    for (int i = 0; i < 14; ++i)
        many.push_back ({ static_cast<float> (i) / 13.0f, 0.5f, 0.0f });
    PadPointList manyKept (many.begin(), many.begin() + 11);
    manyKept.push_back (many.back());

    struct Case
    {
        const char* name;
        PadPointList in, out;
    };
    // Finite values are clamped, x and y to 0..1 and bend to -1..1, while NaN or infinity becomes
    // 0, so an infinite bend doesn't end up as 1. A lone point turns into a flat line at its y
    // from x 0 to 1, and an empty list stays empty.
    const Case cases[] = {
        { "unsorted", { { 1, 1, 0 }, { 0, 0, 0 }, { 0.5f, 0.3f, 0.2f } }, { { 0, 0, 0 }, { 0.5f, 0.3f, 0.2f }, { 1, 1, 0 } } },
        { "out of range", { { -0.5f, 2, 3 }, { 1.5f, -1, -4 } }, { { 0, 1, 1 }, { 1, 0, -1 } } },
        { "not finite", { { 0, nan, 0 }, { 1, 1, inf } }, { { 0, 0, 0 }, { 1, 1, 0 } } },
        { "single point", { { 0.3f, 0.7f, 0.5f } }, { { 0, 0.7f, 0 }, { 1, 0.7f, 0 } } },
        { "equal x keep their order", { { 0.5f, 0.9f, 0 }, { 0, 0, 0 }, { 0.5f, 0.1f, 0 }, { 1, 1, 0 } },
          { { 0, 0, 0 }, { 0.5f, 0.9f, 0 }, { 0.5f, 0.1f, 0 }, { 1, 1, 0 } } },
        { "more than twelve", many, manyKept },
        { "empty", {}, {} },
    };
    for (const auto& c : cases)
    {
        // The repair works in place, so each case is copied first.
        auto points = c.in;
        restorePadPointInvariants (points);
        ASSERT_EQ (points.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_FLOAT_EQ (points[i].x, c.out[i].x) << c.name << " " << i;
            EXPECT_FLOAT_EQ (points[i].y, c.out[i].y) << c.name << " " << i;
            EXPECT_FLOAT_EQ (points[i].bend, c.out[i].bend) << c.name << " " << i;
        }
    }
}

TEST (PadCurve, ReadoutRoundsTiesToEven)
{
    // Values whose product with 127 is exactly a half in float arithmetic.
    const float half = static_cast<float> (1.0 / 254.0), twoAndHalf = static_cast<float> (5.0 / 254.0);
    // These guard the test itself: if the products weren't exact halves, the checks below would
    // exercise ordinary rounding and no longer the ties.
    ASSERT_EQ (half * 127.0f, 0.5f);
    ASSERT_EQ (twoAndHalf * 127.0f, 2.5f);
    // Rounding halves up would give 1 and 3 here. The 63.5 case below can't tell the two rules
    // apart, as 64 is both the even and the upper neighbour.
    EXPECT_EQ (padReadoutValue (half), 0);
    EXPECT_EQ (padReadoutValue (twoAndHalf), 2);
    EXPECT_EQ (padReadoutValue (0.5f), 64);  // 63.5
    EXPECT_EQ (padReadoutValue (1.0f), 127);
    EXPECT_EQ (padReadoutValue (0.3f), 38);  // 38.1
}

} // namespace
} // namespace tq
