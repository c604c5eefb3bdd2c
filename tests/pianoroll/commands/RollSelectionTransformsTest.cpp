// Retrograde, inversion and time stretch of the selection; quantize in place, its preview,
// Apply and Cancel; the unison and chop repeats.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"

#include "tools/timing/Quantize.h"

namespace tq::test
{

// Exercises the roll commands that rewrite the selected notes: mirroring in time or pitch,
// stretching, quantizing, unison and chop. A test adds notes to the sequence, puts their ids in
// the roll's selection, runs the command, and then reads the results back through the cached
// notes, the control lanes or the sequence itself. The undo depth is taken just before many
// commands, because a command should add one step however many notes it changes, while previews
// and refused input add none. The repeat commands also depend on remembered settings in
// noteCommands, which the tests fill in directly instead of going through a dialog.
class RollSelectionTransformsTest : public RollTest
{
protected:
    void select (std::set<int> ids) { roll->selectedNoteIds = std::move (ids); }

    // The meaning of t depends on where the point is used: a control lane takes it in beats, while
    // the chop speed curve runs from 0 to 1 over the chopped range.
    static CCPoint cc (double t, double v)
    {
        CCPoint p;
        p.t = t;
        p.v = v;
        return p;
    }
};

TEST_F (RollSelectionTransformsTest, RetrogradeSwapsNotesAndMirrorsCurvesAnchorsAndChop)
{
    // The four points have uneven gaps, so a mirrored curve cannot be mistaken for an unchanged
    // one. Point 1 gets different in and out handles to show that the two trade places as well as
    // change sign in time.
    auto n = curve (60, 3.0, 1.0, { pp (0.0, 0.0), pp (0.2, 1.0), pp (0.5, 2.0), pp (1.0, 3.0) });
    n.PP[1].hix = -0.05;
    n.PP[1].hiy = 0.1;
    n.PP[1].hox = 0.07;
    n.PP[1].hoy = 0.2;
    NoteLfo region;
    region.t0 = 0.2;
    region.t1 = 0.5;
    region.p0 = 1.0;
    region.p1 = 2.0;
    // ai0 and ai1 are indices into PP, so they have to follow their points when the order
    // reverses. With four points index i becomes 3 - i, and the pair 1, 2 becomes 2, 1, which is
    // stored in ascending order as 1, 2 again.
    region.ai0 = 1;
    region.ai1 = 2;
    n.LFO = { region };
    n.chop = true;
    n.chopSettings.rs = 0.2;
    n.chopSettings.re = 0.5;
    n.chopSettings.ra0 = 1;
    n.chopSettings.ra1 = 2;
    n.chopSettings.CSlice = { 0.1, 0.3 };
    n.chopSettings.CRG = { { 0.0, 0.25 }, { 0.5, 0.9 } };
    const int a = add (n);
    // The second note widens the selection to beats 0 to 4. Without it the first note would be
    // mirrored within its own span and keep its start.
    const int b = add (makeNote (64, 0.0, 1.0));
    select ({ a, b });
    const int depth = seq.getUndoDepth();
    roll->reverseSelectionInTime();
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));

    const auto r = cached (a);
    // A note's new start is the span's two ends added together minus the note's old end: 0 + 4 - 4
    // = 0 for the first note and 0 + 4 - 1 = 3 for the second.
    EXPECT_DOUBLE_EQ (r.start, 0.0);
    EXPECT_DOUBLE_EQ (cached (b).start, 3.0);
    std::vector<double> times, values;
    for (const auto& p : r.PP)
    {
        times.push_back (p.t);
        values.push_back (p.p);
    }
    ASSERT_EQ (times.size(), 4u);
    // Times become 1 - t and the order flips, so 0, 0.2, 0.5, 1 turns into 0, 0.5, 0.8, 1. The
    // tolerance absorbs the rounding of the subtraction.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (times[i], (std::array<double, 4> { 0.0, 0.5, 0.8, 1.0 })[i], 1e-12) << i;
    EXPECT_EQ (values, (std::vector<double> { 3.0, 2.0, 1.0, 0.0 }));
    // the old point 1 is now point 2, its handles swapped and mirrored in time
    EXPECT_DOUBLE_EQ (r.PP[2].hix, -0.07);
    EXPECT_DOUBLE_EQ (r.PP[2].hiy, 0.2);
    EXPECT_DOUBLE_EQ (r.PP[2].hox, 0.05);
    EXPECT_DOUBLE_EQ (r.PP[2].hoy, 0.1);
    ASSERT_EQ (r.LFO.size(), 1u);
    // The region 0.2 to 0.5 becomes 1 - 0.5 to 1 - 0.2, which keeps t0 below t1. Its end pitches
    // must swap along with the times, or the region would no longer meet the curve at its two
    // anchors.
    EXPECT_DOUBLE_EQ (r.LFO[0].t0, 0.5);
    EXPECT_DOUBLE_EQ (r.LFO[0].t1, 0.8);
    EXPECT_EQ (r.LFO[0].ai0, 1);
    EXPECT_EQ (r.LFO[0].ai1, 2);
    EXPECT_DOUBLE_EQ (r.LFO[0].p0, 2.0);
    EXPECT_DOUBLE_EQ (r.LFO[0].p1, 1.0);
    const auto& c = r.chopSettings;
    EXPECT_DOUBLE_EQ (c.rs, 0.5);
    EXPECT_DOUBLE_EQ (c.re, 0.8);
    EXPECT_EQ (c.ra0, 1);
    EXPECT_EQ (c.ra1, 2);
    ASSERT_EQ (c.CSlice.size(), 2u);
    // Slice positions mirror and are stored in ascending order again: 0.1 and 0.3 become 0.9 and
    // 0.7, listed as 0.7, 0.9.
    EXPECT_NEAR (c.CSlice[0], 0.7, 1e-12);
    EXPECT_NEAR (c.CSlice[1], 0.9, 1e-12);
    ASSERT_EQ (c.CRG.size(), 2u);
    // Each range swaps its ends and the list reverses. The old second range 0.5 to 0.9 comes first
    // as 0.1 to 0.5, and the old first range 0 to 0.25 comes last, starting at 0.75.
    EXPECT_NEAR (c.CRG[0].s, 0.1, 1e-12);
    EXPECT_NEAR (c.CRG[0].e, 0.5, 1e-12);
    EXPECT_NEAR (c.CRG[1].s, 0.75, 1e-12);
}

// Inversion maps a pitch x to lo + hi - x, where lo and hi bound the note numbers and the sounding
// points of the whole selection. Note numbers are integers, so a half is rounded up and the curve
// offset makes up the difference.
TEST_F (RollSelectionTransformsTest, InversionMirrorsSoundingPitchesAlsoAtClampedNumbers)
{
    struct Case { std::vector<NoteData> notes; std::vector<int> numbers; };
    // In the second case the span is 60 to 60.5. The number becomes 120.5 - 60 = 60.5, rounded to
    // 61, while the point must sound at 120.5 - 60.5 = 60, so its offset ends up as -1. In the
    // third case the numbers 126.5 and 6.5 round to 127 and 7, and the point lands on pitch 0 with
    // offset -7.
    const std::vector<Case> cases {
        { { makeNote (60, 0, 1), makeNote (64, 1, 1) }, { 64, 60 } },
        { { curve (60, 0, 1, { pp (0.0, 0.5) }) }, { 61 } },
        // span 0..126.5: the low note would need 126.5, the top one -0.5 below 0
        { { makeNote (0, 0, 1), curve (120, 1, 1, { pp (0.0, 6.5) }) }, { 127, 7 } },
    };
    for (const auto& c : cases)
    {
        seq.clear();
        std::set<int> ids;
        // The set of ids loses the order in which the notes were added, so a separate list keeps
        // the index that ties an id to its expected number.
        std::vector<int> order;
        for (const auto& n : c.notes)
            order.push_back (add (n));
        ids.insert (order.begin(), order.end());
        select (ids);
        // the sounding pitch of each note's first point (or the note) before
        std::vector<double> before;
        for (const int id : order)
            before.push_back (cached (id).nn + (cached (id).PP.empty() ? 0.0 : cached (id).PP[0].p));
        // the span: every note number and every point's sounding pitch
        double lo = 1e9, hi = -1e9;
        // Looking at the number and the first point is enough here because no case has a note with
        // more than one point.
        for (size_t i = 0; i < order.size(); ++i)
            for (const double p : { before[i], static_cast<double> (c.notes[i].nn) })
            {
                lo = std::min (lo, p);
                hi = std::max (hi, p);
            }
        roll->invertSelectionPitches();
        for (size_t i = 0; i < order.size(); ++i)
        {
            const auto n = cached (order[i]);
            EXPECT_EQ (n.nn, c.numbers[i]) << i;
            const double after = n.nn + (n.PP.empty() ? 0.0 : n.PP[0].p);
            // A note without points has no offset to hold a fraction, so its sounding pitch may
            // differ from the exact mirror by the rounding. In the third case the low note sounds
            // at 127 where the exact mirror is 126.5.
            if (! n.PP.empty())
            {
                EXPECT_NEAR (after, lo + hi - before[i], 1e-9) << i;
            }
        }
    }
}

// With a single flat note lo and hi are both 60, so the mirror gives 60 + 60 - 60 = 60.
TEST_F (RollSelectionTransformsTest, InversionOfOneFlatNoteChangesNothing)
{
    const int id = add (makeNote (60, 0, 1));
    select ({ id });
    roll->invertSelectionPitches();
    EXPECT_EQ (cached (id).nn, 60);
}

TEST_F (RollSelectionTransformsTest, StretchScalesFromTheFirstStartAndCarriesLockedLanePoints)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (62, 3.0, 0.5));
    const int lane = seq.addCCLane (1, "Mod");
    // The first two points lie under the notes at beats 1 to 2 and 3 to 3.5. The third lies past
    // both notes, so it must stay where it is even with the lock on.
    seq.setCCLanePoints (lane, { cc (1.5, 0.2), cc (3.2, 0.4), cc (6.0, 0.9) });
    roll->expressionCcLaneId = lane;
    roll->expr.lockOn = true;
    select ({ a, b });

    const int depth = seq.getUndoDepth();
    // The factor is the first tempo divided by the second, 120 / 60 = 2, and the first selected
    // start, beat 1, stays fixed. The second note moves to 1 + (3 - 1) * 2 = 5.
    roll->applyTimeStretchAnswer (1, "120", "60");
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_DOUBLE_EQ (cached (a).start, 1.0);
    EXPECT_DOUBLE_EQ (cached (a).len, 2.0);
    EXPECT_DOUBLE_EQ (cached (b).start, 5.0);
    EXPECT_DOUBLE_EQ (cached (b).len, 1.0);
    std::vector<double> times;
    for (const auto& l : seq.getCCLanes())
        if (l.id == lane)
            for (const auto& p : l.points)
                times.push_back (p.t);
    ASSERT_EQ (times.size(), 3u);
    // Lane points under the notes use the same formula: 1 + 0.5 * 2 = 2 and 1 + 2.2 * 2 = 5.4.
    EXPECT_NEAR (times[0], 2.0, 1e-9);
    EXPECT_NEAR (times[1], 5.4, 1e-9);
    EXPECT_NEAR (times[2], 6.0, 1e-9);

    // out-of-range tempos do nothing, without an undo step
    for (const auto& [src, dst] : { std::pair { "9.5", "120" }, std::pair { "120", "1000" }, std::pair { "", "120" } })
    {
        roll->applyTimeStretchAnswer (1, src, dst);
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    }
    // a very short result stays 0.01 beat long
    roll->stretchSelection (0.004);
    EXPECT_DOUBLE_EQ (cached (b).len, 0.01);
    EXPECT_DOUBLE_EQ (cached (a).len, 0.01);
}

// The point at 1.5 lies under the note and would move to 2.0 with the lock on. Only the lock
// differs from the locked case, since the lane is still the chosen one.
TEST_F (RollSelectionTransformsTest, StretchWithoutTheLockLeavesLanePoints)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int lane = seq.addCCLane (1, "Mod");
    seq.setCCLanePoints (lane, { cc (1.5, 0.2) });
    roll->expressionCcLaneId = lane;
    roll->expr.lockOn = false;
    select ({ a });
    roll->stretchSelection (2.0);
    EXPECT_DOUBLE_EQ (seq.getCCLanes().front().points.front().t, 1.5);
}

// ---- quantize --------------------------------------------------------------------------------

TEST_F (RollSelectionTransformsTest, QuantizeIsRepeatableOneStepAndCancelRestoresExactly)
{
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back (add (makeNote (60 + i, i * 0.5 + 0.07 * ((i * 7) % 3), 0.4)));
    select ({ ids.begin(), ids.end() });
    QuantizeSettings s;
    s.startStrength = 1.0f;
    // Humanize is on deliberately: the comparisons below hold only if the same notes and settings
    // give the same offsets each time.
    s.humanize = true;

    // the shortcut before any Apply opens the dialog
    int opened = 0;
    roll->commandHooks.showQuantizeDialog = [&opened] (const RollCommandHooks::NoteIds&) { ++opened; };
    roll->requantizeSelection();
    EXPECT_EQ (opened, 1);

    const auto originals = seq.getNotes();
    // Previews and Cancel work from this snapshot, so it must hold the untouched notes before the
    // first preview.
    roll->quantizeSnapshot = originals;
    int closed = 0;
    roll->noteCommands.hooks.closeQuantizeDialog = [&closed] { ++closed; };
    const int depth = seq.getUndoDepth();
    roll->previewQuantize (s);
    const auto firstPreview = seq.getNotes();
    // A preview with other settings in between shows that previews do not build on each other. The
    // third call must start from the snapshot again to match the first.
    roll->previewQuantize (QuantizeSettings {});
    roll->previewQuantize (s);
    const auto again = seq.getNotes();
    ASSERT_EQ (firstPreview.size(), again.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_DOUBLE_EQ (again[i].start, firstPreview[i].start) << i;
    EXPECT_EQ (seq.getUndoDepth(), depth);

    roll->cancelQuantize();
    const auto restored = seq.getNotes();
    for (size_t i = 0; i < restored.size(); ++i)
    {
        // The comparison is exact, without tolerance, because Cancel should put back the stored
        // values and not compute its way back to them.
        EXPECT_EQ (restored[i].start, originals[i].start) << i;
        EXPECT_EQ (restored[i].len, originals[i].len) << i;
    }
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (roll->quantizeSnapshot.empty());

    // Apply: one undo step back to the notes before the dialog, and the repeat remembers it
    roll->quantizeSnapshot = originals;
    roll->previewQuantize (s);
    // The preview has already moved the notes in the sequence. Apply therefore has to take its
    // undo state from the snapshot, otherwise the undo below would return to the previewed starts
    // and not to the originals.
    roll->applyQuantize (s);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_TRUE (roll->noteCommands.quantizeRemembered);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_DOUBLE_EQ (seq.getNotes()[i].start, again[i].start) << i;
    seq.undo();
    for (size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ (seq.getNotes()[i].start, originals[i].start) << i;

    // The undo was made on the sequence itself, so the roll's cached notes are brought up to date
    // before the repeat runs. The undo also took the depth back down, which is why the repeat ends
    // at depth + 1 again.
    roll->refreshNoteCache();
    roll->requantizeSelection();
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_DOUBLE_EQ (seq.getNotes()[i].start, again[i].start) << i;
}

// The point at beat 2 lies under both notes, 1.1 to 2.1 and 1.9 to 2.9. It must take the shift of
// the first note alone; adding the second note's shift would move it twice.
TEST_F (RollSelectionTransformsTest, QuantizeMovesALanePointUnderTwoNotesOnceByTheFirst)
{
    const int a = add (makeNote (60, 1.1, 1.0));
    const int b = add (makeNote (64, 1.9, 1.0));
    const int lane = seq.addCCLane (1, "Mod");
    seq.setCCLanePoints (lane, { cc (2.0, 0.5) });
    roll->expressionCcLaneId = lane;
    roll->expr.lockOn = true;
    select ({ a, b });
    QuantizeSettings s;
    s.startStrength = 1.0f;
    s.inferStart = false;
    s.startDivision = 1;
    s.chordLock = false;
    roll->quantizeNotesInPlace ({ cached (a), cached (b) }, s);
    // The shift is read from the note's result and not written as a number, so the check is about
    // the point following its note, whatever grid the settings select.
    const double shiftA = cached (a).start - 1.1;
    EXPECT_NEAR (seq.getCCLanes().front().points.front().t, 2.0 + shiftA, 1e-9);

    roll->expr.lockOn = false;
    // With the lock off, a point under the note from 3.3 to 4.3 must keep its time exactly.
    seq.setCCLanePoints (lane, { cc (3.4, 0.5) });
    const int c = add (makeNote (60, 3.3, 1.0));
    select ({ c });
    roll->quantizeNotesInPlace ({ cached (c) }, s);
    EXPECT_DOUBLE_EQ (seq.getCCLanes().front().points.front().t, 3.4);
}

// ---- unison and chop repeats -------------------------------------------------------------------

TEST_F (RollSelectionTransformsTest, UnisonRepeatReplacesSourcesByTheirVoices)
{
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (64, 2.0, 1.0));
    roll->selectedNoteIds = { a, b };
    auto& nc = roll->noteCommands;
    nc.unisonRemembered = true;
    nc.lastUnisonVoices = 3;
    nc.lastUnisonDetune = 0.2;
    const int depth = seq.getUndoDepth();
    roll->applyLastUnisonToSelection();
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    // Two sources with three voices each give six notes. The sources are removed, the voices
    // become the selection, and the focus goes to the lowest id, the first in the set.
    EXPECT_EQ (seq.getNumNotes(), 6);
    EXPECT_EQ (roll->selectedNoteIds.size(), 6u);
    EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());
    EXPECT_EQ (roll->findCachedNote (a), nullptr);
    for (const int id : roll->selectedNoteIds)
        EXPECT_FALSE (cached (id).PressP.empty());
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 2);
}

TEST_F (RollSelectionTransformsTest, ChopRepeatCutsAlongTheRememberedSlices)
{
    auto& nc = roll->noteCommands;
    nc.chopRemembered = true;
    nc.lastChop.slices = 4;
    // An empty speed curve gives equal slices, which the expected starts below rely on.
    nc.lastChop.CSP.clear();
    nc.lastChop.CGP.clear();
    nc.lastChop.CVP.clear();

    struct Case { double gap; std::vector<double> starts; double len; };
    // Four slices of a 4-beat note are 1 beat each. A gap of 0.25 shortens every slice to 0.75 at
    // its end and leaves the starts alone, the last slice included.
    for (const auto& c : { Case { 0.0, { 0, 1, 2, 3 }, 1.0 }, Case { 0.25, { 0, 1, 2, 3 }, 0.75 } })
    {
        seq.clear();
        const int id = add (makeNote (60, 0.0, 4.0));
        roll->selectedNoteIds = { id };
        // Selected points would limit the chop to the range between them, so they are cleared to
        // have the whole note cut.
        roll->selectedPoints.clear();
        nc.lastChop.gap = c.gap;
        const int depth = seq.getUndoDepth();
        roll->chopSelection();
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
        std::vector<double> starts;
        for (const int piece : roll->selectedNoteIds)
        {
            starts.push_back (cached (piece).start);
            EXPECT_NEAR (cached (piece).len, c.len, 1e-9);
        }
        // The set yields pieces in id order, which need not be time order, so the starts are
        // sorted before they are compared.
        std::sort (starts.begin(), starts.end());
        ASSERT_EQ (starts.size(), c.starts.size());
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR (starts[i], c.starts[i], 1e-9);
        EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());
        seq.undo();
        EXPECT_EQ (seq.getNumNotes(), 1);
    }
}

TEST_F (RollSelectionTransformsTest, ChopRepeatKeepsHeadAndTailAroundSelectedPoints)
{
    auto& nc = roll->noteCommands;
    nc.chopRemembered = true;
    nc.lastChop.slices = 2;
    nc.lastChop.gap = 0.0;
    nc.lastChop.CSP.clear();
    const int id = add (curve (60, 0.0, 4.0, { pp (0.0, 0.0), pp (0.25, 1.0), pp (0.75, 1.0), pp (1.0, 0.0) }));
    roll->selectedNoteIds = { id };
    // Points 1 and 2 sit at 0.25 and 0.75 of a 4-beat note, so only beats 1 to 3 are cut, into two
    // slices of 1 beat. The parts before and after stay as one piece each, and all four pieces end
    // up selected.
    roll->selectedPoints = { { id, 1 }, { id, 2 } };
    roll->chopSelection();
    std::vector<std::pair<double, double>> pieces;
    for (const int piece : roll->selectedNoteIds)
        pieces.emplace_back (cached (piece).start, cached (piece).len);
    std::sort (pieces.begin(), pieces.end());
    ASSERT_EQ (pieces.size(), 4u);
    const std::vector<std::pair<double, double>> expected { { 0.0, 1.0 }, { 1.0, 1.0 }, { 2.0, 1.0 }, { 3.0, 1.0 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (pieces[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR (pieces[i].second, expected[i].second, 1e-9) << i;
    }
    // the head's curve runs from the source's start value to its value at the range start
    const auto head = std::find_if (roll->noteCache.begin(), roll->noteCache.end(), [] (const NoteData& n) { return n.start == 0.0; });
    ASSERT_NE (head, roll->noteCache.end());
    // The size check must stop the test here, because reading the last point of an empty curve
    // would be undefined.
    ASSERT_GE (head->PP.size(), 2u);
    EXPECT_NEAR (head->PP.back().p, 1.0, 1e-6);
}

TEST_F (RollSelectionTransformsTest, ChopBeforeAnyApplyOpensTheDialogAndAFastSpeedCurveMakesShortSlices)
{
    std::vector<std::array<int, 3>> opened;
    roll->commandHooks.openChopForSegment = [&opened] (int n, int a, int b) { opened.push_back ({ n, a, b }); };
    const int id = add (makeNote (60, 0.0, 4.0));
    roll->selectedNoteIds = { id };
    roll->chopSelection();
    ASSERT_EQ (opened.size(), 1u);
    // Three times -1 means the dialog is opened without naming a note or a pair of points.
    EXPECT_EQ (opened[0], (std::array<int, 3> { -1, -1, -1 }));
    EXPECT_EQ (seq.getNumNotes(), 1);

    auto& nc = roll->noteCommands;
    nc.chopRemembered = true;
    nc.lastChop.slices = 4;
    nc.lastChop.gap = 0.0;
    // A higher speed means shorter slices. The speed rises from 0.25 to 1 along the note, so the
    // first slice must be longer than the last; only that relation is checked, not exact lengths.
    nc.lastChop.CSP = { cc (0.0, 0.25), cc (1.0, 1.0) };  // faster towards the end
    roll->chopSelection();
    std::vector<double> lengths;
    for (const auto& n : roll->noteCache)
        lengths.push_back (n.len);
    ASSERT_EQ (lengths.size(), 4u);
    std::vector<std::pair<double, double>> byStart;
    for (const auto& n : roll->noteCache)
        byStart.emplace_back (n.start, n.len);
    std::sort (byStart.begin(), byStart.end());
    EXPECT_GT (byStart.front().second, byStart.back().second);
}

TEST_F (RollSelectionTransformsTest, ChopPreviewGivesTheGroupTheShape)
{
    auto first = makeNote (60, 0.0, 1.0);
    first.sgrp = 7;
    auto second = makeNote (60, 4.0, 1.0);
    second.sgrp = 7;
    const int a = add (first);
    const int b = add (second);
    // Only the first note is listed as an original. The second can receive the chop only through
    // the shared sgrp value, which is what the check on it proves.
    roll->noteCommands.chopOriginals = { cached (a) };
    NoteChop chop;
    chop.slices = 6;
    roll->writeChopPreview (chop, false);
    EXPECT_TRUE (cached (a).chop);
    EXPECT_EQ (cached (a).chopSettings.slices, 6);
    EXPECT_TRUE (cached (b).chop);

    int deleted = 0;
    roll->noteCommands.hooks.deleteChopDialog = [&deleted] { ++deleted; };
    // Closing must call the delete hook once and drop the stored originals, so that none remain
    // for a later dialog.
    roll->closeChopDialog();
    EXPECT_EQ (deleted, 1);
    EXPECT_TRUE (roll->noteCommands.chopOriginals.empty());
}

} // namespace tq::test

namespace tq::test
{

// The steps build on each other: the chop leaves its two slices selected, the unison then turns
// those into four voices, and the quantize acts on what is selected after that. Reordering them
// changes the expected counts.
TEST_F (RollSelectionTransformsTest, QuickActionsAndTheQKeyRepeatTheRememberedSettings)
{
    const int id = add (makeNote (60, 0.25, 4.0));
    roll->selectedNoteIds = { id };
    auto& nc = roll->noteCommands;
    int unisonDialogs = 0;
    roll->commandHooks.showUnisonDialog = [&unisonDialogs] (const RollCommandHooks::NoteIds&) { ++unisonDialogs; };

    // nothing remembered: the Unison action opens its dialog
    roll->quickActionPressed (kQuickDetune);
    EXPECT_EQ (unisonDialogs, 1);
    EXPECT_EQ (seq.getNumNotes(), 1);

    // remembered chop: the Chop action cuts at once
    nc.chopRemembered = true;
    nc.lastChop.slices = 2;
    nc.lastChop.gap = 0.0;
    nc.lastChop.CSP.clear();
    roll->quickActionPressed (kQuickChop);
    EXPECT_EQ (seq.getNumNotes(), 2);

    // remembered unison: each selected slice becomes its voices
    nc.unisonRemembered = true;
    nc.lastUnisonVoices = 2;
    nc.lastUnisonDetune = 0.1;
    roll->quickActionPressed (kQuickDetune);
    EXPECT_EQ (unisonDialogs, 1);
    EXPECT_EQ (seq.getNumNotes(), 4);

    // Q repeats the applied quantize in one step
    nc.quantizeRemembered = true;
    nc.lastQuantizeSettings.startStrength = 1.0f;
    const int depth = seq.getUndoDepth();
    // A true result tells the caller that the key was used, and the single new undo step shows
    // that the remembered settings were applied.
    EXPECT_TRUE (roll->keyPressed (charKey ('q')));
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
}

} // namespace tq::test
