#include "model/NoteData.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(NoteRecords, NewNoteHasDocumentedDefaults)
{
    const NoteData n;
    EXPECT_EQ(n.nn, 60);
    EXPECT_EQ(n.start, 0.0);
    EXPECT_EQ(n.len, 1.0);
    EXPECT_EQ(n.vel, 100);
    EXPECT_EQ(n.relVel, 64);
    EXPECT_EQ(n.colA, 0xff22c55eu);
    EXPECT_EQ(n.colB, 0xff16a34au);
    EXPECT_EQ(n.ptCol, 0xfffbbf24u);
    EXPECT_EQ(n.opac, 1.0f);
    EXPECT_EQ(n.lineW, -1.0f);
    EXPECT_EQ(n.exprCCLane, -1);
    EXPECT_EQ(n.endOverride, -1.0);
    EXPECT_EQ(n.curveOrigin, -1.0);
    EXPECT_FALSE(n.chop);
    EXPECT_EQ(n.chopSettings.mode, 0);
    EXPECT_EQ(n.chopSettings.slices, 4);
    EXPECT_EQ(n.chopSettings.gap, 0.1);
    EXPECT_TRUE(n.chopSettings.curve);
    EXPECT_EQ(n.chopSettings.rs, 0.0);
    EXPECT_EQ(n.chopSettings.re, 1.0);
    EXPECT_EQ(n.chopSettings.ra0, -1);
    EXPECT_EQ(n.chopSettings.ra1, -1);
    EXPECT_EQ(n.getEnd(), 1.0);
}

TEST(NoteRecords, CopyIsDeep)
{
    NoteData a;
    a.PP.push_back({0.5, 2.0});
    a.LFO.emplace_back();
    a.LFO[0].GP.push_back({0.1, 1.0});
    NoteData b = a;
    b.PP[0].p = 7.0;
    b.LFO[0].GP[0].v = 9.0;
    EXPECT_EQ(a.PP[0].p, 2.0);
    EXPECT_EQ(a.LFO[0].GP[0].v, 1.0);
}

TEST(NoteRecords, HandlesAreDetectedByExactComparison)
{
    PitchPoint p;
    EXPECT_FALSE(p.hasHandles());
    p.hoy = 1e-300;
    EXPECT_TRUE(p.hasHandles());
}

}  // namespace
}  // namespace tq
