/*
 * Changes a curve underneath an open generator, runs the roll's timer step and checks which
 * changes reach the generator's saved copy and which pushes follow. Points before the stretch
 * match by index and points after it by their distance from the end of the list, since the live
 * curve may hold a different number of points inside the stretch. The first fixture does this for
 * a note's pitch curve, the second for expression curves and a lane, whose values and times are
 * converted on the way.
 */
#include "pianoroll/lfo/RollLfoGeneratorFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// A pitch generator on points 1..3 of a five-point curve; the live curve holds three preview
// points in place of the stretch's middle point.
class RollLfoGeneratorSyncTest : public RollLfoGeneratorTest
{
protected:
    int id = -1;
    const PitchPointList copy { pitchPoint (0.0, 0.0), pitchPoint (0.25, 1.0), pitchPoint (0.5, 2.0),
                                pitchPoint (0.75, 1.0), pitchPoint (1.0, 0.0) };

    void SetUp() override
    {
        RollLfoGeneratorTest::SetUp();
        id = add (curve (60, 0.0, 4.0, copy));
        // Opened before the preview points go in, so the working copy keeps five points while the
        // live curve has seven. From the stretch's end on, a live index is therefore two higher
        // than the working one: 5 matches 3 and 6 matches 4.
        openOn (id, 1, 3);
        setLive ({ copy[0], copy[1], pitchPoint (0.4, 3.0), pitchPoint (0.5, -1.0), pitchPoint (0.6, 3.0), copy[3], copy[4] });
        generator.calls.clear();
    }

    void setLive (const PitchPointList& points)
    {
        seq.setNotePitchPoints (id, points);
        // Must follow the write, so that the roll's cached note carries the new points when live()
        // or the tick reads it.
        roll->refreshNoteCache();
    }
    PitchPointList live() const { return cached (id).PP; }
    void tick() { roll->timerHooks.lfoGeneratorStep(); }
    const PitchPointList& working() const { return roll->pointMarks.lfoGenerator.points; }
};

TEST_F (RollLfoGeneratorSyncTest, AnEditOutsideTheStretchReachesTheGeneratorOnTheNextTick)
{
    auto points = live();
    points[6].p = -2.0;  // the copy's last point
    points[0].t = 0.05;
    setLive (points);

    tick();

    EXPECT_DOUBLE_EQ (working()[4].p, -2.0);
    EXPECT_DOUBLE_EQ (working()[0].t, 0.05);
    ASSERT_TRUE (generator.span.has_value());
    EXPECT_DOUBLE_EQ (generator.span->startTime, 0.25);
    // The stretch itself did not change, yet its span is pushed along with the new base curve.
    EXPECT_DOUBLE_EQ (generator.span->endValue, 1.0);
    ASSERT_TRUE (generator.base);
    EXPECT_DOUBLE_EQ (generator.base (0.9), evaluatePitchCurve (working(), 0.9));
    EXPECT_FALSE (roll->lfoGen.dirty);
}

TEST_F (RollLfoGeneratorSyncTest, AStretchEndEditClearsItsOriginFlagAndMovesTheSpan)
{
    auto points = live();
    points[1].p = 1.5;
    points[5].t = 0.8;
    setLive (points);
    // Planted so that the test can see the edit of the start point reset it to 0.
    roll->pointMarks.lfoGenerator.points[1].org = 1;

    tick();

    EXPECT_DOUBLE_EQ (working()[1].p, 1.5);
    EXPECT_EQ (working()[1].org, 0);
    ASSERT_TRUE (generator.span.has_value());
    EXPECT_DOUBLE_EQ (generator.span->startValue, 1.5);
    EXPECT_DOUBLE_EQ (generator.span->endTime, 0.8);
    // The roll keeps both times first and then both values, unlike setSpan(), which takes a time
    // and a value for each end.
    const std::array<double, 4> span { 0.25, 0.8, 1.5, 1.0 };
    EXPECT_EQ (roll->lfoGen.span, span);
}

TEST_F (RollLfoGeneratorSyncTest, ADirtyFlagIsFlushedByTheNextTick)
{
    auto points = live();
    points[0].p = 0.5;
    setLive (points);

    // With false the sync takes the edit into the working copy but only marks it dirty; the push
    // waits for the tick.
    roll->syncLfoGeneratorWithNote (false);
    EXPECT_TRUE (roll->lfoGen.dirty);
    EXPECT_TRUE (generator.calls.empty());
    EXPECT_DOUBLE_EQ (working()[0].p, 0.5);

    tick();

    EXPECT_FALSE (roll->lfoGen.dirty);
    // Pins the whole sequence: a refresh follows the span and another follows the base curve.
    EXPECT_EQ (generator.calls, (std::vector<std::string> { "span", "refresh", "base", "refresh" }));
    ASSERT_TRUE (generator.base);
    EXPECT_DOUBLE_EQ (generator.base (0.0), 0.5);
}

TEST_F (RollLfoGeneratorSyncTest, PreviewPointsAndTheGeneratorsOwnEndValueAreNoUserEdits)
{
    auto points = live();
    points[3].p = 7.0;  // a preview point
    points[5].p = 4.0;  // the stretch's end, written by the generator
    setLive (points);
    // The live end value equals the one recorded as the generator's own, so its difference from
    // the working copy's 1.0 does not count as an edit. Without this line, live index 5 would be
    // followed as in the test of the stretch's ends.
    roll->lfoGen.endValue = 4.0;

    tick();

    EXPECT_TRUE (generator.calls.empty());
    EXPECT_EQ (working().size(), copy.size());
    EXPECT_DOUBLE_EQ (working()[3].p, 1.0);
    EXPECT_DOUBLE_EQ (working()[2].p, 2.0);
}

TEST_F (RollLfoGeneratorSyncTest, NothingFollowsWhenTheLiveCurveHasFewerPointsOrTheGeneratorIsClosed)
{
    // Two live points cannot be matched to a copy of five, so the tick and the direct sync both
    // leave the copy alone.
    setLive ({ pitchPoint (0.0, 5.0), pitchPoint (1.0, 5.0) });
    tick();
    roll->syncLfoGeneratorWithNote (true);
    EXPECT_TRUE (generator.calls.empty());
    EXPECT_DOUBLE_EQ (working()[0].p, 0.0);

    // Five points can be matched again, so here it is the null generator alone that stops the 5.0
    // from reaching the copy.
    auto points = copy;
    points[0].p = 5.0;
    setLive (points);
    roll->lfoGen.generator = nullptr;
    tick();
    EXPECT_DOUBLE_EQ (working()[0].p, 0.0);
}

// A generator on an expression curve or a lane: stretch 1..2 of a four-point copy, three
// preview points in the live curve.
struct CurveCase
{
    const char* name;
    bool lane;
    int curve;
};

class RollCurveLfoSyncTest : public RollLfoGeneratorTest, public ::testing::WithParamInterface<CurveCase>
{
protected:
    // The live curve (a lane or a note's curve) and the fake open on points 1..2 of `saved`.
    void openOnCurve (const CurveCase& c, const CCPointList& saved, const CCPointList& live)
    {
        int noteId = -1, laneId = -1;
        if (c.lane)
        {
            laneId = seq.addCCLane (7, "Volume");
            seq.setCCLanePoints (laneId, live);
            roll->refreshCCLaneCache();
        }
        else
        {
            auto note = makeNote (60, 0.0, 4.0);
            // Curves 1, 2 and 3 map to expression lists 0, 1 and 2. The lane case carries curve 0
            // and does not come through here.
            note.expressionList (c.curve == 1 ? 0 : c.curve == 2 ? 1 : 2) = live;
            noteId = add (note);
        }
        roll->lfoGen.generator = &generator;
        // Filled by position, so the values must keep the order of the struct's members. Whichever
        // of noteId and laneId is not in use stays -1.
        roll->lfoGen.curveEdit = { true, c.lane, noteId, c.curve, laneId, 1, 2, saved, 0.0, 0.0, 0.0, 0.0, 3 };
    }
};

TEST_P (RollCurveLfoSyncTest, LiveEditsOutsideTheStretchReachTheGenerator)
{
    const auto c = GetParam();
    // The four saved points fall on beats 0, 4, 8 and 12 for a lane, and on 0, 0.25, 0.5 and 0.75
    // for a note.
    const double scale = c.lane ? 4.0 : 0.25;  // lane times in beats, note times in fractions
    const CCPointList saved { { 0.0, 0.2 }, { 1 * scale, 0.4 }, { 2 * scale, 0.6 }, { 3 * scale, 0.8 } };
    CCPointList live { saved[0], saved[1], { 1.5 * scale, 0.9 }, saved[2], saved[3] };
    live[0].v = 0.1;
    live[3].v = 0.7;  // the stretch's end
    // With one preview point at live index 2, live 3 and 4 match saved 2 and 3. The last point
    // moves to beat 14 in a lane and to 0.875 in a note.
    live[4].t = 3.5 * scale;
    openOnCurve (c, saved, live);

    roll->timerHooks.lfoGeneratorStep();

    const auto& edit = roll->lfoGen.curveEdit;
    EXPECT_DOUBLE_EQ (edit.savedPoints[0].v, 0.1);
    EXPECT_DOUBLE_EQ (edit.savedPoints[2].v, 0.7);
    EXPECT_DOUBLE_EQ (edit.savedPoints[3].t, 3.5 * scale);
    EXPECT_DOUBLE_EQ (edit.v1, 0.7);
    ASSERT_TRUE (generator.span.has_value());
    // Curve values 0..1 are pushed as -6..6, so 0.4 becomes -1.2 and the new end value 0.7 becomes
    // 2.4.
    EXPECT_DOUBLE_EQ (generator.span->startValue, 12.0 * 0.4 - 6.0);
    EXPECT_DOUBLE_EQ (generator.span->endValue, 12.0 * 0.7 - 6.0);
    ASSERT_TRUE (generator.base);
    if (c.lane)
    {
        // A lane has no note to measure against, so its stretch is pushed as 0..1 and its length,
        // 8 - 4 = 4 beats, as the note length.
        EXPECT_DOUBLE_EQ (generator.span->startTime, 0.0);
        EXPECT_DOUBLE_EQ (generator.span->endTime, 1.0);
        EXPECT_DOUBLE_EQ (generator.noteBeats, 4.0);
        EXPECT_DOUBLE_EQ (generator.base (1.5), 12.0 * 0.7 - 6.0);  // clamped to the stretch's end
    }
    else
    {
        EXPECT_DOUBLE_EQ (generator.span->startTime, 0.25);
        EXPECT_DOUBLE_EQ (generator.span->endTime, 0.5);
        EXPECT_DOUBLE_EQ (generator.noteBeats, -1.0);
        // For a note the base curve takes note fractions and also covers the part before the
        // stretch: time 0 gives the edited first point, 0.1, which becomes -4.8.
        EXPECT_DOUBLE_EQ (generator.base (0.0), 12.0 * 0.1 - 6.0);
    }

    // The same live curve again changes nothing and pushes nothing.
    generator.calls.clear();
    roll->timerHooks.lfoGeneratorStep();
    EXPECT_TRUE (generator.calls.empty());
}

TEST_P (RollCurveLfoSyncTest, AStretchShorterThanAThousandthIsNotPushed)
{
    const auto c = GetParam();
    // The stretch from 0.5 to 0.5005 is only 0.0005 long. The first live value is changed below,
    // so there is an edit to follow and the short stretch is what holds back the push.
    const CCPointList saved { { 0.0, 0.2 }, { 0.5, 0.4 }, { 0.5005, 0.6 }, { 0.9, 0.8 } };
    CCPointList live { saved[0], saved[1], { 0.5002, 0.9 }, saved[2], saved[3] };
    live[0].v = 0.1;
    openOnCurve (c, saved, live);

    roll->syncCurveLfoGenerator();

    EXPECT_TRUE (generator.calls.empty());
}

INSTANTIATE_TEST_SUITE_P (Curves, RollCurveLfoSyncTest,
                          ::testing::Values (CurveCase { "pressure", false, 1 }, CurveCase { "slide", false, 2 },
                                             CurveCase { "pan", false, 3 }, CurveCase { "lane", true, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq::test
