// Simplify of lanes, expression curves and pitch points with fake panels: previews from the
// saved curves, Apply as one undo step, Cancel restoring points and regions with undo and
// redo untouched, the panels' bounds, and the hints.

#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/commands/RollPointReduction.h"
#include "ui/RollUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tq::test
{
namespace
{

// Runs the roll's Simplify commands on known curves, fires the panels' callbacks in place of
// clicks, and compares the sequence with copies made beforehand. The fake pitch reducer records
// the notes it is given, which shows whether a preview began from the saved curve or from an
// earlier preview. Lane and expression previews are compared with reducePointsToCount, which is
// itself checked against a plain reference further down. Points are compared exactly, handles and
// broken flag included, so a restored curve must be identical and not merely close.
template <typename Point>
bool samePoints (const SharedVector<Point>& a, const SharedVector<Point>& b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (const Point& x, const Point& y)
                          { return x.t == y.t && x.hix == y.hix && x.hiy == y.hiy && x.hox == y.hox && x.hoy == y.hoy
                                   && x.broken == y.broken && curvepoint::value (x) == curvepoint::value (y); });
}

struct FakeSimplifyDialog : public SimplifyDialog
{
};

struct FakePitchDialog : public PitchSimplifyDialog
{
    // Counts the calls, so a test can tell that remembered options were put into a new panel.
    void syncGridSelection() override { ++syncs; }
    // The pitch rectangles in the bounds cases are built on this height.
    int getPreferredHeight() const override { return 250; }
    int syncs = 0;
};

// Times are 0, 1, 2 and so on, so expression curves divide them by n - 1 to fit 0 to 1. The values
// are jagged rather than rising: i = 4 gives 0.3 + 0.2 = 0.5 and i = 6 gives 0 + 0.3 = 0.3. They
// stay within 0 to 0.9.
CCPointList ramp (int n)
{
    CCPointList points;
    for (int i = 0; i < n; ++i)
    {
        CCPoint p;
        p.t = i;
        p.v = (i % 3) * 0.3 + (i % 7) * 0.05;
        points.push_back (p);
    }
    return points;
}

PitchPointList wiggle (int n)
{
    PitchPointList points;
    for (int i = 0; i < n; ++i)
    {
        PitchPoint p;
        // A single point would divide by zero, so it is placed at 0.
        p.t = n > 1 ? static_cast<double> (i) / (n - 1) : 0.0;
        p.p = (i % 2) * 1.5;
        points.push_back (p);
    }
    return points;
}

class RollSimplifyTest : public RollKeyTest
{
protected:
    void SetUp() override
    {
        RollKeyTest::SetUp();
        RollSimplifyHooks hooks;
        hooks.createSimplifyDialog = [this]
        {
            auto d = std::make_unique<FakeSimplifyDialog>();
            ++made;
            return std::unique_ptr<SimplifyDialog> (std::move (d));
        };
        hooks.createPitchSimplifyDialog = [] { return std::unique_ptr<PitchSimplifyDialog> (std::make_unique<FakePitchDialog>()); };
        // the fake reducer keeps the first and last point
        hooks.simplifyPitchPoints = [this] (const NoteData& n, const PitchSimplifyOptions&)
        {
            // Stored before reducing, so `seen` shows the exact input of each preview, one entry
            // per note.
            seen.push_back (n);
            PitchSimplifyResult r;
            // Curves with fewer than three points come back unchanged, so a two-point note still
            // counts as a result.
            r.points = n.PP.size() < 3 ? n.PP : PitchPointList { n.PP.front(), n.PP.back() };
            // Points before, points after, then two fixed error figures; the 3.0 is expected again
            // as the panel's RMS error.
            r.stats = { static_cast<int> (n.PP.size()), static_cast<int> (r.points.size()), 10.0, 3.0 };
            return r;
        };
        roll->setSimplifyPanels (std::move (hooks));
        // The settings object is shared by the whole process, so a scale changed by a bounds test
        // must be put back in TearDown.
        savedScale = AppSettings::getInstance().uiScale;
        savedFit = AppSettings::getInstance().uiScaleFit;
    }

    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        AppSettings::getInstance().uiScaleFit = savedFit;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);  // closed panels are deleted by a posted call
        RollKeyTest::TearDown();
    }

    // Returns a copy of the lane as it is now, so each call sees the latest preview. An unknown id
    // gives a default lane without points.
    CCAutomationLane lane (int id) const
    {
        for (const auto& l : seq.getCCLanes())
            if (l.id == id)
                return l;
        return {};
    }

    // Also makes the lane the one shown in the open panel, which is how the Simplify commands find
    // their target.
    int addLane (const CCPointList& points)
    {
        const int id = seq.addCCLane (1, "Mod");
        seq.setCCLanePoints (id, points);
        roll->refreshCCLaneCache();
        roll->expressionPanelOpen = true;
        roll->expressionLaneTab = kExpressionController;
        roll->expressionCcLaneId = id;
        return id;
    }

    SimplifyDialog& dialog() { return *roll->simplify.dialog; }
    // The cast holds because the hook in SetUp creates nothing but FakePitchDialog.
    FakePitchDialog& pitchDialog() { return static_cast<FakePitchDialog&> (*roll->simplify.pitchDialog); }

    // Number of lane and expression panels created; pitch panels are not counted.
    int made = 0;
    std::vector<NoteData> seen;
    int savedScale = 100, savedFit = 100;
};

TEST_F (RollSimplifyTest, LanePreviewsComeFromTheSavedPointsAndApplyIsOneStep)
{
    const auto original = ramp (100);
    const int id = addLane (original);
    seq.pushUndo();  // something to keep on the redo list
    // Push and undo leave one step to redo, which an undo step taken by a preview would wipe out.
    seq.undo();
    ASSERT_TRUE (seq.canRedo());
    const int depth = seq.getUndoDepth();

    EXPECT_TRUE (press ('q', kCtrlKey));
    ASSERT_NE (roll->simplify.dialog, nullptr);
    // The count is capped at 64 even though the lane has 100 points; a shorter curve sets its own
    // length as the limit.
    EXPECT_EQ (dialog().maxCount, 64);
    EXPECT_EQ (dialog().pointCount, 100);
    EXPECT_EQ (dialog().noteCount, 1);
    // Opening already previews, so the lane is reduced before any callback is fired.
    EXPECT_LE (lane (id).points.size(), 48u);
    EXPECT_EQ (seq.getUndoDepth(), depth);  // nothing taken at opening
    EXPECT_TRUE (seq.canRedo());

    dialog().onCountChange (5);
    EXPECT_LE (lane (id).points.size(), 5u);
    dialog().onCountChange (20);  // from the saved points, not from the 5
    const auto twenty = reducePointsToCount (original, 20);
    // Guards the next check: a preview built from the 5 points could not hold more than 5.
    EXPECT_GT (twenty.size(), 5u);
    EXPECT_TRUE (samePoints (lane (id).points, twenty));

    dialog().onApply();
    EXPECT_EQ (roll->simplify.dialog, nullptr);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_TRUE (samePoints (lane (id).points, twenty));
    seq.undo();
    // The undo step holds the saved 100 points, not the last preview.
    EXPECT_EQ (lane (id).points.size(), 100u);
}

TEST_F (RollSimplifyTest, LaneCancelRestoresPointsAndRegionsAndLeavesUndoAlone)
{
    auto points = ramp (30);
    // Reduced points carry no handles, so this one shows whether a point really came back from the
    // saved lane.
    points[5].hox = 0.3;
    const int id = addLane (points);
    {
        auto lanes = seq.getCCLanes();
        CCLaneLfo region;
        // The region is tied to points 7 and 9 by index, so it cannot survive a preview that keeps
        // two points.
        region.ai0 = 7;
        region.ai1 = 9;
        lanes.back().lfos.push_back (region);
        seq.setCCLanes (lanes);
    }
    seq.pushUndo();
    seq.pushUndo();
    // Two pushes and one undo leave a step on both sides, so a change to either list would show.
    seq.undo();  // one step to redo
    ASSERT_TRUE (seq.canRedo());
    const int depth = seq.getUndoDepth();
    roll->openLaneSimplify();
    dialog().onCountChange (2);  // the region's anchors are gone in the preview
    EXPECT_TRUE (lane (id).lfos.empty());
    dialog().onCountChange (64);  // at or above the saved count: the saved lane, handles included
    EXPECT_TRUE (samePoints (lane (id).points, points));
    // Reduces the lane again, so that Cancel has something to restore.
    dialog().onCountChange (3);
    dialog().onCancel();
    EXPECT_TRUE (samePoints (lane (id).points, points));
    ASSERT_EQ (lane (id).lfos.size(), 1u);
    EXPECT_EQ (lane (id).lfos[0].ai0, 7);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_TRUE (seq.canRedo());
    // The count is remembered even after Cancel and is where the next panel starts.
    EXPECT_EQ (roll->simplify.lastTarget, 3);
}

TEST_F (RollSimplifyTest, ThreePointLaneOpensAtTwoAndShortLanesDoNotOpen)
{
    const int id = addLane (ramp (3));
    roll->openLaneSimplify();
    ASSERT_NE (roll->simplify.dialog, nullptr);
    // The opening count has to be below the number of points, and two is the smallest result, so
    // three points leave only this choice.
    EXPECT_EQ (dialog().targetCount, 2);
    EXPECT_EQ (lane (id).points.size(), 2u);
    dialog().onCancel();

    // Two points cannot be reduced further, so no panel opens.
    addLane (ramp (2));
    roll->openLaneSimplify();
    EXPECT_EQ (roll->simplify.dialog, nullptr);
}

TEST_F (RollSimplifyTest, ExpressionSimplifyTouchesOnlyChosenNotesAndCurvesAboveTheCount)
{
    auto big = makeNote (60, 0.0, 4.0);
    big.PressP = ramp (12);
    for (auto& p : big.PressP)
        p.t /= 11.0;
    auto small = makeNote (62, 4.0, 4.0);
    small.PressP = ramp (4);
    for (auto& p : small.PressP)
        p.t /= 3.0;
    auto untouched = big;
    untouched.start = 8.0;
    const int a = add (big), b = add (small), c = add (untouched);
    // The chosen notes are the selected one and the focused one together; `c` is neither and must
    // stay untouched.
    roll->selectedNoteIds = { a };
    roll->focusedNoteId = b;
    roll->expressionPanelOpen = true;
    roll->expressionLaneTab = kExpressionVelocity;
    roll->openExpressionSimplify();
    EXPECT_EQ (roll->simplify.dialog, nullptr);  // velocity tab: nothing opens

    roll->expressionLaneTab = kExpressionPressure;
    const int depth = seq.getUndoDepth();
    roll->openExpressionSimplify();
    ASSERT_NE (roll->simplify.dialog, nullptr);
    EXPECT_EQ (dialog().noteCount, 2);
    // 12 points from `a` and 4 from `b`; the 12 of `c` are not counted.
    EXPECT_EQ (dialog().pointCount, 16);
    // The longest chosen curve sets the limit.
    EXPECT_EQ (dialog().maxCount, 12);
    dialog().onCountChange (5);
    const auto reduced = reducePointsToCount (big.PressP, 5);
    // Makes sure the reduction does something, or the next check would prove nothing.
    EXPECT_LT (reduced.size(), big.PressP.size());
    EXPECT_TRUE (samePoints (seq.findNote (a)->PressP, reduced));
    // Four points are already within the count of 5, so this curve keeps its original points.
    EXPECT_TRUE (samePoints (seq.findNote (b)->PressP, small.PressP));
    EXPECT_TRUE (samePoints (seq.findNote (c)->PressP, untouched.PressP));
    dialog().onApply();
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_TRUE (samePoints (seq.findNote (a)->PressP, reduced));
    seq.undo();
    EXPECT_TRUE (samePoints (seq.findNote (a)->PressP, big.PressP));
}

TEST_F (RollSimplifyTest, ANewPanelCancelsTheOpenOneAndTheCountCarriesOver)
{
    const auto original = ramp (40);
    const int id = addLane (original);
    roll->openLaneSimplify();
    dialog().onCountChange (6);
    auto note = makeNote (60, 0.0, 4.0);
    note.SlideP = ramp (20);
    for (auto& p : note.SlideP)
        p.t /= 19.0;
    // A curve of 20 points gives the second panel room for the carried count of 6.
    roll->selectedNoteIds = { add (note) };
    roll->expressionLaneTab = kExpressionSlide;
    roll->openExpressionSimplify();
    EXPECT_TRUE (samePoints (lane (id).points, original));  // the lane panel was cancelled
    EXPECT_EQ (made, 2);
    EXPECT_EQ (dialog().targetCount, 6);
    EXPECT_EQ (roll->simplify.expressionKind, kExpressionSlide);
    dialog().onCancel();
    EXPECT_TRUE (samePoints (seq.findNote (*roll->selectedNoteIds.begin())->SlideP, note.SlideP));
}

TEST_F (RollSimplifyTest, PitchSelectionPreviewsSavedCurvesAndCancelRestores)
{
    const int a = add (curve (60, 0.0, 2.0, wiggle (10)));
    const int b = add (curve (64, 2.0, 2.0, wiggle (2)));
    roll->selectedNoteIds = { a, b };
    const int depth = seq.getUndoDepth();
    EXPECT_TRUE (press ('q', kCtrlKey));
    ASSERT_NE (roll->simplify.pitchDialog, nullptr);
    EXPECT_EQ (pitchDialog().resultNotes, 2);
    EXPECT_EQ (pitchDialog().resultPointsBefore, 12);
    // The fake reducer leaves the two end points of each note: 2 + 2.
    EXPECT_EQ (pitchDialog().resultPointsAfter, 4);
    EXPECT_DOUBLE_EQ (pitchDialog().resultRmsErrorCents, 3.0);
    EXPECT_EQ (seq.findNote (a)->PP.size(), 2u);
    EXPECT_EQ (pitchDialog().getBounds(), roll->pitchSimplifyDialogBounds());

    // Drops the records of the opening preview, so the next two entries belong to the changed
    // options.
    seen.clear();
    pitchDialog().options.strength = 0.9;
    pitchDialog().onOptionsChanged();
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0].PP.size(), 10u);  // from the saved points: never compounds

    roll->simplifySelection();  // open already: nothing
    pitchDialog().onCancel();
    EXPECT_TRUE (samePoints (seq.findNote (a)->PP, wiggle (10)));
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_EQ (roll->simplify.pitchDialog, nullptr);

    roll->simplifySelection();  // the cancelled panel's options start the next one
    EXPECT_DOUBLE_EQ (pitchDialog().options.strength, 0.9);
    // The hook makes a new panel each time, so the 1 comes from this opening alone.
    EXPECT_EQ (pitchDialog().syncs, 1);
    pitchDialog().onApply();
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    seq.undo();
    EXPECT_TRUE (samePoints (seq.findNote (a)->PP, wiggle (10)));
}

TEST_F (RollSimplifyTest, PitchStretchKeepsThePointsOutsideIt)
{
    const int a = add (curve (60, 0.0, 4.0, wiggle (12)));
    roll->setTool (kToolPoint);
    // The stretch runs from the lowest to the highest selected index, 2 to 9, and takes in the
    // unselected points between them: 8 points.
    roll->selectedPoints = { { a, 2 }, { a, 5 }, { a, 9 } };
    EXPECT_TRUE (press ('q', kCtrlKey));
    ASSERT_NE (roll->simplify.pitchDialog, nullptr);
    ASSERT_EQ (seen.size(), 1u);
    const auto& stretch = seen[0];
    EXPECT_EQ (stretch.PP.size(), 8u);
    // The stretch is handed over as a note of its own, with its times rescaled to 0 to 1.
    EXPECT_DOUBLE_EQ (stretch.PP.front().t, 0.0);
    EXPECT_DOUBLE_EQ (stretch.PP.back().t, 1.0);
    // Point 2 of 12 is at t 2/11 of a 4-beat note, about beat 0.727; the length covers the 7 steps
    // to point 9, about 2.545 beats.
    EXPECT_NEAR (stretch.start, 4.0 * 2.0 / 11.0, 1e-12);
    EXPECT_NEAR (stretch.len, 4.0 * 7.0 / 11.0, 1e-12);

    const auto original = wiggle (12);
    const auto pts = seq.findNote (a)->PP;
    // Two points before the stretch, its two ends, and two after it.
    ASSERT_EQ (pts.size(), 6u);
    for (const int i : { 0, 1 })
        EXPECT_EQ (pts[static_cast<size_t> (i)].t, original[static_cast<size_t> (i)].t);
    // The ends were rescaled and mapped back, so they may differ by rounding; points outside the
    // stretch are compared exactly.
    EXPECT_NEAR (pts[2].t, original[2].t, 1e-12);
    EXPECT_NEAR (pts[3].t, original[9].t, 1e-12);
    EXPECT_EQ (pts[4].t, original[10].t);
    EXPECT_EQ (pts[5].p, original[11].p);
    EXPECT_EQ (pitchDialog().resultNotes, 1);
    pitchDialog().onApply();
    // The selection holds indices into the old curve, which no longer fit after the reduction.
    EXPECT_TRUE (roll->selectedPoints.empty());
}

TEST_F (RollSimplifyTest, HintsWhenPitchIsAlreadySimple)
{
    auto note = makeNote (60, 0.0, 2.0);
    note.PP = wiggle (2);
    note.PressP = ramp (5);
    for (auto& p : note.PressP)
        p.t /= 4.0;
    // `a` has a plain pitch curve but five pressure points, so Simplify falls through to the
    // expression panel. `b` has no such curve and ends with a hint only.
    const int a = add (note);
    const int b = add (curve (62, 2.0, 2.0, wiggle (2)));
    roll->selectedNoteIds = { a };
    roll->expressionLaneTab = kExpressionPressure;
    roll->simplifySelection();
    EXPECT_EQ (roll->hintText, "Pitch is already simple - opening Expression Simplify");
    ASSERT_NE (roll->simplify.dialog, nullptr);
    dialog().onCancel();

    roll->selectedNoteIds = { b };
    roll->simplifySelection();
    EXPECT_EQ (roll->hintText, "Nothing to simplify: selection has fewer than 3 pitch points");
    EXPECT_EQ (roll->simplify.dialog, nullptr);
    EXPECT_EQ (roll->simplify.pitchDialog, nullptr);
}

TEST_F (RollSimplifyTest, EdoStepReachesThePitchPanel)
{
    roll->selectedNoteIds = { add (curve (60, 0.0, 2.0, wiggle (5))) };
    // 19 divisions give a step of 12/19, about 0.632 semitones. Both 12 and 1 give a whole
    // semitone with the EDO flag off.
    for (const auto& [divisions, step, edo] : { std::tuple { 19, 12.0 / 19.0, true }, std::tuple { 12, 1.0, false },
                                                std::tuple { 1, 1.0, false } })
    {
        roll->edoDivisions = divisions;
        roll->simplifySelection();
        ASSERT_NE (roll->simplify.pitchDialog, nullptr);
        EXPECT_DOUBLE_EQ (pitchDialog().stepSemitones, step);
        EXPECT_EQ (pitchDialog().edoActive, edo);
        // The panel has to be closed before the next round, because simplifySelection does nothing
        // while one is open.
        pitchDialog().onCancel();
    }
}

// The reduction with one Douglas-Peucker pass per tolerance, as the single-pass functions give it.
CCPointList reduceByPasses (const CCPointList& points, int target)
{
    const int n = static_cast<int> (points.size());
    // A list that is short enough is returned whole, handles included, unlike a reduced one.
    if (n <= target)
        return points;
    const int wanted = std::max (target, 2);
    // `best` is the lowest tolerance found so far that kept too few points; a negative `tolerance`
    // means that no exact match was found.
    double lo = 0.0, hi = 1.0, best = 0.0, tolerance = -1.0;
    for (int i = 0; i < 50; ++i)
    {
        const double mid = (lo + hi) * 0.5;
        // A higher tolerance keeps fewer points, which is what lets the search halve the range
        // each time.
        const int k = countKeptPoints (points, mid);
        if (k == wanted)
        {
            tolerance = mid;
            break;
        }
        if (k < wanted)
            best = hi = mid;
        else
            lo = mid;
    }
    // The wanted count may not exist, as one small rise can drop several points at once, say from
    // 5 to 3 when 4 are wanted. The result is then the smaller set.
    if (tolerance < 0.0)
        tolerance = best;
    auto indices = keptPointIndices (points, tolerance);
    // Needed when no tolerance below 1 kept too few points, which leaves `best` at 0. It starts
    // from 0.0001, grows by a tenth each time and stops at 1, even if there are still too many
    // points.
    while (static_cast<int> (indices.size()) > wanted && tolerance < 1.0)
    {
        tolerance = std::max (0.0001, tolerance * 1.1);
        indices = keptPointIndices (points, tolerance);
    }
    CCPointList out;
    for (const int i : indices)
    {
        // Copies time and value only, so handles and the broken flag return to their defaults.
        CCPoint p;
        p.t = points[static_cast<size_t> (i)].t;
        p.v = points[static_cast<size_t> (i)].v;
        out.push_back (p);
    }
    return out;
}

TEST (RollSimplifyReduction, KeepsTheSamePointsAsOnePassPerTolerance)
{
    // The fixed seed gives the same lists on every run, so a reported trial can be repeated.
    juce::Random random (46);
    for (int trial = 0; trial < 40; ++trial)
    {
        const int n = 1 + random.nextInt (400);
        CCPointList points;
        double t = 0.0;
        for (int i = 0; i < n; ++i)
        {
            CCPoint p;
            t += trial % 5 == 0 ? 0.0 : random.nextDouble();  // some lists share one time
            p.t = t;
            // With up to 400 points the exponential climbs past 2900, far outside the 0 to 1 range
            // of the other lists, which strains a search limited to tolerances up to 1.
            p.v = trial % 7 == 0 ? std::exp (i * 0.02) : random.nextDouble();  // some are steep and smooth
            // The handle shows whether a list came back whole or was rebuilt from times and
            // values.
            p.hox = 0.1;
            points.push_back (p);
        }
        // -1 lies below the minimum of two points, and n - 1 asks for the removal of just one.
        for (const int target : { -1, 2, 3, 8, 48, 64, n - 1 })
            EXPECT_TRUE (samePoints (reducePointsToCount (points, target), reduceByPasses (points, target)))
                << "trial " << trial << " target " << target;
    }
}

struct BoundsCase
{
    int scalePercent;
    int width, height;
    juce::Rectangle<int> lane, pitch;
};

class RollSimplifyBoundsTest : public RollSimplifyTest, public ::testing::WithParamInterface<BoundsCase>
{
};

TEST_P (RollSimplifyBoundsTest, PanelsSitWhereTheRollPutsThem)
{
    const auto c = GetParam();
    AppSettings::getInstance().uiScale = c.scalePercent;
    AppSettings::getInstance().uiScaleFit = c.scalePercent;
    roll->setSize (c.width, c.height);
    const float s = AppSettings::getInstance().getUiScale();
    // Confirms that the scale took effect before any rectangle is compared.
    ASSERT_FLOAT_EQ (s, c.scalePercent / 100.0f);
    EXPECT_EQ (roll->simplifyDialogBounds(), c.lane);
    roll->selectedNoteIds = { add (curve (60, 0.0, 2.0, wiggle (5))) };
    roll->simplifySelection();
    ASSERT_NE (roll->simplify.pitchDialog, nullptr);
    EXPECT_EQ (pitchDialog().getBounds(), c.pitch);
}

// At 100 %, x = (1046 - 340) / 2 = 353 and y = 0.72 * 600 - 98 = 334. The pitch panel sits 20 from
// the right and 70 from the bottom at both scales: 1046 - 660 - 20 = 366 at 150 %. In the small
// roll the lane panel's y would be 216 - 147 = 69 and is limited to 300 - 294 = 6.
INSTANTIATE_TEST_SUITE_P (Scales, RollSimplifyBoundsTest,
                          ::testing::Values (
                              // 340 x 196 centred, middle at 72 %; pitch 440 wide at the lower right
                              BoundsCase { 100, 1046, 600, { 353, 334, 340, 196 }, { 586, 280, 440, 250 } },
                              // 1.5: 510 x 294; y = 432 - 147, inside 0..306
                              BoundsCase { 150, 1046, 600, { 268, 285, 510, 294 }, { 366, 280, 660, 250 } },
                              // small roll: x never below 0, y limited to 0..H - h; pitch x >= 10, y >= 30
                              BoundsCase { 150, 400, 300, { 0, 6, 510, 294 }, { 10, 30, 660, 250 } }));

// A closed panel is deleted from a posted message. When the framework goes before the message
// is read (the program quits), dropping the message deletes the panel. Run in a child process,
// which may take the framework down.
TEST (RollDeferredDeleteDeathTest, AChildIsDeletedWhenItsMessageIsDroppedUnread)
{
    struct Flagged : public juce::Component
    {
        explicit Flagged (bool& d) : deleted (d) {}
        ~Flagged() override { deleted = true; }
        // Refers to a flag outside the component, so it can still be read after the component is
        // gone.
        bool& deleted;
    };
    // Exit code 0 needs both halves: the child was detached but still alive after the call, and
    // was deleted once the message manager went. std::_Exit ends the process without running
    // destructors or exit handlers, which would otherwise run with the message manager already
    // gone.
    EXPECT_EXIT (
        {
            bool deleted = false;
            juce::Component parent;
            std::unique_ptr<juce::Component> child = std::make_unique<Flagged> (deleted);
            parent.addAndMakeVisible (*child);
            removeAndDeleteChildLater (parent, child);
            const bool laterAndRemoved = child == nullptr && parent.getNumChildComponents() == 0 && ! deleted;
            juce::MessageManager::deleteInstance();
            std::_Exit (laterAndRemoved && deleted ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

} // namespace
} // namespace tq::test
