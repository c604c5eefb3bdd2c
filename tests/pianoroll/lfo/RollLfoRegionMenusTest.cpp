/*
 * Checks the context menu of LFO regions on pitch, expression and lane curves: its items, and what
 * edit, bake and delete do to the region, the curve and the undo depth. A test builds a note or
 * lane with regions, passes a context and an item id to handleLfoRegionMenuResult and reads the
 * result from the roll's cache. For edits, installOpeners replaces the roll's openers by ones that
 * record their arguments and attach the fixture's fake generator, whose loaded record and onCancel
 * the tests then inspect. Pitch edits keep their region in place, while expression and lane edits
 * take it out until a cancel puts it back.
 */
#include "pianoroll/lfo/RollLfoGeneratorFixture.h"

#include "pianoroll/lfo/RollLfoUpkeep.h"

namespace tq::test
{
namespace
{

class RollLfoRegionMenusTest : public RollLfoGeneratorTest
{
protected:
    // Counts calls of all three openers; openedWith keeps the arguments of the latest one.
    int openerCalls = 0;
    std::vector<int> openedWith;
    // Counts runs of the cancel callback that the opener itself installs. An expression edit wraps
    // that callback, so this shows whether the wrapper still passes the cancel on.
    int previousCancels = 0;

    LfoRegionMenuContext context (LfoRegionCurve curve, int owner, int region)
    {
        // The safe pointer turns null once the roll is destroyed, which lets a late menu result
        // find out that its roll is gone.
        return { juce::Component::SafePointer<PianoRollEditor> (roll.get()), curve, owner, region };
    }

    // Openers that attach the fake (with a cancel of its own) unless told not to.
    void installOpeners (bool attach = true)
    {
        // The hooks below hold copies of this lambda, since they run long after installOpeners has
        // returned and its locals are gone.
        const auto open = [this, attach] (std::vector<int> args)
        {
            ++openerCalls;
            openedWith = std::move (args);
            // The call is recorded even when nothing is attached, so a test can tell an opener
            // that opened nothing from one that was not called.
            if (! attach)
                return;
            // The roll gets a plain pointer to the fixture's fake. The cancel callback is set
            // here, before the edit command continues, so the command finds one to wrap.
            roll->lfoGen.generator = &generator;
            generator.onCancel = [this] { ++previousCancels; };
        };
        roll->commandHooks.openLfoGenerator = [this, open] (int n, int a, int b)
        {
            open ({ n, a, b });
            // The pitch opener also opens the fake on the note's points; the other two only attach
            // it.
            if (roll->lfoGen.generator != nullptr)
                openOn (n, a, b);
        };
        roll->commandHooks.openLfoDialogForExpressionSegment = [open] (int n, int c, int a, int b) { open ({ n, c, a, b }); };
        roll->commandHooks.openLfoDialogForLaneSegment = [open] (int l, int a, int b) { open ({ l, a, b }); };
    }

    static ExprLfo exprRegion (int type, double t0, double t1, CCPointList rendered = {})
    {
        ExprLfo r;
        r.type = type;
        r.t0 = t0;
        r.t1 = t1;
        // Two different end values and a cycle count of 3 can be recognised in the record loaded
        // into the generator: 0.25 becomes -3 and 0.75 becomes 3.
        r.v0 = 0.25;
        r.v1 = 0.75;
        r.cy = 3.0;
        r.ESP = wobbleShape();
        r.EAP = std::move (rendered);
        return r;
    }

    int noteWithRegions()
    {
        auto note = curve (60, 0.0, 4.0, { pitchPoint (0.0, 0.0), pitchPoint (0.2, 1.0), pitchPoint (0.6, 2.0),
                                           pitchPoint (1.0, 0.0) });
        NoteLfo pitch;
        // Deliberately 0.0005 off the pitch point at 0.2, so an edit must find that point by
        // tolerance rather than by equality.
        pitch.t0 = 0.1995;
        pitch.t1 = 0.6;
        pitch.SP = wobbleShape();
        pitch.GP = { { 0.3, 5.0 } };
        note.LFO = { pitch };
        note.PressP = { { 0.0, 0.1 }, { 0.3, 0.2 }, { 0.5, 0.3 }, { 0.9, 0.4 } };
        // The first region covers the pressure points at 0.3, 0.5 and 0.9 and has two rendered
        // points; the second has none and covers only the point at 0.0.
        note.ExprLFO = { exprRegion (0, 0.3, 0.9, { { 0.4, 0.9 }, { 0.6, 0.8 } }), exprRegion (0, 0.0, 0.1) };
        return add (note);
    }

    int laneWithRegion (CCPointList rendered)
    {
        const int laneId = seq.addCCLane (7, "Volume");
        // The points at 1.9998 and 6.00005 probe the tolerance of 0.0001 beat around a region from
        // 2 to 6: the first is 0.0002 outside and the second 0.00005.
        seq.setCCLanePoints (laneId, { { 0.0, 0.1 }, { 1.9998, 0.2 }, { 2.0, 0.3 }, { 5.0, 0.4 }, { 6.00005, 0.5 }, { 8.0, 0.6 } });
        CCLaneLfo r;
        r.t0 = 2.0;
        r.t1 = 6.0;
        r.v0 = 0.5;
        r.v1 = 0.25;
        r.CSP = wobbleShape();
        r.CGP = std::move (rendered);
        // The region is added straight to the sequencer's lane, so the roll's lane cache has to be
        // refreshed before a command can see it.
        seq.getCCLaneForEdit (laneId)->lfos.push_back (r);
        roll->refreshCCLaneCache();
        return laneId;
    }

    const CCAutomationLane& lane (int laneId)
    {
        // Refreshes on each call, so callers fetch the lane again after a command to see its
        // effect. The id must belong to an existing lane, as the result is dereferenced.
        roll->refreshCCLaneCache();
        return *roll->findCachedLane (laneId);
    }
};

TEST_F (RollLfoRegionMenusTest, ItemsNameTheCommandsAndEditNeedsAnOpener)
{
    for (const auto curve : { LfoRegionCurve::pitch, LfoRegionCurve::expression, LfoRegionCurve::lane })
    {
        // Without openers the edit item stays in the list but is disabled, so the other items keep
        // their positions.
        roll->commandHooks = {};  // the roll's own openers removed
        auto items = getLfoRegionMenuItems (*roll, curve);
        ASSERT_EQ (items.size(), 4u);
        EXPECT_EQ (items[0].text, curve == LfoRegionCurve::lane ? "Edit LFO..." : "Edit LFO");
        EXPECT_FALSE (items[0].enabled);
        EXPECT_EQ (items[1].text, "Bake LFO to Points");
        EXPECT_TRUE (items[2].isSeparator());
        EXPECT_EQ (items[3].text, "Delete LFO");
        installOpeners();
        EXPECT_TRUE (getLfoRegionMenuItems (*roll, curve)[0].enabled);
        roll->commandHooks = {};
    }
}

TEST_F (RollLfoRegionMenusTest, DeleteAndBakeTakeOneUndoStepOnlyWhenTheRegionExists)
{
    struct Case
    {
        const char* name;
        LfoRegionCurve curve;
        int item;
    };
    const Case cases[] = {
        { "pitch delete", LfoRegionCurve::pitch, lfoRegionDelete },
        { "pitch bake", LfoRegionCurve::pitch, lfoRegionBake },
        { "expression delete", LfoRegionCurve::expression, lfoRegionDelete },
        { "expression bake", LfoRegionCurve::expression, lfoRegionBake },
        { "lane delete", LfoRegionCurve::lane, lfoRegionDelete },
        { "lane bake", LfoRegionCurve::lane, lfoRegionBake },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool onLane = c.curve == LfoRegionCurve::lane;
        // Each case builds its own note or lane; those of earlier cases stay in the sequencer, and
        // the counts below look at this owner alone.
        const int owner = onLane ? laneWithRegion ({ { 3.0, 0.9 } }) : noteWithRegions();
        const auto regions = [&]
        {
            if (onLane)
                return lane (owner).lfos.size();
            roll->refreshNoteCache();
            return c.curve == LfoRegionCurve::pitch ? cached (owner).LFO.size() : cached (owner).ExprLFO.size();
        };
        const size_t before = regions();
        // Read after the setup, so that only the commands themselves count as undo steps.
        const int depth = seq.getUndoDepth();

        // Index 7 is past the regions of every owner and -5 is no owner's id; neither may leave an
        // empty undo step behind.
        handleLfoRegionMenuResult (context (c.curve, owner, 7), c.item);  // gone
        handleLfoRegionMenuResult (context (c.curve, -5, 0), c.item);    // owner gone
        EXPECT_EQ (seq.getUndoDepth(), depth);

        handleLfoRegionMenuResult (context (c.curve, owner, 0), c.item);
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
        // Pitch and lane go from one region to none, expression from two to one.
        EXPECT_EQ (regions(), before - 1);

        // One undo must bring the region back, which shows that the step was recorded before the
        // region was removed.
        seq.undo();
        EXPECT_EQ (regions(), before);
    }
}

TEST_F (RollLfoRegionMenusTest, BakingReplacesTheCoveredPointsByTheRenderedCurve)
{
    const int id = noteWithRegions();
    handleLfoRegionMenuResult (context (LfoRegionCurve::expression, id, 0), lfoRegionBake);
    const auto note = cached (id);
    // One old point at 0.0 plus the two rendered ones: those at 0.3 and 0.9 lie exactly on the
    // region's ends and are replaced too.
    ASSERT_EQ (note.PressP.size(), 3u);
    EXPECT_DOUBLE_EQ (note.PressP[0].t, 0.0);
    EXPECT_DOUBLE_EQ (note.PressP[1].v, 0.9);
    EXPECT_DOUBLE_EQ (note.PressP[2].v, 0.8);
    ASSERT_EQ (note.ExprLFO.size(), 1u);
    // The region left over is the second one, from 0.0 to 0.1; baking removes only the region it
    // was asked for.
    EXPECT_DOUBLE_EQ (note.ExprLFO[0].t1, 0.1);

    const int laneId = laneWithRegion ({ { 3.0, 0.9 }, { 4.0, 0.8 } });
    handleLfoRegionMenuResult (context (LfoRegionCurve::lane, laneId, 0), lfoRegionBake);
    const auto& baked = lane (laneId);
    // Points more than 0.0001 beat outside the region stay; the rest give way.
    const std::vector<double> times { 0.0, 1.9998, 3.0, 4.0, 8.0 };
    ASSERT_EQ (baked.points.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_DOUBLE_EQ (baked.points[i].t, times[i]);
    EXPECT_TRUE (baked.lfos.empty());
}

TEST_F (RollLfoRegionMenusTest, BakingARegionWithoutRenderedPointsOnlyRemovesItUndoably)
{
    const int id = noteWithRegions();
    const auto pressure = cached (id).PressP;
    const int depth = seq.getUndoDepth();

    // Region 1 spans 0.0 to 0.1 and so covers the pressure point at 0.0. With no rendered points
    // to take its place, that point must stay, or the curve would lose it.
    handleLfoRegionMenuResult (context (LfoRegionCurve::expression, id, 1), lfoRegionBake);

    EXPECT_EQ (cached (id).ExprLFO.size(), 1u);
    EXPECT_EQ (cached (id).PressP.size(), pressure.size());
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
}

TEST_F (RollLfoRegionMenusTest, EditWithoutAnOpenerChangesNothing)
{
    const int id = noteWithRegions();
    const int laneId = laneWithRegion ({ { 3.0, 0.9 } });
    const int depth = seq.getUndoDepth();
    roll->commandHooks = {};  // the roll's own openers removed

    // The menu disables this item when there is no opener, but the handler is called directly here
    // and has to cope on its own.
    handleLfoRegionMenuResult (context (LfoRegionCurve::pitch, id, 0), lfoRegionEdit);
    handleLfoRegionMenuResult (context (LfoRegionCurve::expression, id, 0), lfoRegionEdit);
    handleLfoRegionMenuResult (context (LfoRegionCurve::lane, laneId, 0), lfoRegionEdit);

    EXPECT_EQ (cached (id).LFO.size(), 1u);
    EXPECT_EQ (cached (id).ExprLFO.size(), 2u);
    EXPECT_EQ (lane (laneId).lfos.size(), 1u);
    EXPECT_EQ (roll->lfoGen.generator, nullptr);
    EXPECT_EQ (seq.getUndoDepth(), depth);
}

TEST_F (RollLfoRegionMenusTest, EditOfAPitchRegionOpensTheGeneratorOnItsPointsAndKeepsTheRegion)
{
    installOpeners();
    const int id = noteWithRegions();
    // A range left from earlier use; the edit has to clear it, as it opens on a single pair of
    // points.
    roll->lfoGen.segmentRanges = { { 0, 1 } };

    handleLfoRegionMenuResult (context (LfoRegionCurve::pitch, id, 0), lfoRegionEdit);

    EXPECT_EQ (openedWith, (std::vector<int> { id, 1, 2 }));  // 0.1995 is within 0.001 of 0.2
    EXPECT_TRUE (roll->lfoGen.segmentRanges.empty());
    EXPECT_EQ (roll->lfoGen.regionIndex, 0);
    ASSERT_TRUE (generator.loaded.has_value());
    // The generator gets the stored start, not the 0.2 of the point it was opened on.
    EXPECT_DOUBLE_EQ (generator.loaded->t0, 0.1995);
    // The region stays in the note, and regionIndex 0 tells the generator which one it is editing.
    EXPECT_EQ (cached (id).LFO.size(), 1u);
}

TEST_F (RollLfoRegionMenusTest, CancellingAnExpressionEditPutsTheRegionBack)
{
    installOpeners();
    const int id = noteWithRegions();
    const auto region = cached (id).ExprLFO[0];

    handleLfoRegionMenuResult (context (LfoRegionCurve::expression, id, 0), lfoRegionEdit);

    // The opener gets 1 for the pressure curve although the region's own type is 0. Points 1 and 3
    // are those at 0.3 and 0.9, the region's ends.
    EXPECT_EQ (openedWith, (std::vector<int> { id, 1, 1, 3 }));  // pressure, points 1..3
    // Taken out of the note while it is being edited; the region at index 0 is now the former
    // second one.
    EXPECT_EQ (cached (id).ExprLFO.size(), 1u);
    ASSERT_TRUE (generator.loaded.has_value());
    EXPECT_DOUBLE_EQ (generator.loaded->p0, 12.0 * 0.25 - 6.0);
    EXPECT_DOUBLE_EQ (generator.loaded->p1, 12.0 * 0.75 - 6.0);
    EXPECT_DOUBLE_EQ (generator.loaded->cy, 3.0);
    EXPECT_EQ (generator.loaded->SP.size(), region.ESP.size());

    ASSERT_TRUE (generator.onCancel);
    generator.onCancel();

    EXPECT_EQ (previousCancels, 1);
    const auto restored = cached (id).ExprLFO;
    ASSERT_EQ (restored.size(), 2u);
    // The region comes back at the end of the list, not at its old index 0, so indices taken
    // before the edit no longer fit.
    EXPECT_DOUBLE_EQ (restored.back().t0, region.t0);
    EXPECT_EQ (restored.back().EAP.size(), region.EAP.size());
}

TEST_F (RollLfoRegionMenusTest, CancellingALaneEditLeavesTheSameRegion)
{
    installOpeners();
    const int laneId = laneWithRegion ({ { 3.0, 0.9 } });

    handleLfoRegionMenuResult (context (LfoRegionCurve::lane, laneId, 0), lfoRegionEdit);

    // Points 2 and 4 lie at 2.0 and 6.00005; the one at 1.9998, just before the start, is not
    // picked.
    EXPECT_EQ (openedWith, (std::vector<int> { laneId, 2, 4 }));
    EXPECT_TRUE (lane (laneId).lfos.empty());
    ASSERT_TRUE (generator.loaded.has_value());
    // The generator works on a span of 0 to 1, so the beats 2 to 6 are not loaded. The cancel
    // below must restore them from the region itself.
    EXPECT_DOUBLE_EQ (generator.loaded->t0, 0.0);
    EXPECT_DOUBLE_EQ (generator.loaded->t1, 1.0);
    EXPECT_DOUBLE_EQ (generator.loaded->p1, 12.0 * 0.25 - 6.0);

    generator.onCancel();

    const auto& restored = lane (laneId).lfos;
    ASSERT_EQ (restored.size(), 1u);
    EXPECT_DOUBLE_EQ (restored[0].t0, 2.0);
    EXPECT_DOUBLE_EQ (restored[0].t1, 6.0);
    // The rendered point returns with the region, so the lane need not be rendered again after a
    // cancel.
    EXPECT_EQ (restored[0].CGP.size(), 1u);
}

TEST_F (RollLfoRegionMenusTest, AnOpenerThatOpensNothingLeavesTheRegionInPlace)
{
    installOpeners (false);
    const int id = noteWithRegions();
    const int laneId = laneWithRegion ({ { 3.0, 0.9 } });

    handleLfoRegionMenuResult (context (LfoRegionCurve::expression, id, 0), lfoRegionEdit);
    handleLfoRegionMenuResult (context (LfoRegionCurve::lane, laneId, 0), lfoRegionEdit);

    EXPECT_EQ (openerCalls, 2);
    // The openers ran, but no generator was attached. An edit may take the region out only once
    // there is one, because nothing could put it back otherwise.
    EXPECT_EQ (cached (id).ExprLFO.size(), 2u);
    EXPECT_EQ (lane (laneId).lfos.size(), 1u);
}

TEST_F (RollLfoRegionMenusTest, AResultOrACancelAfterTheRollIsGoneDoesNothing)
{
    installOpeners();
    const int id = noteWithRegions();
    const auto ctx = context (LfoRegionCurve::expression, id, 0);
    handleLfoRegionMenuResult (ctx, lfoRegionEdit);
    // A copy of the wrapped callback, called after the roll has been destroyed.
    const auto cancel = generator.onCancel;

    roll->lfoGen.generator = nullptr;  // the window outlives the roll
    roll.reset();
    handleLfoRegionMenuResult (ctx, lfoRegionDelete);
    cancel();

    // The opener's own cancel still runs without a roll; only the part that puts the region back
    // is skipped.
    EXPECT_EQ (previousCancels, 1);
    ASSERT_EQ (seq.getNotes().size(), 1u);
    // The edit left one of the two regions. A delete that went through would leave none, and a
    // restored region would make two.
    EXPECT_EQ (seq.getNotes()[0].ExprLFO.size(), 1u);
}

TEST_F (RollLfoRegionMenusTest, UnknownItemsDoNothing)
{
    const int id = noteWithRegions();
    const int depth = seq.getUndoDepth();
    // A JUCE popup menu returns 0 when it is dismissed without a choice; 4 and -1 match no
    // command.
    for (const int item : { 0, 4, -1 })
        handleLfoRegionMenuResult (context (LfoRegionCurve::pitch, id, 0), item);
    EXPECT_EQ (cached (id).LFO.size(), 1u);
    EXPECT_EQ (seq.getUndoDepth(), depth);
}

} // namespace
} // namespace tq::test
