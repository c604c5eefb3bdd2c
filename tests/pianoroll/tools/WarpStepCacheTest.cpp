// Free Transform steps reuse the last step's warp of a note only while the cells it read kept
// their corners: every step on the roll equals a fresh warp of its mesh, a step rewrites only
// the notes of the cells that moved, and a note written meanwhile is written again.

#include "RollWarpToolsFixture.h"

#include "pianoroll/tools/WarpStepCache.h"
#include "support/PointBuilders.h"

#include <algorithm>
#include <cmath>

namespace tq::test
{
namespace
{

using testing::pitchPoint;

constexpr int kAlt = juce::ModifierKeys::altModifier;

// What a warp writes into a note, compared exactly.
void expectSameWarp (const NoteData& a, const NoteData& b, const std::string& where)
{
    SCOPED_TRACE (where + ", note " + std::to_string (b.id));
    EXPECT_EQ (a.start, b.start);
    EXPECT_EQ (a.len, b.len);
    EXPECT_EQ (a.nn, b.nn);
    EXPECT_EQ (a.endOverride, b.endOverride);
    EXPECT_EQ (a.curveOrigin, b.curveOrigin);
    ASSERT_EQ (a.PP.size(), b.PP.size());
    for (size_t i = 0; i < a.PP.size(); ++i)
    {
        const auto &p = a.PP[i], &q = b.PP[i];
        EXPECT_TRUE (p.t == q.t && p.p == q.p && p.hix == q.hix && p.hiy == q.hiy && p.hox == q.hox && p.hoy == q.hoy
                     && p.org == q.org && p.broken == q.broken)
            << "point " << i;
    }
    ASSERT_EQ (a.PressP.size(), b.PressP.size());
    for (size_t i = 0; i < a.PressP.size(); ++i)
        EXPECT_EQ (a.PressP[i].t, b.PressP[i].t) << "pressure point " << i;
}

// Twelve curved notes over a few beats and pitches, so that every cell of a 3 x 3 mesh holds some.
std::vector<NoteData> spreadNotes()
{
    std::vector<NoteData> notes;
    for (int k = 0; k < 12; ++k)
    {
        auto n = test::makeNote (58 + (k * 5) % 9, 0.5 * k, 0.75);
        n.PP = { pitchPoint (0.0, 0.0), pitchPoint (0.5, 0.3 * (k % 3) - 0.3), pitchPoint (1.0, 0.2) };
        n.PP[1].hix = -0.1;
        n.PP[1].hox = 0.1;
        n.PressP = { testing::ccPoint (0.0, 0.4), testing::ccPoint (0.6, 0.9) };
        n.prEd = true;
        notes.push_back (n);
    }
    return notes;
}

class WarpStepCacheRollTest : public RollWarpToolsTest
{
protected:
    std::vector<int> startOnSpread()
    {
        std::vector<int> ids;
        for (auto& n : spreadNotes())
            ids.push_back (add (n));
        roll->centreViewOn (3.0, 62.0);
        roll->selectedNoteIds = { ids.begin(), ids.end() };
        tools().startFreeTransform();
        mesh().addSlice (true, 1.0 / 3.0);
        mesh().addSlice (true, 2.0 / 3.0);
        mesh().addSlice (false, 0.5);
        return ids;
    }

    // Every transformed note of the sequence against its saved note warped through the mesh now.
    void expectFreshWarp (const std::string& where)
    {
        roll->refreshNoteCache();
        for (const auto& [id, saved] : mesh().savedNotes)
        {
            std::map<int, int> indexMap;
            auto fresh = mesh().warpNote (saved, indexMap);
            fresh.id = id;
            const auto* now = seq.findNote (id);
            ASSERT_NE (now, nullptr);
            expectSameWarp (*now, fresh, where);
        }
    }
};

TEST_F (WarpStepCacheRollTest, EveryStepOfEveryGestureEqualsAFreshWarpOfItsMesh)
{
    startOnSpread();
    struct Gesture
    {
        const char* name;
        std::function<void()> run;
    };
    const auto drag = [this] (int col, int row, float dx, float dy, int mods)
    {
        const auto from = nodeAt (col, row);
        press (from, buttons (mods));
        for (int i = 1; i <= 3; ++i)
        {
            dragTo (from + juce::Point<float> (dx, dy) * (static_cast<float> (i) / 3.0f), buttons (mods));
            expectFreshWarp ("drag step " + std::to_string (i));
        }
        release (from + juce::Point<float> (dx, dy), buttons (mods));
    };
    const Gesture gestures[] = {
        { "interior node", [&] { drag (1, 1, 30.0f, -25.0f, 0); } },
        { "corner node", [&] { drag (0, 0, -20.0f, 15.0f, 0); } },
        { "the same node back", [&] { drag (1, 1, -30.0f, 25.0f, 0); } },
        { "curving a node", [&] { drag (2, 1, -25.0f, 0.0f, kAlt); } },
        { "the curved node", [&] { drag (2, 1, 0.0f, -20.0f, 0); } },
        { "refit", [&] { key (juce::KeyPress::tabKey); } },
        { "a node in refit", [&] { drag (3, 2, 15.0f, 20.0f, 0); } },
        { "mesh undo", [&] { key ('z', juce::ModifierKeys::ctrlModifier, 'z'); } },
        { "mesh redo", [&] { key ('y', juce::ModifierKeys::ctrlModifier, 'y'); } },
        { "a slice added", [&]
          {
              // on the left border, between two nodes that never moved
              const auto p = at (mesh().beatStart, mesh().pitchLow + 0.75 * (mesh().pitchHigh - mesh().pitchLow));
              press (p, buttons (kAlt));
              release (p, buttons (kAlt));
              EXPECT_EQ (mesh().pitchSlices.size(), 2u);
          } },
        { "move points", [&] { key (juce::KeyPress::tabKey); } },
    };
    for (const auto& g : gestures)
    {
        g.run();
        expectFreshWarp (g.name);
    }
    key (juce::KeyPress::returnKey);
}

TEST_F (WarpStepCacheRollTest, AStepWritesOnlyTheNotesOfMovedCellsUnlessTheSequenceWasWrittenMeanwhile)
{
    const auto ids = startOnSpread();
    gesture (nodeAt (1, 1), nodeAt (1, 1) + juce::Point<float> (20.0f, -10.0f));
    const auto slotOf = [this] (int id)
    {
        const auto notes = seq.shareNotes();
        for (size_t i = 0; i < notes->size(); ++i)
            if ((*notes)[i].id == id)
                return i;
        return notes->size();
    };
    // The first note lies in the bottom-left cell, the last one far from it.
    const size_t nearSlot = slotOf (ids.front()), farSlot = slotOf (ids.back());
    ASSERT_LT (farSlot, seq.shareNotes()->size());

    const auto cornerStep = [this] (float dx)
    {
        const auto from = nodeAt (0, 0);
        press (from);
        dragTo (from + juce::Point<float> (dx, 10.0f));
        release (from + juce::Point<float> (dx, 10.0f));
    };
    auto before = seq.shareNotes();
    cornerStep (-10.0f);
    auto after = seq.shareNotes();
    EXPECT_NE (after->pointer (nearSlot), before->pointer (nearSlot));
    EXPECT_EQ (after->pointer (farSlot), before->pointer (farSlot)) << "a note of a cell that kept its corners was written";
    expectFreshWarp ("a corner step");

    // The far note changed behind the tool's back: the next step, wherever it moves, writes it again.
    seq.setNotePitchPoints (ids.back(), { pitchPoint (0.0, 2.0), pitchPoint (1.0, 2.0) });
    cornerStep (-5.0f);
    expectFreshWarp ("after the outside write");
    key (juce::KeyPress::escapeKey);
}

TEST_F (WarpStepCacheRollTest, ANewTransformWarpsTheNotesAsTheyAreNow)
{
    const auto ids = startOnSpread();
    const auto target = nodeAt (1, 1) + juce::Point<float> (20.0f, -10.0f);
    gesture (nodeAt (1, 1), target);
    key (juce::KeyPress::returnKey);
    // New points, a new selection, the same mesh and drag.
    const int id = ids[3];
    seq.setNotePitchPoints (id, { pitchPoint (0.0, -1.0), pitchPoint (0.3, 1.0), pitchPoint (1.0, 0.0) });
    roll->refreshNoteCache();
    roll->selectedNoteIds = { ids[2], id };
    tools().startFreeTransform();
    EXPECT_EQ (mesh().savedNotes.size(), 2u);
    EXPECT_EQ (mesh().savedNotes.at (id).PP[1].p, 1.0);
    gesture (nodeAt (1, 1), nodeAt (1, 1) + juce::Point<float> (15.0f, 5.0f));
    expectFreshWarp ("second transform");
    key (juce::KeyPress::returnKey);
}

// ---- the cache alone -------------------------------------------------------------------------

// An active, undeformed mesh over beats 0..beatEnd and the pitches given, cut where given.
WarpMesh activeMesh (double beatEnd, double pitchLow, double pitchHigh, std::vector<double> timeSlices,
                     std::vector<double> pitchSlices, int curveMode = 0)
{
    WarpMesh m;
    m.beatStart = 0.0;
    m.beatEnd = beatEnd;
    m.pitchLow = pitchLow;
    m.pitchHigh = pitchHigh;
    m.timeSlices = std::move (timeSlices);
    m.pitchSlices = std::move (pitchSlices);
    m.layOutUndeformed();
    m.curveMode = curveMode;
    m.active = true;
    return m;
}

// One note per cell of a 3 x 2 mesh over beats 0..3 and pitches 60..62, each well inside its cell.
WarpMesh meshWithNotePerCell()
{
    auto m = activeMesh (3.0, 60.0, 62.0, { 1.0 / 3.0, 2.0 / 3.0 }, { 0.5 });
    int id = 1;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
        {
            auto n = test::makeNote (60 + row, col + 0.3, 0.4);
            n.mp = 0.5;  // the note sits in the middle of its cell's pitches
            n.id = id;
            m.savedNotes[id++] = n;
        }
    return m;
}

TEST (WarpStepCacheTest, AStepRewarpsOnlyTheNotesOfTheCellsThatChanged)
{
    // Cells (and notes) are numbered 1..6 by column, then row.
    struct Case
    {
        const char* name;
        std::function<void (WarpMesh&)> change;
        std::vector<int> rewarped;
    };
    const Case cases[] = {
        { "nothing", [] (WarpMesh&) {}, {} },
        { "corner node (0, 0)", [] (WarpMesh& m) { m.node (0, 0).beat -= 0.1; }, { 1 } },
        { "node (1, 1) on the middle line", [] (WarpMesh& m) { m.node (1, 1).pitch += 0.2; }, { 1, 2, 4, 5 } },
        { "node (3, 2), top right", [] (WarpMesh& m) { m.node (3, 2).beat += 0.2; }, { 6 } },
        { "offsets of an uncurved record", [] (WarpMesh& m) { m.getNodeHandles (1, 1).right = { 0.3, 0.3 }; }, {} },
        { "a record curved", [] (WarpMesh& m) { m.getNodeHandles (1, 1).curved = true; }, { 1, 2, 3, 4, 5, 6 } },
        { "refit", [] (WarpMesh& m) { m.curveMode = 1; }, { 1, 2, 3, 4, 5, 6 } },
        { "a slice added", [] (WarpMesh& m) { m.addSlice (true, 0.5); }, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = meshWithNotePerCell();
        WarpStepCache cache;
        std::vector<int> changed;
        cache.update (m, changed);
        EXPECT_EQ (changed.size(), 6u);
        c.change (m);
        cache.update (m, changed);
        EXPECT_EQ (changed, c.rewarped);
        for (const auto& [id, saved] : m.savedNotes)
        {
            std::map<int, int> indexMap;
            auto fresh = m.warpNote (saved, indexMap);
            fresh.id = id;
            expectSameWarp (cache.find (id)->note, fresh, c.name);
        }
    }
}

TEST (WarpStepCacheTest, ACurvedNodeMovedRewarpsItsCellsAndAClearStartsOver)
{
    auto m = meshWithNotePerCell();
    m.getNodeHandles (2, 0).curved = true;
    m.getNodeHandles (2, 0).up = { 0.1, 0.4 };
    WarpStepCache cache;
    std::vector<int> changed;
    cache.update (m, changed);
    m.getNodeHandles (2, 0).up = { -0.1, 0.4 };
    cache.update (m, changed);
    EXPECT_EQ (changed, (std::vector<int> { 2, 3 }));
    cache.clear();
    cache.update (m, changed);
    EXPECT_EQ (changed.size(), 6u);
}

TEST (WarpStepCacheConcurrencyTest, ManyNotesWarpedOnSeveralThreadsEqualEachFreshWarp)
{
    // Enough notes for several threads, over a 3 x 3 mesh with a curved node.
    auto m = activeMesh (60.0, 48.0, 72.0, { 1.0 / 3.0, 2.0 / 3.0 }, { 1.0 / 3.0, 2.0 / 3.0 }, 1);
    for (int id = 1; id <= 600; ++id)
    {
        auto n = test::makeNote (48 + id % 24, (id % 119) * 0.5, 0.75);
        n.id = id;
        n.PP = { pitchPoint (0.0, 0.0), pitchPoint (0.5, 0.4 * std::sin (id)), pitchPoint (1.0, 0.1) };
        m.savedNotes[id] = n;
    }
    WarpStepCache cache;
    std::vector<int> changed;
    auto& h = m.getNodeHandles (1, 1);
    h.curved = true;
    h.right = { 4.0, 1.0 };
    h.up = { 1.0, 3.0 };
    for (const double d : { 0.0, 2.5, 5.0 })
    {
        m.node (1, 1) = m.node (1, 1) + MeshPoint { d, 0.5 * d };
        m.node (2, 2).pitch += 0.25 * d;
        cache.update (m, changed);
        EXPECT_FALSE (changed.empty());
        for (const auto& [id, saved] : m.savedNotes)
        {
            std::map<int, int> indexMap;
            auto fresh = m.warpNote (saved, indexMap);
            fresh.id = id;
            expectSameWarp (cache.find (id)->note, fresh, "step " + std::to_string (d));
            EXPECT_EQ (cache.find (id)->indexMap, indexMap);
        }
    }
}

} // namespace
} // namespace tq::test
