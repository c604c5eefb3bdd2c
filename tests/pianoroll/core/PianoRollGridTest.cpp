// Grid divisions and every snapping mode.

#include "RollFixture.h"

#include <cmath>

namespace tq::test
{
namespace
{

struct AutoGridCase
{
    float pixelsPerBeat;
    bool triplet;
    // Grid divisions per beat. 0 means the grid is coarser than one beat.
    int expected;
};

class RollAutoGrid : public RollTest, public ::testing::WithParamInterface<AutoGridCase>
{
};

TEST_P (RollAutoGrid, FollowsTheZoom)
{
    const auto c = GetParam();
    // The automatic grid also depends on this density setting, so it is pinned to keep the
    // expected values valid.
    AppSettings::getInstance().autoGridDensity = 1;
    roll->uiTriplet = c.triplet;
    // This inverts the roll's own scale: 31.25 pixels per beat gives 31.25 * 64 / 1000 = zoom 2.
    roll->zoomX = c.pixelsPerBeat * 64.0f / 1000.0f;  // 1000 pixels of note area over 64 beats
    EXPECT_EQ (roll->gridDivisionsPerBeat(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Densities, RollAutoGrid,
                          ::testing::Values (AutoGridCase { 31.25f, false, 1 }, AutoGridCase { 13.9f, false, 0 },
                                             AutoGridCase { 56.1f, false, 2 }, AutoGridCase { 131.0f, false, 4 },
                                             AutoGridCase { 1200.0f, false, 32 }, AutoGridCase { 81.0f, true, 3 },
                                             AutoGridCase { 721.0f, true, 24 }, AutoGridCase { 50.0f, true, 1 }));

TEST_F (RollTest, FixedGridDivisions)
{
    roll->uiGridFixed = 3;
    EXPECT_EQ (roll->gridDivisionsPerBeat(), 4);
    roll->uiTriplet = true;
    // Triplets put three steps where the straight grid has two, so 4 becomes 6. One division per
    // beat has nothing to split and stays 1 below.
    EXPECT_EQ (roll->gridDivisionsPerBeat(), 6);
    roll->uiGridFixed = 1;
    EXPECT_EQ (roll->gridDivisionsPerBeat(), 1);
    roll->uiGridFixed = 0;
    // Zero divisions is a valid answer that callers must not divide by. Snapping then goes to
    // whole bars, with the tipping point between 4 and 8 at 6.
    EXPECT_EQ (roll->gridDivisionsPerBeat(), 0);
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (5.9), 4.0);
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (6.1), 8.0);
}

TEST_F (RollTest, SnapsToTheStraightGrid)
{
    roll->uiGridFixed = 3;  // quarter beats
    // 1.13 is 4.52 quarter steps and rounds to 5, or 1.25. 1.12 is 4.48 steps and rounds to 4, or
    // 1.0. Passing true as the second argument bypasses the grid.
    EXPECT_DOUBLE_EQ (roll->snapBeat (1.13, false), 1.25);
    EXPECT_DOUBLE_EQ (roll->snapBeat (1.12, false), 1.0);
    EXPECT_DOUBLE_EQ (roll->snapBeat (1.13, true), 1.13);
    roll->timeSnapping = false;
    EXPECT_DOUBLE_EQ (roll->snapBeat (1.13, false), 1.13);
    roll->timeSnapping = true;
    // -0.4 would snap to -0.5, and the non-negative variant then raises it to 0.
    EXPECT_DOUBLE_EQ (roll->snapBeatNonNegative (-0.4, false), 0.0);
}

TEST_F (RollTest, DottedStepsRestartAtEveryBar)
{
    roll->uiGridDotted = true;
    roll->uiGridFixed = 2;
    // The dotted step is 0.75 beats, three of these quarter-beat divisions, so the division count
    // alone does not give the snap step.
    EXPECT_EQ (roll->gridDivisionsPerBeat(), 4);
    // The bar line is a target too: steps from 0 reach 3.75 and the next would be 4.5, but 3.9 is
    // nearer to the bar at 4.
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (3.9), 4.0);
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (3.7), 3.75);
    // Counted from the bar at 4, two steps give 5.5. Counted from beat 0 without a restart, the
    // nearest step would be 5.25.
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (5.4), 5.5);
    EXPECT_DOUBLE_EQ (roll->snapBeatToGrid (2.0), 2.25);
}

TEST_F (RollTest, SnapsInGrooveSpace)
{
    roll->uiGridFixed = 3;  // grid of quarter beats
    GrooveSettings g;
    g.enabled = true;
    g.division = 4;
    g.swing = 0.6f;
    roll->grooveSettings = g;
    ASSERT_TRUE (g.isActive());

    // The odd quarter-beat 0.25 is pushed late by 0.2 steps = 0.05 beats.
    EXPECT_NEAR (GrooveSettings::toGrooved (0.25, g), 0.30, 1.0e-7);
    EXPECT_NEAR (roll->snapBeat (0.31, false), 0.30, 1.0e-6);
    // The straight grid would give 0.25. In groove space the target is the place where that step
    // is heard, 0.30, while the even step at 0.5 does not move.
    EXPECT_NEAR (roll->snapBeat (0.24, false), 0.30, 1.0e-6);
    EXPECT_NEAR (roll->snapBeat (0.49, false), 0.5, 1.0e-6);
    // The two mappings must undo each other, also before beat 0 and between grid steps.
    for (const double x : { -1.3, 0.1, 0.37, 2.9 })
        EXPECT_NEAR (GrooveSettings::toStraight (GrooveSettings::toGrooved (x, g), g), x, 1.0e-6);

    g.enabled = false;
    EXPECT_DOUBLE_EQ (GrooveSettings::toGrooved (0.25, g), 0.25);
    EXPECT_DOUBLE_EQ (GrooveSettings::toStraight (0.3, g), 0.3);
}

TEST_F (RollTest, SnapsPitchesToEqualDivisions)
{
    EXPECT_FALSE (roll->isEdoGridActive());
    EXPECT_DOUBLE_EQ (roll->snapPitchToEdoGrid (61.5), 62.0);
    EXPECT_DOUBLE_EQ (roll->snapPitchToEdoGrid (130.2), 130.0);  // twelve-tone does not clamp

    roll->edoDivisions = 19;
    EXPECT_TRUE (roll->isEdoGridActive());
    // Steps are counted from pitch 60. One step is 12 / 19 = 0.632 semitones, so 61 lies 1.58
    // steps up and rounds to two, about 61.263.
    EXPECT_NEAR (roll->snapPitchToEdoGrid (61.0), 60.0 + 12.0 / 19.0 * 2.0, 1.0e-12);
    // The clamp comes after the snap: 127 itself is not on this grid, whose nearest step is about
    // 126.947.
    EXPECT_DOUBLE_EQ (roll->snapPitchToEdoGrid (130.0), 127.0);
    EXPECT_NEAR (roll->snapPitchDeltaToEdo (60.0, 1.0), 12.0 / 19.0 * 2.0, 1.0e-12);
    EXPECT_NEAR (roll->getEdoStepSemitones(), 12.0 / 19.0, 1.0e-12);
}

TEST_F (RollTest, SnapsNotesToTheLockedScale)
{
    EXPECT_EQ (roll->snapNoteToScale (61), 61);  // highlight and lock off
    roll->setScaleHighlight (true, 0, 0, false);
    roll->setScaleLock (true);
    EXPECT_EQ (roll->snapNoteToScale (61), 60);  // tie: the root wins
    EXPECT_EQ (roll->snapNoteToScale (66), 67);  // tie: the fifth beats F
    EXPECT_EQ (roll->snapNoteToScale (64), 64);
    EXPECT_EQ (roll->snapNoteToScale (127), 127);

    roll->setScaleHighlight (true, 9, 9, false);  // A pentatonic major: A B C# E F#
    EXPECT_EQ (roll->snapNoteToScale (72), 73);   // C lies next to C# (one) and B (one): C#, a third, wins
    // Bits count semitones from the root, not from C: 0, 2, 4, 7 and 9 are set for A, B, C#, E and
    // F#.
    EXPECT_EQ (roll->getScalePitchClassMask(), 0x295);
    // A mode number this large must not index past the table. It resolves to entry 11.
    roll->scaleMode = 40;
    EXPECT_EQ (roll->getScalePitchClassMask(), pitchClassMaskFromFlags (ScaleTable[11]));
}

TEST_F (RollTest, RebuildsTheKeyRecordOnlyWhenTheScaleChanges)
{
    roll->setScaleHighlight (true, 5, 0, false);
    // The record is rebuilt when its signature no longer matches the current scale settings.
    // Flipping a field by hand below makes an unwanted rebuild visible.
    const auto& first = roll->syncScaleSnapToProcessor();
    EXPECT_EQ (first.root, 5);
    const int signature = roll->keyInfoSignature;

    roll->keyInfo.preferFlats = ! roll->keyInfo.preferFlats;  // a marker the rebuild would undo
    const bool marked = roll->keyInfo.preferFlats;
    roll->setScaleHighlight (true, 5, 0, false);
    EXPECT_EQ (roll->syncScaleSnapToProcessor().preferFlats, marked);

    // The last flag alone differs from the call before, so it has to be part of the signature.
    roll->setScaleHighlight (true, 5, 0, true);
    roll->syncScaleSnapToProcessor();
    EXPECT_NE (roll->keyInfoSignature, signature);
}

TEST_F (RollTest, PitchBendUnitsWithoutProcessor)
{
    // With no processor to ask, the roll falls back to a bend range of 48 semitones, and 8192
    // units are one side of the 14-bit pitch wheel.
    EXPECT_DOUBLE_EQ (roll->getPitchBendUnitsPerSemitone(), 8192.0 / 48.0);
}

} // namespace
} // namespace tq::test
