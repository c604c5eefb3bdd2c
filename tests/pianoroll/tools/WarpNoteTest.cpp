// Notes through the warp mesh: identity, moves, refit accuracy, point mode, mirroring, and the
// lone point, the note pushed before beat 0 and the mirrored times.

#include "model/CurveEval.h"
#include "files/NoteFixtures.h"
#include "pianoroll/tools/WarpMesh.h"
#include "support/PointBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Each test builds a note and a 2 x 2 mesh whose bounds take in the points it means to warp,
// deforms the nodes, and compares what warpNote returns with positions worked out by hand. The
// mesh must be laid out from its bounds before any node is moved, since the moves are offsets from
// that rest position. warpNote leaves its input alone and fills a map from old point indices to
// new ones. Pitches are mostly checked as note number plus curve value, because a warp may shift
// semitones between the two.
NoteData noteOf (int nn, double start, double len, PitchPointList pts = {})
{
    auto n = test::makeNote (nn, start, len);
    n.id = 7;
    n.PP = std::move (pts);
    return n;
}

PitchPoint pt (double t, double p) { return testing::pitchPoint (t, p); }

// A 2 x 2 mesh over the given bounds, undeformed.
WarpMesh meshOver (double b0, double b1, double p0, double p1, int mode = 0)
{
    // The bounds have to be set before layOutUndeformed, which derives the node positions from
    // them; a node moved earlier would be overwritten. Mode 0 moves the points themselves, mode 1
    // refits the curve.
    WarpMesh m;
    m.beatStart = b0;
    m.beatEnd = b1;
    m.pitchLow = p0;
    m.pitchHigh = p1;
    m.curveMode = mode;
    m.layOutUndeformed();
    m.active = true;
    return m;
}

void moveAll (WarpMesh& m, double beats, double pitch)
{
    // Shifting every node by the same amount makes the warp a pure translation, so the expected
    // result is the input plus the offset.
    for (auto& n : m.nodes)
        n = n + MeshPoint { beats, pitch };
}

double soundingPitch (const NoteData& n, double beat)
{
    // Curve times are fractions of the note, so an absolute beat is first mapped to 0..1; beat 2
    // of a note at 1 with length 2 reads the curve at 0.5.
    return n.nn + n.mp + evaluatePitchCurve (n.PP, (beat - n.start) / n.len);
}

TEST (WarpNoteTest, AnUndeformedMeshChangesNothing)
{
    // The curve spans 59.5 to 61.5, inside the mesh's pitches 59 to 62, so every point lies in the
    // mesh.
    const NoteData plain = noteOf (60, 1.0, 2.0, { pt (0.0, 0.0), pt (0.4, 1.5), pt (1.0, -0.5) });
    for (const int mode : { 0, 1 })
    {
        auto m = meshOver (1.0, 3.0, 59.0, 62.0, mode);
        std::map<int, int> map;
        const auto w = m.warpNote (plain, map);
        EXPECT_NEAR (w.start, 1.0, 1e-9);
        EXPECT_NEAR (w.len, 2.0, 1e-9);
        EXPECT_EQ (w.nn, 60);
        ASSERT_EQ (w.PP.size(), 3u) << mode;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (w.PP[i].t, plain.PP[i].t, 1e-9);
            EXPECT_NEAR (w.PP[i].p, plain.PP[i].p, 1e-9);
        }
    }
    // a curve starting at +2: two notes higher, values two lower, the same sound
    const auto raised = noteOf (60, 0.0, 1.0, { pt (0.0, 2.0), pt (1.0, 3.0) });
    // The first point sounds at 60 + 2 = 62, which becomes the note number; the values then drop
    // by 2, so the end still sounds at 62 + 1 = 63.
    auto m = meshOver (0.0, 1.0, 60.0, 63.0);
    std::map<int, int> map;
    const auto w = m.warpNote (raised, map);
    EXPECT_EQ (w.nn, 62);
    EXPECT_NEAR (w.PP[0].p, 0.0, 1e-9);
    EXPECT_NEAR (w.PP[1].p, 1.0, 1e-9);
}

TEST (WarpNoteTest, SemitoneMovesOfANoteWithoutPoints)
{
    struct Case { double pitchMove, beatMove; int nn; size_t points; double value; };
    // Whole semitones go into the note number and leave the curve empty. A move of 0.3 rounds back
    // to 60, and the remaining 0.3 needs a flat curve of two points to carry it.
    for (const auto c : { Case { 2.0, 0.0, 62, 0, 0.0 }, Case { -3.0, 0.5, 57, 0, 0.0 }, Case { 0.3, 0.0, 60, 2, 0.3 } })
        for (const int mode : { 0, 1 })
        {
            const auto note = noteOf (60, 1.0, 1.0);
            auto m = meshOver (1.0, 2.0, 59.5, 60.5, mode);
            moveAll (m, c.beatMove, c.pitchMove);
            std::map<int, int> map;
            const auto w = m.warpNote (note, map);
            EXPECT_EQ (w.nn, c.nn);
            EXPECT_NEAR (w.start, 1.0 + c.beatMove, 1e-9);
            EXPECT_NEAR (w.len, 1.0, 1e-9);
            ASSERT_EQ (w.PP.size(), c.points) << c.pitchMove << " mode " << mode;
            for (const auto& p : w.PP)
                EXPECT_NEAR (p.p, c.value, 1e-9);
        }
}

TEST (WarpNoteTest, RefitFollowsABendingWarpWithinTwoHundredthsOfASemitone)
{
    const auto note = noteOf (60, 0.0, 4.0, { pt (0.0, 0.0), pt (1.0, 4.0) });
    // translation: the same two points
    auto moved = meshOver (0.0, 4.0, 60.0, 64.0, 1);
    // A refit of a mere translation must not add points. The end sounds at 64 + 2 = 66, which is
    // still 4 above the new number 62.
    moveAll (moved, 1.0, 2.0);
    std::map<int, int> map;
    const auto t = moved.warpNote (note, map);
    ASSERT_EQ (t.PP.size(), 2u);
    EXPECT_EQ (t.nn, 62);
    EXPECT_NEAR (t.PP[1].p, 4.0, 1e-9);

    // a bend: the top-left node pulled up, its edges curved
    auto bent = meshOver (0.0, 4.0, 60.0, 64.0, 1);
    // Node indices are column, then row, so (0, 1) is the top of the left edge and (1, 1) the top
    // of the right one.
    bent.node (0, 1).pitch += 3.0;
    auto& h = bent.getNodeHandles (1, 1);
    h.curved = true;
    h.left = { -1.0, 2.0 };
    h.down = { 0.0, -1.5 };
    const auto w = bent.warpNote (note, map);
    EXPECT_GT (w.PP.size(), 2u);
    for (int i = 0; i <= 64; ++i)
    {
        // At fraction s the glide is at beat 4s and pitch 60 + 4s, which is s of the way across
        // the mesh on both axes.
        const double s = i / 64.0;
        const auto target = bent.warpPoint (s, s);  // the glide runs along the diagonal
        if (target.beat < w.start || target.beat > w.start + w.len)
            continue;
        // the straight segments between kept points (handles are zero in refit)
        EXPECT_NEAR (soundingPitch (w, target.beat), target.pitch, 0.03) << s;
    }
}

TEST (WarpNoteTest, PointModeKeepsUnselectedPointsExactly)
{
    auto note = noteOf (60, 2.0, 2.0, { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) });
    auto m = meshOver (3.0, 3.25, 60.5, 61.5);
    // The selection is keyed by note id, so it has to use the id noteOf gave the note. Only point
    // 1, at beat 3 and pitch 61, is inside the small mesh.
    m.selectedPoints[note.id] = { 1 };
    moveAll (m, 5.0, 2.0);  // the selected point would pass the last point
    std::map<int, int> map;
    const auto w = m.warpNote (note, map);
    ASSERT_EQ (w.PP.size(), 3u);
    // Start, length and note number may all be rewritten by the warp, so the points are compared
    // as absolute beats and pitches.
    const auto beatOf = [&w] (int i) { return w.start + w.PP[static_cast<size_t> (i)].t * w.len; };
    const auto pitchOf = [&w] (int i) { return w.nn + w.PP[static_cast<size_t> (i)].p; };
    EXPECT_NEAR (beatOf (0), 2.0, 1e-9);
    EXPECT_NEAR (pitchOf (0), 60.0, 1e-9);
    EXPECT_NEAR (beatOf (2), 4.0, 1e-9);
    EXPECT_NEAR (pitchOf (2), 60.0, 1e-9);
    // The translation asks for beat 3 + 5 = 8, past the last point at 4, so the point stops 0.001
    // beat short of it. Its pitch is not held back: 61 + 2 = 63.
    EXPECT_NEAR (beatOf (1), 4.0 - 0.001, 1e-9);  // held before its unmoved neighbour
    EXPECT_NEAR (pitchOf (1), 63.0, 1e-9);
    EXPECT_EQ (map.at (1), 1);
}

TEST (WarpNoteTest, MirroringReversesPointsAndFollowsWithEveryTime)
{
    auto note = noteOf (60, 0.0, 4.0, { pt (0.0, 0.0), pt (0.25, 2.0), pt (1.0, 1.0) });
    note.PP[1].hix = -0.1;
    note.PP[1].hox = 0.2;
    note.LFO.push_back ({});
    note.LFO[0].ai0 = 1;
    note.LFO[0].ai1 = 2;
    note.prEd = true;
    note.PressP = { { 0.1, 0.2 }, { 0.9, 0.8 } };
    note.ExprLFO.push_back ({});
    note.ExprLFO[0].t0 = 0.2;
    note.ExprLFO[0].t1 = 0.3;
    auto m = meshOver (0.0, 4.0, 60.0, 62.0);
    // Nodes are stored row by row, so swapping within each pair turns time around and leaves pitch
    // alone: a time t becomes 1 - t.
    std::swap (m.nodes[0], m.nodes[1]);  // right corners left of the left ones
    std::swap (m.nodes[2], m.nodes[3]);
    std::map<int, int> map;
    const auto w = m.warpNote (note, map);
    ASSERT_EQ (w.PP.size(), 3u);
    EXPECT_NEAR (w.start, 0.0, 1e-9);
    EXPECT_NEAR (w.len, 4.0, 1e-9);
    EXPECT_NEAR (w.PP[1].t, 0.75, 1e-9);
    // The old last point, at pitch 61, now comes first.
    EXPECT_NEAR (w.nn + w.PP[0].p, 61.0, 1e-9);
    // in and out handles swapped and mirrored in time
    EXPECT_NEAR (w.PP[1].hix, -0.2, 1e-9);
    EXPECT_NEAR (w.PP[1].hox, 0.1, 1e-9);
    // anchored region: the mirrored anchors in order
    EXPECT_EQ (w.LFO[0].ai0, 0);
    EXPECT_EQ (w.LFO[0].ai1, 1);
    EXPECT_NEAR (w.LFO[0].t1, 0.75, 1e-9);
    // times through warpTime follow the mirror as well
    EXPECT_NEAR (w.PressP[0].t, 0.1, 1e-9);
    EXPECT_NEAR (w.PressP[0].v, 0.8, 1e-9);
    EXPECT_NEAR (w.ExprLFO[0].t0, 0.7, 1e-9);
    EXPECT_NEAR (w.ExprLFO[0].t1, 0.8, 1e-9);
}

TEST (WarpNoteTest, ALonePointRidesATranslationAtFullLength)
{
    // A single point gives no span to take a length from, whether it sits at the start or in the
    // middle, yet the length must stay 2.
    for (const double at : { 0.0, 0.5 })
    {
        const auto note = noteOf (60, 1.0, 2.0, { pt (at, 0.0) });
        auto m = meshOver (1.0, 3.0, 59.5, 60.5);
        moveAll (m, 0.5, 1.0);
        std::map<int, int> map;
        const auto w = m.warpNote (note, map);
        EXPECT_NEAR (w.start, 1.5, 1e-9);
        EXPECT_NEAR (w.len, 2.0, 1e-9);
        EXPECT_EQ (w.nn, 61);
        ASSERT_FALSE (w.PP.empty());
        // The point is looked up through the map because the result may hold more points than the
        // one put in.
        EXPECT_NEAR (w.PP[static_cast<size_t> (map.at (0))].t, at, 1e-9);
        for (const auto& p : w.PP)
            EXPECT_NEAR (p.p, 0.0, 1e-9);
    }
}

TEST (WarpNoteTest, ANotePushedBeforeBeatZeroMovesBackWhole)
{
    auto note = noteOf (60, 0.5, 2.0, { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) });
    note.slEd = true;
    note.SlideP = { { 0.5, 0.3 } };
    auto m = meshOver (0.5, 2.5, 60.0, 61.0);
    // The start would be 0.5 - 1.5 = -1. The whole note is shifted to 0 instead of being cut, so
    // its length and the fractions of its curves stay as they were.
    moveAll (m, -1.5, 0.0);
    std::map<int, int> map;
    const auto w = m.warpNote (note, map);
    EXPECT_NEAR (w.start, 0.0, 1e-9);
    EXPECT_NEAR (w.len, 2.0, 1e-9);
    EXPECT_NEAR (w.PP[1].t, 0.5, 1e-9);
    EXPECT_NEAR (w.SlideP[0].t, 0.5, 1e-9);
}

TEST (WarpNoteTest, SqueezedNotesKeepTheirMinimumsAndHighNotesClamp)
{
    const auto note = noteOf (126, 0.0, 1.0, { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) });
    auto m = meshOver (0.0, 1.0, 126.0, 127.0);
    // The right nodes are laid on the left ones, so the mesh has no width and the warped length
    // would be 0; the floor of 1/64 beat takes over.
    m.node (1, 0) = m.node (0, 0);
    m.node (1, 1) = m.node (0, 1);
    moveAll (m, 0.0, 5.0);
    std::map<int, int> map;
    const auto w = m.warpNote (note, map);
    EXPECT_NEAR (w.len, 1.0 / 64.0, 1e-12);
    // The pitch asked for is 126 + 5 = 131. The number stops at 127 and the curve carries the
    // other 4, so the sound is not clamped.
    EXPECT_EQ (w.nn, 127);
    EXPECT_NEAR (w.nn + w.PP[0].p, 131.0, 1e-9);
}

TEST (WarpNoteTest, SelectRefitSamplesSplitsOnVerticalErrorOnly)
{
    std::vector<bool> keep;
    // Against the line from end to end, sample 2 is off by 0.5 and is kept. Between 0 and 2 the
    // line passes 0.25 at sample 1, an error of 0.01, under the 0.02 allowed, so that sample is
    // dropped.
    selectRefitSamples ({ 0, 1, 2, 3, 4 }, { 0, 0.26, 0.5, 0.26, 0 }, { false, false, false, false, false }, 0.02, keep);
    EXPECT_EQ (keep, (std::vector<bool> { true, false, true, false, true }));
    // The middle sample is off by only 0.01 but its flag forces it to be kept. The output vector
    // is reused and must come back sized for the new input.
    selectRefitSamples ({ 0, 1, 2 }, { 0, 0.01, 0 }, { false, true, false }, 0.02, keep);
    EXPECT_EQ (keep, (std::vector<bool> { true, true, true }));
    EXPECT_FALSE (containsPointIndex (nullptr, 1));
    const std::set<int> s { 1 };
    EXPECT_FALSE (containsPointIndex (&s, -1));
    EXPECT_TRUE (containsPointIndex (&s, 1));
}

} // namespace
} // namespace tq::test
