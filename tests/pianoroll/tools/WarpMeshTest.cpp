// The warp mesh on its own: the map and its inverse, slices that keep the surface, the hit
// test's order and radii, and the step history.

#include "pianoroll/tools/WarpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq::test
{
namespace
{

// A mesh over beats 2..6 and pitches 58..62, undeformed.
WarpMesh makeMesh()
{
    WarpMesh m;
    m.beatStart = 2.0;
    m.beatEnd = 6.0;
    m.pitchLow = 58.0;
    m.pitchHigh = 62.0;
    m.layOutUndeformed();
    m.active = true;
    return m;
}

// 50 px per beat, 10 px per semitone, pitch up the screen.
ScreenPoint toScreen (double beat, double pitch)
{
    return { static_cast<float> (100.0 + beat * 50.0), static_cast<float> (800.0 - pitch * 10.0) };
}

// A mesh bent by hand: interior nodes moved and two curved nodes.
WarpMesh makeBentMesh()
{
    auto m = makeMesh();
    m.addSlice (true, 0.4);
    m.addSlice (false, 0.6);
    m.node (1, 1) = m.node (1, 1) + MeshPoint { 0.3, 0.4 };
    m.node (2, 2) = m.node (2, 2) + MeshPoint { -0.2, 0.3 };
    auto& h = m.getNodeHandles (1, 1);
    h.curved = true;
    h.right = { 0.5, 0.4 };
    h.left = { -0.4, -0.2 };
    h.up = { 0.1, 0.5 };
    h.down = { -0.1, -0.4 };
    auto& k = m.getNodeHandles (2, 0);
    k.curved = true;
    k.left = { -0.3, 0.3 };
    k.up = { 0.2, 0.4 };
    return m;
}

std::vector<MeshPoint> sampleSurface (const WarpMesh& m)
{
    std::vector<MeshPoint> out;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            out.push_back (m.warpPoint (i / 10.0, j / 10.0));
    return out;
}

TEST (WarpMeshTest, MapsWithoutNodesOverTheBoundsAndBilinearlyOverAGrid)
{
    WarpMesh empty;
    const auto p = empty.warpPoint (0.25, 0.5);
    EXPECT_DOUBLE_EQ (p.beat, 0.25);
    EXPECT_DOUBLE_EQ (p.pitch, 60.0);
    double u = 0, v = 0;
    ASSERT_TRUE (empty.unwarpPoint (0.25, 60.0, u, v));
    EXPECT_DOUBLE_EQ (u, 0.25);
    EXPECT_DOUBLE_EQ (v, 0.5);

    auto m = makeMesh();
    EXPECT_DOUBLE_EQ (m.warpPoint (0.5, 0.5).beat, 4.0);
    EXPECT_DOUBLE_EQ (m.warpPoint (0.5, 0.5).pitch, 60.0);
    m.node (1, 1).beat += 1.0;  // bilinear weight 0.25 at the centre
    EXPECT_DOUBLE_EQ (m.warpPoint (0.5, 0.5).beat, 4.25);
    EXPECT_DOUBLE_EQ (m.warpPoint (1.2, 0.0).beat, 6.8);  // extrapolated from the last column
}

TEST (WarpMeshTest, AValueOnASliceBelongsToTheCellLeftOfIt)
{
    auto m = makeMesh();
    m.addSlice (true, 0.5);
    m.node (1, 0).beat += 1.0;  // the slice's bottom node
    m.node (2, 0).beat += 3.0;  // the right cell's corner only
    // at u = 0.5 the left cell gives exactly the slice node, the right one would too; at
    // u just right of it the right cell's corner starts to count
    EXPECT_DOUBLE_EQ (m.warpPoint (0.5, 0.0).beat, 5.0);
    EXPECT_GT (m.warpPoint (0.5001, 0.0).beat, 5.0);
}

TEST (WarpMeshTest, UnwarpInvertsWarpOnDeformedAndCurvedMeshes)
{
    auto straight = makeMesh();
    straight.addSlice (true, 0.4);
    straight.node (1, 1) = straight.node (1, 1) + MeshPoint { 0.4, 0.6 };
    const auto bent = makeBentMesh();
    for (const WarpMesh* m : { static_cast<const WarpMesh*> (&straight), static_cast<const WarpMesh*> (&bent) })
        for (const auto& [u, v] : { std::pair { 0.1, 0.1 }, std::pair { 0.5, 0.5 }, std::pair { 0.35, 0.8 },
                                   std::pair { 0.9, 0.3 }, std::pair { 0.62, 0.97 } })
        {
            const auto w = m->warpPoint (u, v);
            double uu = -1, vv = -1;
            ASSERT_TRUE (m->unwarpPoint (w.beat, w.pitch, uu, vv)) << u << "," << v;
            EXPECT_NEAR (uu, u, 1e-6);
            EXPECT_NEAR (vv, v, 1e-6);
        }
}

TEST (WarpMeshTest, AddingAndRemovingSlicesKeepTheSurface)
{
    struct Case { bool isTime; double position; };
    // a deformed straight mesh: the split cells are the same bilinear surface
    auto deformed = makeMesh();
    deformed.addSlice (true, 0.4);
    deformed.addSlice (false, 0.6);
    deformed.node (1, 1) = deformed.node (1, 1) + MeshPoint { 0.3, 0.4 };
    deformed.node (2, 2) = deformed.node (2, 2) + MeshPoint { -0.2, 0.3 };
    deformed.node (0, 1) = deformed.node (0, 1) + MeshPoint { 0.1, -0.2 };
    for (const auto c : { Case { true, 0.25 }, Case { true, 0.7 }, Case { false, 0.3 }, Case { false, 0.85 } })
    {
        auto m = deformed;
        const auto before = sampleSurface (m);
        const size_t slices = (c.isTime ? m.timeSlices : m.pitchSlices).size();
        m.addSlice (c.isTime, c.position);
        ASSERT_EQ ((c.isTime ? m.timeSlices : m.pitchSlices).size(), slices + 1);
        ASSERT_EQ (m.nodes.size(), static_cast<size_t> (m.columns() * m.rows()));
        ASSERT_EQ (m.nodeHandles.size(), m.nodes.size());
        const auto after = sampleSurface (m);
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_NEAR (after[i].beat, before[i].beat, 1e-9);
            EXPECT_NEAR (after[i].pitch, before[i].pitch, 1e-9);
        }
        // removing a slice that was never deformed gives back the same surface too
        const auto& list = c.isTime ? m.timeSlices : m.pitchSlices;
        const int added = static_cast<int> (std::find (list.begin(), list.end(), c.position) - list.begin());
        m.removeSlice (c.isTime, added);
        const auto removed = sampleSurface (m);
        for (size_t i = 0; i < removed.size(); ++i)
        {
            EXPECT_NEAR (removed[i].beat, before[i].beat, 1e-9);
            EXPECT_NEAR (removed[i].pitch, before[i].pitch, 1e-9);
        }
    }
}

TEST (WarpMeshTest, SplittingACurvedEdgeBetweenTwoCurvedNodesKeepsItsShape)
{
    auto m = makeMesh();
    WarpNodeHandles a, b;
    a.curved = b.curved = true;
    a.right = { 1.0, 1.5 };
    b.left = { -1.2, -0.8 };
    m.getNodeHandles (0, 0) = a;
    m.getNodeHandles (1, 0) = b;
    m.addSlice (true, 0.3);
    ASSERT_TRUE (m.getNodeHandles (1, 0).curved);
    // every old sample lies on one of the two new halves (its own u maps through the cells)
    for (int i = 0; i <= 40; ++i)
    {
        const auto p = m.warpPoint (i / 40.0, 0.0);
        auto old = makeMesh();
        old.getNodeHandles (0, 0) = a;
        old.getNodeHandles (1, 0) = b;
        const auto q = old.warpPoint (i / 40.0, 0.0);
        EXPECT_NEAR (p.beat, q.beat, 1e-9);
        EXPECT_NEAR (p.pitch, q.pitch, 1e-9);
    }
}

TEST (WarpMeshTest, AddSliceClampsAndRefusesNeighbours)
{
    auto m = makeMesh();
    m.addSlice (true, 0.005);
    ASSERT_EQ (m.timeSlices, (std::vector<double> { 0.02 }));
    m.addSlice (true, 0.025);
    EXPECT_EQ (m.timeSlices.size(), 1u);
    m.addSlice (true, 0.031);
    EXPECT_EQ (m.timeSlices.size(), 2u);
    m.removeSlice (true, 5);  // out of range: nothing
    m.removeSlice (false, 0);
    EXPECT_EQ (m.timeSlices.size(), 2u);
    EXPECT_EQ (m.nodes.size(), 8u);
}

TEST (WarpMeshTest, RemovingTheOnlySliceKeepsTheCornerNodes)
{
    auto m = makeMesh();
    m.addSlice (true, 0.5);
    m.node (0, 0).beat = 1.0;
    m.node (1, 1).pitch = 70.0;
    m.removeSlice (true, 0);
    ASSERT_EQ (m.nodes.size(), 4u);
    EXPECT_DOUBLE_EQ (m.node (0, 0).beat, 1.0);
    EXPECT_DOUBLE_EQ (m.node (1, 1).pitch, 62.0);
}

TEST (WarpMeshTest, HitTestPrecedenceAndRadii)
{
    auto m = makeMesh();
    const MeshToScreen ts = toScreen;
    const auto corner = toScreen (2.0, 58.0);  // node (0, 0)
    struct Case { float dx, dy; int nodeCol, timeLine, pitchLine; bool rotate, inside; };
    const Case cases[] = {
        { 8.5f, 0.0f, 0, -1, -1, false, false },    // a corner counts within 9 px
        { -10.0f, 10.0f, -1, -1, -1, true, false },  // outside the outline: the rotate ring
        { -20.0f, 18.0f, -1, -1, -1, false, false }, // 27 px away: nothing
        { 40.0f, 3.0f, -1, -1, 0, false, false },    // near the bottom border
        { 3.0f, -20.0f, -1, 0, -1, false, true },    // near the left border, inside
        { 60.0f, -20.0f, -1, -1, -1, false, true },  // inside, on no line
    };
    for (const auto& c : cases)
    {
        const auto h = m.hitTest (ts, corner.x + c.dx, corner.y + c.dy);
        EXPECT_EQ (h.nodeCol, c.nodeCol) << c.dx << "," << c.dy;
        EXPECT_EQ (h.timeLine, c.timeLine) << c.dx << "," << c.dy;
        EXPECT_EQ (h.pitchLine, c.pitchLine) << c.dx << "," << c.dy;
        EXPECT_EQ (h.rotate, c.rotate) << c.dx << "," << c.dy;
        EXPECT_EQ (h.inside, c.inside) << c.dx << "," << c.dy;
    }
    // an edge node counts within 8 px only
    m.addSlice (true, 0.5);
    const auto mid = toScreen (4.0, 58.0);
    EXPECT_EQ (m.hitTest (ts, mid.x + 7.9f, mid.y).nodeCol, 1);
    EXPECT_EQ (m.hitTest (ts, mid.x + 8.5f, mid.y).nodeCol, -1);

    // the nearest line wins, an interior one as much as a border
    EXPECT_EQ (m.hitTest (ts, mid.x + 3.0f, mid.y - 30.0f).timeLine, 1);
    const auto nearBottom = m.hitTest (ts, mid.x + 30.0f, mid.y - 2.0f);
    EXPECT_EQ (nearBottom.pitchLine, 0);
    EXPECT_EQ (nearBottom.timeLine, -1);
}

TEST (WarpMeshTest, HandlesComeFirstAndOnlyForTheSelectedCurvedNode)
{
    auto m = makeMesh();
    const MeshToScreen ts = toScreen;
    auto& h = m.getNodeHandles (1, 1);
    h.curved = true;
    h.right = { 0.4, 0.0 };
    h.up = { 0.0, 0.8 };
    h.left = { 0.0, 0.0 };  // lying on the node
    h.down = { 0.0, -1.0 };
    const auto n = toScreen (6.0, 62.0);
    EXPECT_EQ (m.hitTest (ts, n.x, n.y).nodeCol, 1);  // not selected: the node
    m.selectedNodeCol = m.selectedNodeRow = 1;
    const auto hit = m.hitTest (ts, n.x, n.y);
    EXPECT_EQ (hit.handle, static_cast<int> (warpLeft));
    EXPECT_EQ (hit.nodeCol, -1);
    const auto down = toScreen (6.0, 61.0);
    EXPECT_EQ (m.hitTest (ts, down.x, down.y + 2.0f).handle, static_cast<int> (warpDown));
}

TEST (WarpMeshTest, BordersWidenToSixteenPixelsAndTheLaterWinsATie)
{
    auto m = makeMesh();
    const MeshToScreen ts = toScreen;
    const auto c = toScreen (2.0, 58.0);
    WarpMeshHit hit;
    m.hitTestBorders (ts, c.x + 50.0f, c.y + 12.0f, hit);
    EXPECT_EQ (hit.pitchLine, 0);
    WarpMeshHit far;
    m.hitTestBorders (ts, c.x + 50.0f, c.y + 17.0f, far);
    EXPECT_EQ (far.pitchLine, -1);
    WarpMeshHit tie;  // 10 px from the left and the bottom border
    m.hitTestBorders (ts, c.x + 10.0f, c.y - 10.0f, tie);
    EXPECT_EQ (tie.pitchLine, 0);
    EXPECT_EQ (tie.timeLine, -1);
}

TEST (WarpMeshTest, HistoryKeepsSixtyFourStepsAndComparesCurvedOffsetsOnly)
{
    auto m = makeMesh();
    for (int i = 0; i < 65; ++i)
    {
        m.node (0, 0).beat = i;
        m.pushUndoStep();
    }
    ASSERT_EQ (m.undoSteps.size(), 64u);
    EXPECT_DOUBLE_EQ (m.undoSteps.front().nodes.front().beat, 1.0);

    const auto step = m.makeStep();
    EXPECT_TRUE (m.equalsStep (step));
    m.getNodeHandles (1, 0).right = { 5.0, 5.0 };  // uncurved: stored offsets do not count
    EXPECT_TRUE (m.equalsStep (step));
    m.getNodeHandles (1, 0).curved = true;
    EXPECT_FALSE (m.equalsStep (step));
    m.getNodeHandles (1, 0).curved = false;
    m.curveMode = 1;
    EXPECT_FALSE (m.equalsStep (step));
    m.applyStep (step);
    EXPECT_TRUE (m.equalsStep (step));
    EXPECT_EQ (m.curveMode, 0);
}

TEST (WarpMeshTest, ResetKeepsBoundsModeAndSnapToggles)
{
    auto m = makeMesh();
    m.curveMode = 1;
    m.tool.snapTime = false;
    m.tool.toolbarRect = { 1, 2, 3, 4 };
    m.pushUndoStep();
    m.reset();
    EXPECT_FALSE (m.active);
    EXPECT_TRUE (m.nodes.empty() && m.undoSteps.empty());
    EXPECT_TRUE (m.tool.toolbarRect.isEmpty());
    EXPECT_EQ (m.curveMode, 1);
    EXPECT_FALSE (m.tool.snapTime);
    EXPECT_DOUBLE_EQ (m.beatStart, 2.0);
    // an index outside the lists reads a rest record
    EXPECT_FALSE (m.getNodeHandles (5, 5).curved);
}

TEST (WarpMeshTest, DistanceToSegmentClampsAndHandlesAPoint)
{
    EXPECT_FLOAT_EQ (distanceToSegment ({ 5, 3 }, { 0, 0 }, { 10, 0 }), 3.0f);
    EXPECT_FLOAT_EQ (distanceToSegment ({ -3, 4 }, { 0, 0 }, { 10, 0 }), 5.0f);
    EXPECT_FLOAT_EQ (distanceToSegment ({ 3, 4 }, { 0, 0 }, { 0, 0 }), 5.0f);
}

} // namespace
} // namespace tq::test
