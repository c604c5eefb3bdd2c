/*
 * Tests how one note becomes several detuned voices. unisonVoiceOffsets spreads the voices' pitch
 * offsets evenly, and generateUnisonVoices applies one offset to each copy of the note. Without an
 * envelope the offset shifts the pitch points and LFO regions by a constant. With one, the offset
 * is scaled along the note, points may be inserted, and each LFO region has its anchors found
 * again and its points expanded anew. The tests follow these paths in that order.
 */
#include "tools/generators/DetunedUnison.h"

#include "ToolNotes.h"
#include "model/CurveEval.h"
#include "voice/engine/LfoExpansion.h"

#include <gtest/gtest.h>

#include <limits>

namespace tq
{
namespace
{

using toolstest::note;
using toolstest::pitchCurve;

// Input and expected offsets for one voice count; fewer than two voices expect an empty list.
struct OffsetCase
{
    int voices;
    double detune;
    std::vector<double> expected;
};

class UnisonOffsets : public ::testing::TestWithParam<OffsetCase>
{
};

// Neighbouring offsets are 2 x detune / (voices - 1) apart: four voices at detune 1 step by 2 / 3,
// giving -1, -1/3, 1/3 and 1.
TEST_P(UnisonOffsets, EvenGridFromMinusToPlusDetune)
{
    const auto& c = GetParam();
    const auto got = unisonVoiceOffsets(c.voices, c.detune);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_DOUBLE_EQ(got[k], c.expected[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Counts, UnisonOffsets,
                         ::testing::Values(OffsetCase{ 5, 1.0, { -1, -0.5, 0, 0.5, 1 } },
                                           OffsetCase{ 4, 1.0, { -1, -1.0 / 3.0, 1.0 / 3.0, 1 } },
                                           OffsetCase{ 3, 2.0, { -2, 0, 2 } },
                                           OffsetCase{ 2, 0.5, { -0.5, 0.5 } },
                                           OffsetCase{ 7, 0.3, { -0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3 } },
                                           OffsetCase{ 1, 1.0, {} },
                                           OffsetCase{ 0, 1.0, {} },
                                           OffsetCase{ -4, 1.0, {} }));

// Compared exactly, not within a tolerance, because a centre voice with offset 0 takes the flat
// path even under an envelope; a rounding residue would not count as 0.
TEST(DetunedUnison, CentreVoiceOfAnOddCountIsExactlyZero)
{
    for (const int n : { 3, 5, 7, 9 })
        EXPECT_EQ(unisonVoiceOffsets(n, 0.37)[static_cast<std::size_t>(n / 2)], 0.0) << n;
}

struct SingleCase
{
    int voices;
    double detune;
};

class UnisonSingleCopy : public ::testing::TestWithParam<SingleCase>
{
};

// With nothing to spread, the result is a single copy that keeps its group and pitch points. Only
// the id is reset to 0.
TEST_P(UnisonSingleCopy, NoDetuningGivesOneCopyWithItsGroup)
{
    NoteData src = note(62, 1.5, 2.0);
    src.id = 31;
    src.sgrp = 6;
    src.PP = pitchCurve({ { 0, 1 }, { 1, 0 } });
    const auto out = generateUnisonVoices(src, GetParam().voices, GetParam().detune, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0);
    EXPECT_EQ(out[0].sgrp, 6);
    ASSERT_EQ(out[0].PP.size(), 2u);
    EXPECT_EQ(out[0].PP[0].p, 1.0);
}

// The rows cover both reasons for a single copy: fewer than two voices, and a detune that is zero,
// tiny, negative or not finite.
INSTANTIATE_TEST_SUITE_P(Counts, UnisonSingleCopy,
                         ::testing::Values(SingleCase{ 1, 1.0 }, SingleCase{ 0, 1.0 }, SingleCase{ -3, 1.0 },
                                           SingleCase{ 3, 0.0 }, SingleCase{ 3, 0.00009 }, SingleCase{ 3, -2.0 },
                                           SingleCase{ 3, std::numeric_limits<double>::quiet_NaN() },
                                           SingleCase{ 3, std::numeric_limits<double>::infinity() }));

TEST(DetunedUnison, FlatVoicesWithoutPitchPoints)
{
    NoteData src = note(60, 0, 1);
    src.id = 4;
    src.sgrp = 2;
    const auto out = generateUnisonVoices(src, 3, 2.0, {});
    ASSERT_EQ(out.size(), 3u);
    const double offsets[] = { -2, 0, 2 };
    for (std::size_t k = 0; k < 3; ++k)
    {
        // Real voices lose both the id and the group of the source, unlike the single copy, which
        // keeps its group.
        EXPECT_EQ(out[k].id, 0);
        EXPECT_EQ(out[k].sgrp, 0);
        EXPECT_DOUBLE_EQ(out[k].start, 0.0);
        EXPECT_EQ(out[k].nn, 60);
        // A note without pitch points has nothing to shift, so each voice gets a point at 0 and
        // one at 1 that both hold the offset, the centre voice included.
        ASSERT_EQ(out[k].PP.size(), 2u);
        EXPECT_EQ(out[k].PP[0].t, 0.0);
        EXPECT_EQ(out[k].PP[1].t, 1.0);
        EXPECT_EQ(out[k].PP[0].p, offsets[k]);
        EXPECT_EQ(out[k].PP[1].p, offsets[k]);
    }
}

// Everything that holds a pitch moves by the offset: point values, the region's p0 and p1, and its
// expanded points. Times stay put, and so do the handles, which are relative to their point.
TEST(DetunedUnison, FlatVoicesShiftPointsAndLfoRegions)
{
    NoteData src = note(60, 0, 1);
    src.PP = pitchCurve({ { 0, 0.5 }, { 0.4, 1.0 }, { 1, 0 } });
    src.PP[1].hox = 0.1;
    src.PP[1].hoy = 0.2;
    NoteLfo r;
    r.t0 = 0.4;
    r.t1 = 1.0;
    r.p0 = 1.0;
    r.p1 = 0.0;
    r.GP = toolstest::ccCurve({ { 0.4, 1.0 }, { 0.7, 2.0 }, { 1.0, 0.0 } });
    src.LFO.push_back(r);

    const auto out = generateUnisonVoices(src, 2, 0.5, {});
    ASSERT_EQ(out.size(), 2u);
    const double offsets[] = { -0.5, 0.5 };
    for (std::size_t k = 0; k < 2; ++k)
    {
        const double f = offsets[k];
        ASSERT_EQ(out[k].PP.size(), 3u);
        EXPECT_DOUBLE_EQ(out[k].PP[0].p, 0.5 + f);
        EXPECT_DOUBLE_EQ(out[k].PP[1].p, 1.0 + f);
        EXPECT_DOUBLE_EQ(out[k].PP[1].t, 0.4);
        EXPECT_DOUBLE_EQ(out[k].PP[1].hoy, 0.2);
        const NoteLfo& g = out[k].LFO[0];
        EXPECT_DOUBLE_EQ(g.p0, 1.0 + f);
        EXPECT_DOUBLE_EQ(g.p1, f);
        EXPECT_DOUBLE_EQ(g.GP[1].v, 2.0 + f);
        EXPECT_DOUBLE_EQ(g.GP[1].t, 0.7);
    }
}

TEST(DetunedUnison, EnvelopeOnANoteWithoutPitchPoints)
{
    PitchPointList env = pitchCurve({ { 0, -0.3 }, { 0.5, 0.5 }, { 1, 1.7 } });
    env[1].hix = -0.1;
    env[1].hiy = 0.2;
    env[1].hox = 0.1;
    env[1].hoy = -0.4;
    env[1].broken = true;
    // Set to a non-zero value so that the check at the end shows it is not carried over to the
    // voice.
    env[2].org = 1;

    const auto out = generateUnisonVoices(note(60, 0, 1), 3, 2.0, env);
    ASSERT_EQ(out.size(), 3u);

    // The centre voice (offset 0) takes the flat path.
    ASSERT_EQ(out[1].PP.size(), 2u);
    EXPECT_EQ(out[1].PP[0].p, 0.0);

    const auto& low = out[0].PP;
    ASSERT_EQ(low.size(), 3u);
    EXPECT_DOUBLE_EQ(low[0].p, 0.0);   // -0.3 acts as 0
    EXPECT_DOUBLE_EQ(low[1].p, -1.0);  // 0.5 x -2
    EXPECT_DOUBLE_EQ(low[2].p, -2.0);  // 1.7 acts as 1
    EXPECT_DOUBLE_EQ(low[1].hix, -0.1);
    EXPECT_DOUBLE_EQ(low[1].hiy, -0.4);
    EXPECT_DOUBLE_EQ(low[1].hox, 0.1);
    EXPECT_DOUBLE_EQ(low[1].hoy, 0.8);
    EXPECT_TRUE(low[1].broken);
    EXPECT_FALSE(low[0].broken);
    EXPECT_EQ(low[2].org, 0);
}

// An envelope of 1 throughout must match the plain shift. Its points at 0 and 1 coincide with
// source points, so none are inserted and the voice keeps three.
TEST(DetunedUnison, DefaultEnvelopeShiftsEveryPointAndAddsNone)
{
    NoteData src = note(60, 0, 1);
    src.PP = pitchCurve({ { 0, 0 }, { 0.3, 1 }, { 1, -1 } });
    const auto out = generateUnisonVoices(src, 2, 1.0, pitchCurve({ { 0, 1 }, { 1, 1 } }));
    ASSERT_EQ(out.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
    {
        const double f = k == 0 ? -1.0 : 1.0;
        ASSERT_EQ(out[k].PP.size(), 3u);
        EXPECT_DOUBLE_EQ(out[k].PP[0].p, f);
        EXPECT_DOUBLE_EQ(out[k].PP[1].p, 1 + f);
        EXPECT_DOUBLE_EQ(out[k].PP[2].p, -1 + f);
    }
}

// Time of the source's middle point, and how many points the voice should end up with beside an
// envelope point at 0.5.
struct CrowdCase
{
    double existing;
    std::size_t points;
};

class UnisonEnvelopeCrowding : public ::testing::TestWithParam<CrowdCase>
{
};

TEST_P(UnisonEnvelopeCrowding, EnvelopePointAddedOnlyWhereRoom)
{
    NoteData src = note(60, 0, 1);
    src.PP = pitchCurve({ { 0, 0 }, { GetParam().existing, 1 }, { 1, 1 } });
    const auto env = pitchCurve({ { 0, 1 }, { 0.5, 0.5 }, { 1, 1 } });
    const auto out = generateUnisonVoices(src, 2, 1.0, env);
    const auto& pts = out[1].PP;
    ASSERT_EQ(pts.size(), GetParam().points);
    // Inserted points must leave the times in ascending order.
    for (std::size_t k = 1; k < pts.size(); ++k)
        EXPECT_LE(pts[k - 1].t, pts[k].t);
    if (pts.size() == 4)
    {
        // Source value at 0.5 plus half the offset, sorted into place.
        EXPECT_DOUBLE_EQ(pts[1].t, 0.5);
        EXPECT_NEAR(pts[1].p, evaluatePitchCurve(src.PP, 0.5) + 0.5, 1e-12);
    }
}

// A source point 0.003 away on either side suppresses the envelope point; one 0.006 away leaves
// room for it.
INSTANTIATE_TEST_SUITE_P(Times, UnisonEnvelopeCrowding,
                         ::testing::Values(CrowdCase{ 0.503, 3 }, CrowdCase{ 0.497, 3 }, CrowdCase{ 0.506, 4 },
                                           CrowdCase{ 0.8, 4 }));

TEST(DetunedUnison, EnvelopeVoicesReexpandTheirLfoRegions)
{
    NoteData src = note(60, 0, 2);
    src.PP = pitchCurve({ { 0, 0 }, { 0.2, 1 }, { 0.8, 1 }, { 1, 0 } });
    NoteLfo r;
    r.t0 = 0.2;
    r.t1 = 0.8;
    r.ai0 = 1;
    r.ai1 = 2;
    r.p0 = 1;
    r.p1 = 1;
    r.cy = 3;
    r.dp = 0.5;
    // The source region has no expanded points of its own, so those found in the voice must have
    // been generated.
    r.SP = toolstest::ccCurve({ { 0, 0 }, { 0.25, 1 }, { 0.75, -1 }, { 1, 0 } });
    src.LFO.push_back(r);

    const auto env = pitchCurve({ { 0, 0 }, { 0.5, 1 }, { 1, 1 } });
    const auto out = generateUnisonVoices(src, 2, 1.0, env);
    ASSERT_EQ(out.size(), 2u);
    const NoteData& v = out[1];

    // 0.5 is inserted between the anchors, which move to indices 1 and 3.
    ASSERT_EQ(v.PP.size(), 5u);
    const NoteLfo& g = v.LFO[0];
    EXPECT_EQ(g.ai0, 1);
    EXPECT_EQ(g.ai1, 3);
    EXPECT_DOUBLE_EQ(g.t0, 0.2);
    EXPECT_DOUBLE_EQ(g.t1, 0.8);
    EXPECT_DOUBLE_EQ(g.p0, evaluatePitchCurve(v.PP, 0.2));
    EXPECT_DOUBLE_EQ(g.p1, evaluatePitchCurve(v.PP, 0.8));
    // The envelope climbs from 0 to 1 over the first half, so at 0.2 it is 0.4; with offset 1 the
    // source pitch of 1 becomes 1.4.
    EXPECT_NEAR(g.p0, 1.0 + 0.4, 1e-12);

    const PitchPointList curve = v.PP;
    // The expected points come from the same expansion function, fed with the finished voice's
    // region and curve. This shows that the expansion used the detuned curve and the moved
    // anchors; it says nothing about the expansion's own shape.
    const CCPointList expected = expandLfoSegmentToPoints(g, [curve](double x) { return evaluatePitchCurve(curve, x); });
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(g.GP.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(g.GP[k].t, expected[k].t);
        EXPECT_DOUBLE_EQ(g.GP[k].v, expected[k].v);
    }
}

// The anchor indices name points at 0 and 1, which do not match the region's times of 0.3 and 0.9.
// Each end then looks for the nearest point: 0.03 away is close enough to snap to, 0.1 is not.
TEST(DetunedUnison, LostAnchorsKeepTheSpanUnlessAPointIsNear)
{
    NoteData src = note(60, 0, 1);
    src.PP = pitchCurve({ { 0, 0 }, { 0.33, 1 }, { 1, 0 } });
    NoteLfo r;
    r.t0 = 0.3;   // no point within 0.001: the anchor is lost
    r.t1 = 0.9;
    r.ai0 = 0;
    r.ai1 = 2;
    src.LFO.push_back(r);

    const auto out = generateUnisonVoices(src, 2, 1.0, pitchCurve({ { 0, 1 }, { 1, 1 } }));
    const NoteLfo& g = out[0].LFO[0];
    EXPECT_DOUBLE_EQ(g.t0, 0.33);  // nearest point, 0.03 away
    EXPECT_DOUBLE_EQ(g.t1, 0.9);   // nearest is 0.1 away: stays
    // The start now sits on the point at 0.33, whose pitch of 1 plus the first voice's offset of
    // -1 gives 0.
    EXPECT_NEAR(g.p0, 0.0, 1e-12);
}

}  // namespace
}  // namespace tq
