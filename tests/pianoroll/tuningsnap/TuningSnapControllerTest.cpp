// Snapping notes to the active tuning on the 12-note and N-EDO grids, the neighbour passes,
// RETUNE and RESET, the old-tuning count, grid conform, the scale-key snap, duplicates and
// the MTS-ESP follow.

#include "pianoroll/tuningsnap/TuningSnapFixture.h"

#include <cmath>

namespace tq::test
{
namespace
{

using tq::testing::pitchCurve;

constexpr double kJustThird = -0.1368628613516;  // 5/4 below the tempered third
constexpr double kJustFifth = 0.0195500086538;

// The sounding pitch of every point lies on the N-EDO grid counted from note 60.
void expectOnGrid (const NoteData& n, int divisions)
{
    const double step = 12.0 / divisions;
    ASSERT_FALSE (n.PP.empty());
    for (const auto& p : n.PP)
    {
        const double rows = (n.nn + n.mp + p.p - 60.0) / step;
        EXPECT_NEAR (rows, std::round (rows), 1e-6) << "pitch " << n.nn + n.mp + p.p;
    }
}

TEST_F (TuningSnapTest, NothingSnapsWhileSnapIsOff)
{
    tuningId = kFiveLimitMajor;
    controller->refreshMtsEspStatus();
    add (60, 0, 1);
    const int e = add (64, 0, 1);
    controller->snapNote (e);
    controller->snapNotes ({ e });
    controller->snapPoints ({ { e, 0 } });
    EXPECT_TRUE (note (e).PP.empty());
}

TEST_F (TuningSnapTest, TwelveNoteGridRetunesThroughTheTuningWithTheBassAsRoot)
{
    use (kFiveLimitMajor);
    const int c = add (60, 0, 2);
    const int e = add (64, 0, 2);
    const int g = add (67, 0, 2);
    controller->snapNotes ({ e, g });
    for (const double v : values (e))
        EXPECT_NEAR (v, kJustThird, 1e-9);
    for (const double v : values (g))
        EXPECT_NEAR (v, kJustFifth, 1e-9);
    for (const double v : values (c))
        EXPECT_NEAR (v, 0.0, 1e-9);

    // The scale key as root: E is then the root of its own 5-limit major.
    rootSource = 1;
    scaleRoot = 4;
    const int lone = add (64, 4, 1);
    controller->snapNote (lone);
    for (const double v : values (lone))
        EXPECT_NEAR (v, 0.0, 1e-9);
}

TEST_F (TuningSnapTest, EdoGridSnapsFlatNotesWithTwoPointsOrLeavesThemAlone)
{
    struct Case
    {
        int nn;
        double fine;
        size_t points;  // after the snap
    };
    const Case cases[] = { { 60, 0.0, 0 }, { 60, 0.00005, 0 }, { 60, 0.1, 2 }, { 61, 0.0, 2 }, { 67, -0.2, 2 } };
    use (kEdo19, 19);
    for (const auto& k : cases)
    {
        const int id = add (k.nn, 0, 1, {}, k.fine);
        controller->snapNote (id);
        const auto n = note (id);
        EXPECT_EQ (n.PP.size(), k.points) << k.nn << " + " << k.fine;
        if (! n.PP.empty())
        {
            expectOnGrid (n, 19);
            EXPECT_DOUBLE_EQ (n.PP[0].t, 0.0);
            EXPECT_DOUBLE_EQ (n.PP[1].t, 1.0);
            EXPECT_DOUBLE_EQ (n.PP[0].p, n.PP[1].p);
        }
        EXPECT_EQ (n.nn, k.nn) << "only pitch points change on an N-EDO grid";
        EXPECT_DOUBLE_EQ (n.mp, k.fine);
    }
}

TEST_F (TuningSnapTest, EdoGridWithATuningOfOtherSizeSnapsNothing)
{
    use (kFiveLimitMajor, 19);
    const int id = add (61, 0, 1);
    controller->snapNote (id);
    controller->snapNotes ({ id });
    EXPECT_TRUE (note (id).PP.empty());
    EXPECT_FALSE (controller->isTuningGridUsable());
}

TEST_F (TuningSnapTest, BentNotesAndPointSetsSnapPointByPointKeepingTimes)
{
    use (kEdo19, 19);
    const int bent = add (60, 0, 1, pitchCurve ({ { 0.0, 0.0 }, { 0.4, 0.5 }, { 1.0, 1.0 } }));
    controller->snapNote (bent);
    const auto n = note (bent);
    expectOnGrid (n, 19);
    EXPECT_NEAR (n.PP[1].p, 12.0 / 19.0, 1e-9);
    EXPECT_NEAR (n.PP[2].p, 24.0 / 19.0, 1e-9);
    EXPECT_DOUBLE_EQ (n.PP[1].t, 0.4);

    // Only the listed point moves; the others keep their values.
    const int other = add (60, 2, 1, pitchCurve ({ { 0.0, 0.3 }, { 1.0, 0.9 } }));
    controller->snapPoints ({ { other, 1 }, { -1, 0 }, { other, -3 } });
    EXPECT_DOUBLE_EQ (note (other).PP[0].p, 0.3);
    EXPECT_NEAR (note (other).PP[1].p, 12.0 / 19.0, 1e-9);

    // The selected points and both ends of selected segments of a drag.
    const int third = add (60, 4, 1, pitchCurve ({ { 0.0, 0.3 }, { 0.5, 0.3 }, { 1.0, 0.9 } }));
    segments = { { third, 1 } };
    controller->snapDraggedNotes();
    EXPECT_DOUBLE_EQ (note (third).PP[0].p, 0.3);
    EXPECT_NEAR (note (third).PP[1].p, 0.0, 1e-9);
    EXPECT_NEAR (note (third).PP[2].p, 12.0 / 19.0, 1e-9);
}

TEST_F (TuningSnapTest, NeighboursFollowTheirNewBass)
{
    use (kFiveLimitMajor);
    const int e = add (64, 0, 2);
    controller->snapNote (e);
    for (const double v : values (e))
        EXPECT_NEAR (v, 0.0, 1e-9) << "alone, E is its own root";

    // A C drawn under it: the neighbour pass retunes E to a just third above the new bass.
    const int c = add (60, 0, 2);
    controller->snapNote (c);
    for (const double v : values (e))
        EXPECT_NEAR (v, kJustThird, 1e-9);

    // With the scale key as root the neighbour pass leaves other notes alone.
    rootSource = 1;
    scaleRoot = 2;
    const int before = static_cast<int> (seq.getRevision());
    controller->snapOverlappingNotes (0, 2, {});
    EXPECT_EQ (static_cast<int> (seq.getRevision()), before);
}

TEST_F (TuningSnapTest, KeyboardMapMiddleNoteIsTheRootOnAnEdoGrid)
{
    use (kEdo19, 19);
    view.tuning.kbmMiddleNote = 62;
    view.tuning.kbmShiftCents = 0.0;
    const int id = add (62, 0, 1);
    controller->snapNote (id);
    // Row of the middle note: round (2 / (12/19)) = 3, so 62 lands on 60 + 3 x 12/19.
    for (const double v : values (id))
        EXPECT_NEAR (62.0 + v, 60.0 + 3.0 * 12.0 / 19.0, 1e-9);
}

// ---- RETUNE and RESET ----

TEST_F (TuningSnapTest, RetuneIsOneUndoStepAndOnePublishedSnapshot)
{
    use (kWerckmeister);
    for (int i = 0; i < 5; ++i)
        add (60 + i, 0, 5);  // C below all of them: the others get their offsets
    add (70, 0, 1, pitchCurve ({ { 0, 0 }, { 1, 1 } }));
    add (72, 0, 1, pitchCurve ({ { 0, 0 }, { 1, -1 } }));
    const auto before = seq.getNotes();
    const auto revision = seq.getRevision();
    oldCount = 4;
    controller->retuneSelectionToGrid();
    // Ten point edits, published together (the undo step may publish once more).
    EXPECT_LE (seq.getRevision() - revision, 2);
    EXPECT_EQ (oldCount, 0);
    ASSERT_FALSE (hints.isEmpty());
    EXPECT_EQ (hints[hints.size() - 1], "Retuned 5 notes to Werckmeister III  (2 bent kept as drawn)");
    EXPECT_FALSE (note (before[1].id).PP.empty());
    seq.undo();
    const auto restored = seq.getNotes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (restored[i].PP.size(), before[i].PP.size());
}

TEST_F (TuningSnapTest, RetuneHintsWithoutUndo)
{
    struct Case
    {
        int tuning;
        int divisions;
        bool bentOnly;
        bool empty;
        const char* hint;
    };
    const Case cases[] = {
        { kWerckmeister, 12, false, true, "No notes to retune" },
        { kWerckmeister, 12, true, false, "Only bent notes here - their drawn curves are kept" },
        { 999, 12, false, false, "No tuning available" },
        { kFollowMtsEsp, 12, false, false, "No MTS-ESP master running" },
    };
    for (const auto& k : cases)
    {
        seq.clear();
        seq.clearHistory();
        hints.clear();
        if (! k.empty)
            add (60, 0, 1, k.bentOnly ? pitchCurve ({ { 0, 0 }, { 1, 1 } }) : PitchPointList {});
        use (k.tuning, k.divisions);
        oldCount = 7;
        controller->retuneSelectionToGrid();
        EXPECT_EQ (seq.getUndoDepth(), 0) << k.hint;
        ASSERT_EQ (hints.size(), 1) << k.hint;
        EXPECT_EQ (hints[0], k.hint);
        EXPECT_EQ (oldCount, 7) << "the count is kept";
    }

    // An N-EDO grid without a matching tuning switches snap on and only hints.
    seq.clear();
    hints.clear();
    add (60, 0, 1);
    snapOn = false;
    tuningId = kFiveLimitMajor;
    edo = 19;
    controller->retuneSelectionToGrid();
    EXPECT_TRUE (snapOn);
    EXPECT_EQ (hints[0], edoGridHint (19));
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (TuningSnapTest, ResetPutsOldOffsetsBackOnTheGrid)
{
    struct Case
    {
        int divisions;
        const char* hint;
    };
    for (const auto& k : { Case { 12, "Reset 1 note to 12-TET" }, Case { 19, "Reset 1 note to the 19-EDO grid" } })
    {
        seq.clear();
        seq.clearHistory();
        hints.clear();
        snapOn = false;
        edo = k.divisions;
        view.valid = false;
        const int old = add (64, 0, 1, pitchCurve ({ { 0, 0.31 }, { 1, 0.31 } }));
        add (60, 0, 1);                                             // no points: skipped
        add (62, 0, 1, pitchCurve ({ { 0, 0.2 }, { 1, 0.9 } }));   // bent: never moved
        EXPECT_EQ (controller->countNotesOnOldTuning(), 1);
        controller->retuneSelectionToGrid();
        EXPECT_EQ (hints[0], k.hint);
        const auto n = note (old);
        const double target = controller->gridPitchOffsetForNote (n);
        for (const auto& p : n.PP)
            EXPECT_NEAR (p.p, target, 1e-9);
        EXPECT_EQ (controller->countNotesOnOldTuning(), 0);
        EXPECT_EQ (seq.getUndoDepth(), 1);
        EXPECT_FALSE (snapOn);
    }
}

TEST_F (TuningSnapTest, OldTuningNoticeCountsWithoutChangingNotes)
{
    use (kFiveLimitMajor);
    add (60, 0, 2);
    const int e = add (64, 0, 2);
    const auto revision = seq.getRevision();
    EXPECT_EQ (controller->countNotesOnOldTuning(), 1);
    EXPECT_EQ (seq.getRevision(), revision);
    EXPECT_TRUE (note (e).PP.empty());
    controller->updateOldTuningNotice();
    EXPECT_EQ (oldCount, 1);
    EXPECT_EQ (hints[0], "1 note follows the old tuning - open Tuning Snap to update");

    // Following MTS-ESP with the modal closed: no hint, the count unchanged.
    hints.clear();
    tuningId = kFollowMtsEsp;
    oldCount = 5;
    controller->updateOldTuningNotice();
    EXPECT_TRUE (hints.isEmpty());
    EXPECT_EQ (oldCount, 5);
}

TEST_F (TuningSnapTest, ConformRoundsOntoTheGridInOneUndoStep)
{
    const int a = add (60, -1.0, 1, {}, 0.3);
    const int b = add (126, 0, 1, pitchCurve ({ { 0, 0 }, { 1, 2 } }), 0.4);
    edo = 12;
    controller->conformNotesToGrid();
    EXPECT_EQ (note (a).nn, 60);
    EXPECT_DOUBLE_EQ (note (a).mp, 0.0);
    EXPECT_DOUBLE_EQ (note (a).start, 0.0);
    EXPECT_EQ (note (b).nn, 125) << "the curve stays on the keyboard";
    EXPECT_DOUBLE_EQ (note (b).PP[1].p, 2.0);
    EXPECT_EQ (seq.getUndoDepth(), 1);

    edo = 24;
    const int q = add (60, 0, 1, {}, 0.5);
    controller->conformNotesToGrid();
    EXPECT_DOUBLE_EQ (note (q).nn + note (q).mp, 60.5);
    EXPECT_NEAR (std::abs (note (q).mp), 0.5, 1e-12);
}

TEST_F (TuningSnapTest, ReferencePitchIsClampedAndSameValueDoesNothing)
{
    struct Case
    {
        double in, stored;
        bool changed;
    };
    const Case cases[] = { { 441.5, 441.5, true }, { 1000, 480, true }, { 100, 380, true }, { 380.0, 380, false } };
    for (const auto& k : cases)
    {
        EXPECT_EQ (controller->setReferencePitch (k.in), k.changed) << k.in;
        EXPECT_DOUBLE_EQ (referenceHz, k.stored);
    }
}

// ---- scale snap and duplicates ----

TEST_F (TuningSnapTest, ScaleSnapMovesOrDeletesNotesOutsideTheKey)
{
    scaleOn = true;
    scaleRoot = 2;  // D Dorian: D E F G A B C
    scaleMode = 2;
    add (61, 0, 1);   // C#: one below is C (in), one above D (in): tie, flat goes down
    add (63, 1, 1);   // D#
    add (68, 2, 1, pitchCurve ({ { 0, 0 }, { 1, 0.5 } }));  // G#: tie, rising curve goes up
    add (62, 3, 1);   // D, in the key
    controller->snapSelectionToScale (false);
    EXPECT_EQ (hints[0], "Snapped 3 notes to D Dorian");
    const auto notes = seq.getNotes();
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[1].nn, 62);
    EXPECT_EQ (notes[2].nn, 69);
    EXPECT_EQ (seq.getUndoDepth(), 1);

    // A single selected note: only it counts; deleting it dissolves its group of two.
    seq.clear();
    hints.clear();
    scaleRoot = 0;
    scaleMode = 0;
    auto n1 = makeNote (61, 0, 1);
    n1.sgrp = 3;
    auto n2 = makeNote (60, 0, 1);
    n2.sgrp = 3;
    const int out = seq.addNoteCopy (n1);
    const int kept = seq.addNoteCopy (n2);
    add (66, 0, 1);
    selected = { out };
    bool used = false;
    EXPECT_EQ (controller->countNotesOutsideScale (0, 0, used, nullptr), 1);
    EXPECT_TRUE (used);
    controller->snapSelectionToScale (true);
    EXPECT_EQ (hints[0], "Deleted 1 note outside C major");
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_EQ (note (kept).sgrp, 0);
    EXPECT_TRUE (selected.empty());
}

TEST_F (TuningSnapTest, ScaleSnapLeavesNotesBentPastTheEdge)
{
    scaleOn = true;
    add (61, 0, 1, pitchCurve ({ { 0, -61 }, { 1, 66 } }));
    controller->snapSelectionToScale (false);
    EXPECT_EQ (hints[0], "Snapped 0 notes to C major (1 bent past the roll's edge, left alone)");
    edo = 19;
    hints.clear();
    controller->snapSelectionToScale (false);
    EXPECT_TRUE (hints.isEmpty()) << "only on the 12-note grid";
}

TEST_F (TuningSnapTest, DuplicatesRemoveTheEarlierOrTheGhostedCopy)
{
    const int first = add (60, 0, 1);
    const int second = add (60, 0, 1);
    EXPECT_EQ (controller->findDuplicateNoteIds(), std::set<int> { first });
    EXPECT_EQ (controller->removeDuplicateNotes ({}), 1);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (note (second).id, second);

    seq.clear();
    const int a = add (64, 0, 1);
    auto ghost = makeNote (64, 0, 1);
    ghost.ghosted = true;
    const int b = seq.addNoteCopy (ghost);
    EXPECT_EQ (controller->removeDuplicateNotes ({}), 1);
    EXPECT_EQ (seq.getNotes().front().id, a);
    (void) b;

    // A short note inside a longer one of the same pitch is no duplicate.
    seq.clear();
    add (60, 0, 4);
    add (60, 1, 1);
    EXPECT_EQ (controller->removeDuplicateNotes ({}), 0);
}

// ---- MTS-ESP ----

TEST_F (TuningSnapTest, MtsEspWithoutMasterSnapsNothing)
{
    use (kFollowMtsEsp);
    ASSERT_NE (mts, nullptr);
    EXPECT_FALSE (view.valid);
    EXPECT_DOUBLE_EQ (controller->getMtsSignature(), 0.0);
    EXPECT_EQ (view.tuning.name, "MTS-ESP");
    const int id = add (64, 0, 1);
    controller->snapNote (id);
    EXPECT_TRUE (note (id).PP.empty());
}

TEST_F (TuningSnapTest, MtsEspMasterTuningIsFollowedOnThePoll)
{
    use (kFollowMtsEsp);
    mts->master = true;
    mts->name = juce::String ("Bohlen");
    mts->offsets[64] = -0.14;
    controller->refreshMtsEspStatus();
    EXPECT_TRUE (view.valid);
    EXPECT_EQ (view.tuning.name, "MTS-ESP: Bohlen");
    const int id = add (64, 0, 1);
    controller->snapNote (id);
    for (const double v : values (id))
        EXPECT_NEAR (v, -0.14, 1e-9);

    // The master changes: the poll rebuilds the tuning and counts the note as old.
    mts->offsets[64] = 0.2;
    modalOpen = true;
    controller->pollMtsEspRetuning();
    EXPECT_NEAR (view.tuning.noteTable[64], 64.2, 1e-12);
    EXPECT_EQ (oldCount, 1);
}

} // namespace
} // namespace tq::test
