/*
 * Edits the generator's working copy of a pitch curve through the roll and checks that the copy,
 * the index of the stretch's end and the segment ranges stay in step. The later tests send mouse
 * positions through hit testing and the press handler, which either add a point, start a bend or
 * leave the press to others. The working copy starts with five points, so its size shows at once
 * whether an edit was taken or refused.
 */
#include "pianoroll/lfo/RollLfoGeneratorFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// A generator on points 1..3 of a flat curve (times 0, 0.25, 0.5, 0.75, 1); point 2 is its one
// shape point. Rows are 32 px high, the note several hundred pixels wide.
class RollLfoGeneratorPointsTest : public RollLfoGeneratorTest
{
protected:
    int id = -1;

    void SetUp() override
    {
        RollLfoGeneratorTest::SetUp();
        roll->restoreViewState (0.0f, 60.0f, 8.0f, 8.0f);
        id = add (curve (60, 0.0, 4.0, { pitchPoint (0.0, 0.0), pitchPoint (0.25, 0.0), pitchPoint (0.5, 0.0),
                                         pitchPoint (0.75, 0.0), pitchPoint (1.0, 0.0) }));
        openOn (id, 1, 3);
        // Cleared last, so that the list holds only what the test itself causes.
        generator.calls.clear();
    }

    // A reference into the roll's state, so it shows each edit at once, while cached (id) gives
    // the note's own curve.
    const PitchPointList& working() const { return roll->pointMarks.lfoGenerator.points; }
    int last() const { return roll->pointMarks.lfoGenerator.endIndex; }
    // The roll point of a note fraction t at an offset (semitones) from the note's centre line.
    juce::Point<float> at (double t, double offset) const
    {
        const auto place = roll->placeNote (cached (id));
        return { place.x + place.w * static_cast<float> (t), roll->curveYAt (place, offset) };
    }
};

TEST_F (RollLfoGeneratorPointsTest, SettingAPointInsertsItAndRenumbersTheSegmentRanges)
{
    // The new point lands at index 2, between 0.25 and 0.5. Indices of 2 and above go up by one
    // and lower ones stay: { 1, 2 } becomes { 1, 3 } and so takes in the new point, { 2, 3 }
    // becomes { 3, 4 }, and { 0, 1 } is untouched.
    roll->lfoGen.segmentRanges = { { 1, 2 }, { 2, 3 }, { 0, 1 } };

    roll->setLfoGeneratorPoint (0.3, 1.5);

    ASSERT_EQ (working().size(), 6u);
    EXPECT_DOUBLE_EQ (working()[2].t, 0.3);
    EXPECT_DOUBLE_EQ (working()[2].p, 1.5);
    EXPECT_EQ (last(), 4);
    EXPECT_EQ (roll->lfoGen.segmentRanges, (std::vector<std::pair<int, int>> { { 1, 3 }, { 3, 4 }, { 0, 1 } }));
    ASSERT_TRUE (generator.span.has_value());
    EXPECT_DOUBLE_EQ (generator.span->startTime, 0.25);
    EXPECT_DOUBLE_EQ (generator.span->endTime, 0.75);
    ASSERT_TRUE (generator.base);
    EXPECT_DOUBLE_EQ (generator.base (0.3), evaluatePitchCurve (working(), 0.3));
    // The edit pushes its span and base curve itself, so no work is left for the timer.
    EXPECT_FALSE (roll->lfoGen.dirty);

    // Within 1e-4 of an existing shape point only its value changes.
    roll->pointMarks.lfoGenerator.points[2].org = 1;
    // 0.30005 is 0.00005 away from the point at 0.3, so that point keeps its time and no second
    // one appears. Its origin flag, set to 1 above, goes back to 0 with the edit.
    roll->setLfoGeneratorPoint (0.30005, -2.0);
    EXPECT_EQ (working().size(), 6u);
    EXPECT_DOUBLE_EQ (working()[2].t, 0.3);
    EXPECT_DOUBLE_EQ (working()[2].p, -2.0);
    EXPECT_EQ (working()[2].org, 0);
}

TEST_F (RollLfoGeneratorPointsTest, TimesOutsideTheStretchAndAClosedGeneratorAreRefused)
{
    // The first two times lie inside the stretch but closer than 1e-4 to its ends (0.00005 and
    // 0.00004), so they are refused like the two outside it.
    for (const double t : { 0.25005, 0.74996, 0.1, 0.9 })
        roll->setLfoGeneratorPoint (t, 1.0);
    // The null pointer alone closes the generator here: the view still says open and point 2 would
    // otherwise be removable.
    roll->lfoGen.generator = nullptr;
    roll->setLfoGeneratorPoint (0.4, 1.0);
    roll->removeLfoGeneratorPoint (2);

    EXPECT_EQ (working().size(), 5u);
    EXPECT_EQ (last(), 3);
    EXPECT_TRUE (generator.calls.empty());
}

TEST_F (RollLfoGeneratorPointsTest, RemovingAShapePointRenumbersEveryIndexAboveIt)
{
    roll->setLfoGeneratorPoint (0.6, 1.0);  // shape points 2 and 3, last 4
    // Removing index 2 lowers only the indices above it: { 1, 3 } becomes { 1, 2 } and { 3, 4 }
    // becomes { 2, 3 }. The 2 in { 0, 2 } stays and now names the point at 0.6, which moved down
    // into that place.
    roll->lfoGen.segmentRanges = { { 1, 3 }, { 3, 4 }, { 0, 2 } };

    roll->removeLfoGeneratorPoint (2);

    EXPECT_EQ (last(), 3);
    EXPECT_DOUBLE_EQ (working()[2].t, 0.6);
    EXPECT_EQ (roll->lfoGen.segmentRanges, (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 3 }, { 0, 2 } }));

    // The stretch's own points are no shape points.
    roll->removeLfoGeneratorPoint (1);
    // After the removal the stretch is 1..3 again, so 1 and 3 are its ends and both calls leave
    // the five points as they are.
    roll->removeLfoGeneratorPoint (3);
    EXPECT_EQ (working().size(), 5u);
}

TEST_F (RollLfoGeneratorPointsTest, AShapePointIsHitWithinTwelvePixels)
{
    const auto p = at (0.5, 0.0);
    EXPECT_EQ (roll->hitTestLfoGeneratorPoint (p.x, p.y + 11.0f), 2);
    EXPECT_EQ (roll->hitTestLfoGeneratorPoint (p.x + 11.0f, p.y), 2);
    EXPECT_EQ (roll->hitTestLfoGeneratorPoint (p.x, p.y + 13.0f), -1);
    roll->lfoGen.generator = nullptr;
    EXPECT_EQ (roll->hitTestLfoGeneratorPoint (p.x, p.y), -1);
}

struct AddCase
{
    const char* name;
    juce::ModifierKeys mods;
    bool exactTime, exactValue;
};

TEST_F (RollLfoGeneratorPointsTest, AddingAtTheMouseSnapsTimeUnlessShiftAndValueUnlessCtrl)
{
    const AddCase cases[] = {
        { "snapped", juce::ModifierKeys::altModifier, false, false },
        { "Shift keeps the time", juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, true, false },
        { "Ctrl keeps the value", juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, false, true },
    };
    // With four beats to the note, 0.3625 is beat 1.45, which snaps to 1.5 and so to 0.375; the
    // value 1.3 snaps to 1.
    const double mouseT = 0.3625, mouseValue = 1.3;  // beat 1.45
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Opening again copies the note's five points afresh and drops the point added by the case
        // before, so each case ends with six points and its own at index 2.
        openOn (id, 1, 3);
        const auto p = at (mouseT, mouseValue);

        roll->addLfoGeneratorPointAt (p.x, p.y, c.mods);

        ASSERT_EQ (working().size(), 6u);
        const auto& added = working()[2];
        EXPECT_NEAR (added.t, c.exactTime ? mouseT : 0.375, 1e-4);  // beat 1.5
        // The value comes back from a pixel position; at 32 px per semitone the tolerance of 0.02
        // is about 0.6 px.
        EXPECT_NEAR (added.p, c.exactValue ? mouseValue : 1.0, 0.02);
    }
}

TEST_F (RollLfoGeneratorPointsTest, APressOnTheCurveStartsABendAndAnAltPressAlsoArmsAClick)
{
    // An existing selection, so that the test can see the press clear it.
    roll->selectedPoints.insert ({ id, 0 });
    const auto onCurve = at (0.375, 0.0);

    EXPECT_TRUE (roll->lfoGeneratorMouseDown (onCurve, {}));
    EXPECT_TRUE (roll->lfoGen.bendPending);
    EXPECT_FALSE (roll->lfoGen.bendActive);
    // A segment is named by the point at its left: 0.375 lies between points 1 and 2, and 0.625
    // below between points 2 and 3.
    EXPECT_EQ (roll->lfoGen.bendSegment, 1);
    EXPECT_EQ (roll->focusedNoteId, id);
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_EQ (roll->lfoGen.pendingClickNoteId, -1);

    // No release is sent, so the pending bend is cleared by hand before the second press. That one
    // carries Alt and makes the bend active at once instead of pending.
    roll->lfoGen.bendPending = false;
    EXPECT_TRUE (roll->lfoGeneratorMouseDown (at (0.625, 0.0), juce::ModifierKeys::altModifier));
    EXPECT_TRUE (roll->lfoGen.bendActive);
    EXPECT_EQ (roll->lfoGen.bendSegment, 2);
    EXPECT_EQ (roll->getEditMode(), 5);
    EXPECT_EQ (roll->lfoGen.pendingClickNoteId, id);
    EXPECT_TRUE (roll->lfoGen.pendingClickToGenerator);
    EXPECT_EQ (working().size(), 5u);  // the click adds its point at the release
}

TEST_F (RollLfoGeneratorPointsTest, AnAltPressOnTheNoteOffTheCurveAddsAPoint)
{
    // The row reaches 16 px either side of the centre line, so 14 px is still on the note.
    const auto offCurve = at (0.375, 14.0 / 32.0);  // 14 px above the curve, on the note body

    EXPECT_FALSE (roll->lfoGeneratorMouseDown (offCurve, {}));
    EXPECT_EQ (working().size(), 5u);
    EXPECT_TRUE (roll->lfoGeneratorMouseDown (offCurve, juce::ModifierKeys::altModifier));
    EXPECT_EQ (working().size(), 6u);
    EXPECT_FALSE (roll->lfoGen.bendPending || roll->lfoGen.bendActive);

    // A press on a shape point is the point drag's, and one outside the stretch passes on.
    EXPECT_FALSE (roll->lfoGeneratorMouseDown (at (0.5, 0.0), juce::ModifierKeys::altModifier));
    EXPECT_FALSE (roll->lfoGeneratorMouseDown (at (0.1, 0.0), juce::ModifierKeys::altModifier));
}

TEST_F (RollLfoGeneratorPointsTest, HandlesComeFromTheLiveCurveOutsideTheStretch)
{
    auto live = cached (id);
    live.PP.insert (live.PP.begin() + 2, pitchPoint (0.4, 3.0));  // one preview point
    // All live points get the same nonzero handles, so a zero left in the working copy proves that
    // the point was not copied.
    for (auto& p : live.PP)
        p.hix = -0.01, p.hiy = 0.5, p.hox = 0.02, p.hoy = -0.5, p.broken = true;

    generator.tied = false;
    roll->copyLfoGeneratorHandlesFrom (live);
    EXPECT_DOUBLE_EQ (working()[0].hox, 0.02);
    EXPECT_TRUE (working()[4].broken);
    // The live curve has one point more than the copy, so the copy's last point, index 4,
    // corresponds to live index 5.
    EXPECT_DOUBLE_EQ (working()[4].hiy, 0.5);
    EXPECT_DOUBLE_EQ (working()[1].hiy, 0.0);  // untied: the stretch keeps its outer handles
    EXPECT_DOUBLE_EQ (working()[2].hox, 0.0);  // shape points are the generator's

    // The untied checks must come first, because this second copy overwrites the zeros they look
    // for. When tied, the handles facing out of the stretch follow the live curve, hiy at its
    // start and hoy at its end, while the inner hiy at its end stays 0.
    generator.tied = true;
    roll->copyLfoGeneratorHandlesFrom (live);
    EXPECT_DOUBLE_EQ (working()[1].hiy, 0.5);
    EXPECT_DOUBLE_EQ (working()[3].hoy, -0.5);
    EXPECT_DOUBLE_EQ (working()[3].hiy, 0.0);
}

} // namespace
} // namespace tq::test
