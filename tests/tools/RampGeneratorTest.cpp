/*
 * Checks pitch ramps laid over the start or end of a note. buildRampPoints() scales a unit shape
 * into the note, and applyRampToNote() joins that ramp to the pitch curve already there, either
 * inside the note or by lengthening it. The two meet at the junction, where the ramp takes the
 * pitch of the curve. Further tests cover the seeded random depth, LFO anchors that must follow
 * their points, input that leaves the note alone, and the text for a ramp time. Point times are
 * fractions of the note; starts, lengths and ramp times are in beats.
 */
#include "tools/generators/RampGenerator.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <limits>

namespace tq
{
namespace
{

using toolstest::pitchCurve;
using Expected = std::vector<std::pair<double, double>>;

// The sizes are compared first because the loop indexes both lists. A mismatch ends only this
// helper, not the test that called it.
void expectPoints(const PitchPointList& got, const Expected& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(got[k].t, expected[k].first, 1e-12) << "point " << k;
        EXPECT_NEAR(got[k].p, expected[k].second, 1e-12) << "point " << k;
    }
}

TEST(RampGenerator, BuildScalesTheShapeIntoTheNote)
{
    RampSettings s;
    auto shape = pitchCurve({ { 0, -1 }, { 0.5, 0.5 }, { 1, 0 } });
    shape[1].hix = -0.2;
    shape[1].hiy = 0.4;
    shape[1].hox = 0.2;
    shape[1].hoy = -0.4;
    shape[1].broken = true;
    s.shape = shape;
    s.depth = 4;
    s.rampTime = 0.5;

    // Times scale by 0.5 / 2.0 = 0.25 and pitches by half the depth, 2, added to the junction
    // pitch 1: the middle point (0.5, 0.5) becomes (0.125, 1 + 0.5 * 2 = 2).
    const auto start = buildRampPoints(s, 2.0, 1.0);
    expectPoints(start, { { 0, -1 }, { 0.125, 2 }, { 0.25, 1 } });
    // Handles are offsets from their point, so they are scaled but not moved by the junction
    // pitch: -0.2 * 0.25 = -0.05 and 0.4 * 2 = 0.8.
    EXPECT_DOUBLE_EQ(start[1].hix, -0.05);
    EXPECT_DOUBLE_EQ(start[1].hiy, 0.8);
    EXPECT_DOUBLE_EQ(start[1].hox, 0.05);
    EXPECT_DOUBLE_EQ(start[1].hoy, -0.8);
    EXPECT_TRUE(start[1].broken);

    // At the end the same ramp is shifted by 1 - 0.25 = 0.75, so its last point falls on the end
    // of the note.
    s.atEnd = true;
    expectPoints(buildRampPoints(s, 2.0, 1.0), { { 0.75, -1 }, { 0.875, 2 }, { 1, 1 } });

    // Longer than the note: over the whole note.
    s.rampTime = 8;
    expectPoints(buildRampPoints(s, 2.0, 0.0), { { 0, -2 }, { 0.5, 1 }, { 1, 0 } });
}

struct EmptyCase
{
    double length;
    double time;
    bool emptyShape;
};

class RampNoPoints : public ::testing::TestWithParam<EmptyCase>
{
};

// Each row must give an empty list, not a ramp with collapsed or NaN times. The NaN row matters
// because a plain "length < limit" test is false for NaN and would let it through.
TEST_P(RampNoPoints, TooShortOrNoShape)
{
    RampSettings s;
    s.rampTime = GetParam().time;
    if (GetParam().emptyShape)
        s.shape.clear();
    EXPECT_TRUE(buildRampPoints(s, GetParam().length, 0.0).empty());
}

// There is no name generator here, so the tests are numbered by position, and a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, RampNoPoints,
                         ::testing::Values(EmptyCase{ 0.0009, 0.25, false }, EmptyCase{ 1.0, 0.0009, false },
                                           EmptyCase{ 1.0, 0.25, true }, EmptyCase{ -1.0, 0.25, false },
                                           EmptyCase{ 1.0, -0.25, false },
                                           EmptyCase{ std::numeric_limits<double>::quiet_NaN(), 0.25, false }));

struct ApplyCase
{
    const char* name;
    // True puts the ramp outside the played note and lengthens it; false lays the ramp over the
    // note's own time.
    bool extend;
    bool atEnd;
    PitchPointList points;
    double length;
    Expected expected;
    // The start expected afterwards. Each case begins at 2.0, and only extending at the start
    // changes it.
    double start;
    double newLength;
};

class RampApply : public ::testing::TestWithParam<ApplyCase>
{
};

TEST_P(RampApply, PointsStartAndLength)
{
    const auto& c = GetParam();
    RampSettings s;  // default shape (0, -1), (1, 0), DEPTH 7, TIME 1/4
    s.extendMidi = c.extend;
    s.atEnd = c.atEnd;
    // The shape must be 0 at the junction, which is the ramp's last point at the start of a note
    // but its first point at the end.
    if (c.atEnd)
        s.shape = pitchCurve({ { 0, 0 }, { 1, -1 } });  // the mirrored default
    const RampedNote r = applyRampToNote(c.points, 2.0, c.length, 0, s);
    expectPoints(r.points, c.expected);
    EXPECT_DOUBLE_EQ(r.start, c.start);
    EXPECT_DOUBLE_EQ(r.len, c.newLength);
}

// The ramp's far end is the junction pitch minus 7 / 2 = 3.5. In StartAddsEndPoint the curve from
// (0, 0) to (0.5, 2) is at 1 when the ramp ends at 0.25, so the ramp begins at -2.5. A missing
// last point is added with the last pitch, but a missing first point with pitch 0. ExtendAtStart
// moves the start back by 0.25 to 1.75 and the length to 1.25; the ramp then fills 0.25 / 1.25 =
// 0.2, and the old points are squeezed into 0.2 to 1. Doubled points at the junction are expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, RampApply,
    ::testing::Values(
        ApplyCase{ "StartNoPoints", false, false, {}, 1.0, { { 0, -3.5 }, { 0.25, 0 }, { 1, 0 } }, 2.0, 1.0 },
        // The point at 0.253 is within 0.005 of the ramp's end and goes.
        ApplyCase{ "StartKeepsLaterPoints", false, false, pitchCurve({ { 0, 1 }, { 0.253, 1 }, { 0.5, 2 }, { 1, 2 } }),
                   1.0, { { 0, -2.5 }, { 0.25, 1 }, { 0.5, 2 }, { 1, 2 } }, 2.0, 1.0 },
        ApplyCase{ "StartAddsEndPoint", false, false, pitchCurve({ { 0, 0 }, { 0.5, 2 } }), 1.0,
                   { { 0, -2.5 }, { 0.25, 1 }, { 0.5, 2 }, { 1, 2 } }, 2.0, 1.0 },
        ApplyCase{ "EndInside", false, true, pitchCurve({ { 0, 0 }, { 0.5, 2 }, { 1, 0 } }), 1.0,
                   { { 0, 0 }, { 0.5, 2 }, { 0.75, 1 }, { 1, -2.5 } }, 2.0, 1.0 },
        ApplyCase{ "EndAddsStartPoint", false, true, pitchCurve({ { 0.3, 1 }, { 1, 1 } }), 1.0,
                   { { 0, 0 }, { 0.3, 1 }, { 0.75, 1 }, { 1, -2.5 } }, 2.0, 1.0 },
        // Shorter than TIME: the ramp covers the whole note and no former point stays.
        ApplyCase{ "ShortNoteAtStart", false, false, pitchCurve({ { 0, 1 }, { 0.5, 2 }, { 1, 3 } }), 0.2,
                   { { 0, -0.5 }, { 1, 3 } }, 2.0, 0.2 },
        ApplyCase{ "ShortNoteAtEnd", false, true, pitchCurve({ { 0, 1 }, { 0.5, 2 }, { 1, 3 } }), 0.2,
                   { { 0, 1 }, { 0, 1 }, { 1, -2.5 } }, 2.0, 0.2 },
        ApplyCase{ "ExtendAtStart", true, false, pitchCurve({ { 0, 0 }, { 1, 1 } }), 1.0,
                   { { 0, -3.5 }, { 0.2, 0 }, { 0.2, 0 }, { 1, 1 } }, 1.75, 1.25 },
        ApplyCase{ "ExtendAtEnd", true, true, pitchCurve({ { 0, 0 }, { 1, 1 } }), 1.0,
                   { { 0, 0 }, { 0.8, 1 }, { 0.8, 1 }, { 0.8, 1 }, { 1, -2.5 } }, 2.0, 1.25 },
        ApplyCase{ "ExtendAtEndNoPoints", true, true, {}, 1.0,
                   { { 0, 0 }, { 0.8, 0 }, { 0.8, 0 }, { 1, -3.5 } }, 2.0, 1.25 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RampGenerator, ExtendScalesHandlesOfTheNotesPoints)
{
    auto pts = pitchCurve({ { 0, 0 }, { 0.5, 1 } });
    pts[1].hix = -0.1;
    pts[1].hox = 0.2;
    pts[1].hiy = 0.3;
    RampSettings s;
    s.extendMidi = true;
    const RampedNote r = applyRampToNote(pts, 0.0, 1.0, 0, s);
    // h = 1 / 1.25 = 0.8; the note's points follow the ramp's 0.2.
    ASSERT_EQ(r.points.size(), 4u);
    // Index 3 is the note's second point, after two ramp points and the note's first: 0.2 + 0.5 *
    // 0.8 = 0.6. Handles shrink by 0.8 in time only; their pitch part stays at 0.3.
    EXPECT_DOUBLE_EQ(r.points[3].t, 0.6);
    EXPECT_DOUBLE_EQ(r.points[3].hix, -0.08);
    EXPECT_DOUBLE_EQ(r.points[3].hox, 0.16000000000000003);
    EXPECT_DOUBLE_EQ(r.points[3].hiy, 0.3);
}

struct FactorCase
{
    int index;
    int seed;
    int raw;  // the low 16 bits of the hash
};

class RampDepthFactor : public ::testing::TestWithParam<FactorCase>
{
};

// The factor is the low 16 bits over 65535, so it runs from 0 to 1 with both ends possible. The
// table fixes the hash itself: a different one would change the ramps a stored seed gives.
TEST_P(RampDepthFactor, HashOfIndexAndSeed)
{
    EXPECT_DOUBLE_EQ(rampDepthFactor(GetParam().index, GetParam().seed), GetParam().raw / 65535.0);
}

// Negative indices and seeds and the largest int are legal input. Index 0 with seed 0 gives
// exactly 0, which would leave no depth.
INSTANTIATE_TEST_SUITE_P(Values, RampDepthFactor,
                         ::testing::Values(FactorCase{ 0, 0, 0 }, FactorCase{ 0, 1, 7079 }, FactorCase{ 1, 0, 57720 },
                                           FactorCase{ 1, 12345, 39071 }, FactorCase{ 7, -1, 23623 },
                                           FactorCase{ -3, 99, 11690 }, FactorCase{ 2, 2147483647, 6952 }));

TEST(RampGenerator, RandomDepthPullsTheRampTowardTheJunction)
{
    RampSettings s;
    s.randomDepth = true;
    s.randomSeed = 12345;
    const auto pts = pitchCurve({ { 0, 1 }, { 1, 1 } });
    // Index 1 with seed 12345 gives 39071 / 65535, about 0.596, so the ramp begins near 1 - 3.5 *
    // 0.596 = -1.09 instead of -2.5.
    const double g = rampDepthFactor(1, 12345);
    const RampedNote r = applyRampToNote(pts, 0.0, 1.0, 1, s);
    // C = 1; the ramp's -3.5 below C shrinks by g; the note's own point stays.
    expectPoints(r.points, { { 0, 1 - 3.5 * g }, { 0.25, 1 }, { 1, 1 } });

    // Same seed and index: same factor; another index: another one.
    expectPoints(applyRampToNote(pts, 0.0, 1.0, 1, s).points, { { 0, 1 - 3.5 * g }, { 0.25, 1 }, { 1, 1 } });
    EXPECT_NE(applyRampToNote(pts, 0.0, 1.0, 0, s).points[0].p, r.points[0].p);

    // A factor of 0.999 or more counts as 1 (index 0, seed 322 gives 0.99934).
    s.randomSeed = 322;
    // Without that rule the ramp would begin at about -2.4977, and the exact -2.5 expected next
    // would fail.
    ASSERT_GE(rampDepthFactor(0, 322), 0.999);
    expectPoints(applyRampToNote(pts, 0.0, 1.0, 0, s).points, { { 0, -2.5 }, { 0.25, 1 }, { 1, 1 } });
}

TEST(RampGenerator, WritingIntoANoteRemapsAnchorsWhenTheCountChanged)
{
    NoteData n = toolstest::note(60, 1.0, 1.0);
    n.PP = pitchCurve({ { 0, 0 }, { 0.6, 1 }, { 1, 1 } });
    NoteLfo r;
    r.t0 = 0.6;
    r.t1 = 1.0;
    // ai0 and ai1 are indices into the pitch points, here those at 0.6 and 1.0. Adding a point in
    // front without moving the indices would tie the LFO to the wrong points.
    r.ai0 = 1;
    r.ai1 = 2;
    n.LFO.push_back(r);
    // The ramp is worked out from this copy, since the call rewrites n.PP.
    const PitchPointList before = n.PP;

    RampSettings s;
    applyRampToNote(n, before, 1.0, 1.0, 0, s);
    // The ramp's two points replace the one at 0: the anchors follow their points.
    ASSERT_EQ(n.PP.size(), 4u);
    EXPECT_EQ(n.LFO[0].ai0, 2);
    EXPECT_EQ(n.LFO[0].ai1, 3);
    EXPECT_DOUBLE_EQ(n.start, 1.0);
}

TEST(RampGenerator, BadInputGivesTheNoteBack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto pts = pitchCurve({ { 0, 1 }, { 1, 2 } });
    struct Case
    {
        double start, length, time;
    };
    // Each bad value is tried with and without extending, because extending also changes start and
    // length and must not do so here.
    for (const Case c : { Case{ 0, 0, 0.25 }, Case{ 0, -1, 0.25 }, Case{ 0, nan, 0.25 }, Case{ nan, 1, 0.25 },
                          Case{ 0, 1, nan }, Case{ 0, 1, -0.5 } })
    {
        for (const bool extend : { false, true })
        {
            RampSettings s;
            s.rampTime = c.time;
            s.extendMidi = extend;
            const RampedNote r = applyRampToNote(pts, c.start, c.length, 0, s);
            ASSERT_EQ(r.points.size(), 2u);
            EXPECT_EQ(r.points[1].p, 2.0);
            // NaN is not equal to itself, so the length can be compared only when it is a number.
            if (!std::isnan(c.length))
            {
                EXPECT_EQ(r.len, c.length);
            }
        }
    }
}

struct TimeTextCase
{
    double beats;
    double tempo;
    const char* text;
};

class RampTimeText : public ::testing::TestWithParam<TimeTextCase>
{
};

TEST_P(RampTimeText, Formats)
{
    EXPECT_EQ(formatRampTime(GetParam().beats, GetParam().tempo), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RampTimeText,
    ::testing::Values(TimeTextCase{ 0.25, 120, "125ms" }, TimeTextCase{ 1.0 / 32.0, 120, "16ms" },
                      TimeTextCase{ 0.125, 120, "63ms" }, TimeTextCase{ 1, 120, "500ms" },
                      TimeTextCase{ 1.998, 120, "999ms" },
                      TimeTextCase{ 2, 120, "1.0s" }, TimeTextCase{ 3, 120, "1.5s" }, TimeTextCase{ 2.5, 120, "1.25s" },
                      TimeTextCase{ 4, 120, "2.0s" }, TimeTextCase{ 19.995, 120, "10.0s" },
                      TimeTextCase{ 24, 120, "12.0s" }, TimeTextCase{ 1, 60, "1.0s" }, TimeTextCase{ 0.25, 90, "167ms" },
                      TimeTextCase{ 0.25, 0, "125ms" }, TimeTextCase{ 0.25, -30, "125ms" },
                      TimeTextCase{ 0.25, std::numeric_limits<double>::quiet_NaN(), "125ms" },
                      TimeTextCase{ std::numeric_limits<double>::quiet_NaN(), 120, "0ms" }));

}  // namespace
}  // namespace tq
