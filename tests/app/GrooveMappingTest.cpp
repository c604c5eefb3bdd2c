/*
 * Checks how groove settings move note times and velocities, and that the move can be undone. The
 * small builders at the top of each group make settings, and parameterised suites run them through
 * toGrooved() and toStraight() for single times and through applyToNotes() for whole notes.
 * applyToNotes() changes the vector in place, with its last argument choosing between adding and
 * removing the groove, so the tests compare against a fresh someNotes(). Removal needs the same
 * settings that were applied. The later tests cover where the round trip stops: clamped
 * velocities, starts below zero and values that are not finite.
 */
#include "app/GrooveSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

GrooveSettings swing(int division, float amount, float shape = 0.0f)
{
    GrooveSettings g;
    g.enabled = true;
    g.division = division;
    g.swing = amount;
    g.shape = shape;
    return g;
}

struct MapCase
{
    const char* name;
    GrooveSettings g;
    double straight;
    double grooved;
};

class GrooveTimeMap : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(GrooveTimeMap, ToGroovedAndBack)
{
    const auto& c = GetParam();
    EXPECT_NEAR(GrooveSettings::toGrooved(c.straight, c.g), c.grooved, 1e-4);
    // The inverse is exact to 2^-25 of a step.
    const double step = 1.0 / c.g.getStepsPerBeat();
    EXPECT_NEAR(GrooveSettings::toStraight(GrooveSettings::toGrooved(c.straight, c.g), c.g), c.straight,
                step * std::ldexp(1.0, -24));
}

// GoogleTest builds test names from these, so each must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrooveTimeMap,
    ::testing::Values(MapCase{ "EighthOffbeat", swing(2, 1.0f), 0.5, 0.6667 },
                      MapCase{ "EighthBeatStays", swing(2, 1.0f), 1.0, 1.0 },
                      MapCase{ "EighthBetween", swing(2, 1.0f), 0.25, 0.3333 },
                      MapCase{ "EighthHardSwing", swing(2, 1.5f), 0.5, 0.75 },
                      MapCase{ "EighthNegativeSwing", swing(2, -1.0f), 0.5, 0.3333 },
                      MapCase{ "SixteenthOffbeat", swing(4, 1.0f), 0.25, 0.3333 },
                      MapCase{ "SixteenthThird", swing(4, 1.0f), 0.75, 0.8333 },
                      MapCase{ "SixteenthHalfBeatStays", swing(4, 1.0f), 0.5, 0.5 },
                      MapCase{ "Tighten0", swing(2, 1.0f, 0.0f), 0.125, 0.1667 },
                      MapCase{ "Tighten1", swing(2, 1.0f, 1.0f), 0.125, 0.1468 },
                      MapCase{ "NegativeBeat", swing(2, 1.0f), -0.5, -0.3333 }),
    [](const auto& info) { return std::string(info.param.name); });

// The curve sets how much of the next step's offset a time between steps receives. For 0.125, a
// quarter of the way into a step of 0.5, shape 1 gives 0.125 + 0.1667 x 0.1306 = 0.1468, the
// Tighten1 case, and shape 0 gives 0.125 + 0.1667 x 0.25 = 0.1667. The ends and the middle stay
// fixed, so times on the steps are not affected by the shape.
TEST(GrooveMapping, TightenCurve)
{
    EXPECT_NEAR(grooveShapeCurve(0.25, 1.0f), 0.1306, 1e-4);
    EXPECT_DOUBLE_EQ(grooveShapeCurve(0.25, 0.0f), 0.25);
    EXPECT_NEAR(grooveShapeCurve(0.5, 0.7f), 0.5, 1e-15);
    EXPECT_NEAR(grooveShapeCurve(1.0, 0.7f), 1.0, 1e-12);
}

// The accent depends on the nearest step, and a start half-way between two would rest on how the
// tie is rounded. Velocities rise by 6 from 60 to 96, so each note can be told apart.
std::vector<NoteData> someNotes()
{
    std::vector<NoteData> notes;
    const double starts[] = { 0.0, 0.26, 0.5, 0.7, 1.1, 2.5, 3.3 };  // none half-way between steps
    int vel = 60;
    for (const double s : starts)
    {
        NoteData n;
        n.start = s;
        n.len = 0.6;
        n.vel = vel;
        vel += 6;
        notes.push_back(n);
    }
    return notes;
}

struct InactiveCase
{
    const char* name;
    GrooveSettings g;
};

class GrooveInactive : public ::testing::TestWithParam<InactiveCase>
{
};

// Uses exact equality: inactive settings must hand back the very same value, not one that went
// through the mapping and picked up rounding. The same notes go through applying and then
// removing, and neither may change them.
TEST_P(GrooveInactive, IdentityEverywhere)
{
    const auto& g = GetParam().g;
    for (const double x : { -1.3, 0.0, 0.25, 0.5, 7.75 })
    {
        EXPECT_EQ(GrooveSettings::toGrooved(x, g), x);
        EXPECT_EQ(GrooveSettings::toStraight(x, g), x);
    }
    auto notes = someNotes();
    for (const bool remove : { false, true })
    {
        GrooveSettings::applyToNotes(notes, g, remove);
        const auto before = someNotes();
        for (std::size_t k = 0; k < notes.size(); ++k)
        {
            EXPECT_EQ(notes[k].start, before[k].start);
            EXPECT_EQ(notes[k].len, before[k].len);
            EXPECT_EQ(notes[k].vel, before[k].vel);
        }
    }
}

// These builders take the settings by value and return the copy, so they can be nested without
// touching the original.
GrooveSettings withAccent(GrooveSettings g, float accent)
{
    g.accent = accent;
    return g;
}

GrooveSettings withAmount(GrooveSettings g, float amount)
{
    g.amount = amount;
    return g;
}

GrooveSettings disabled(GrooveSettings g)
{
    g.enabled = false;
    return g;
}

INSTANTIATE_TEST_SUITE_P(Cases, GrooveInactive,
                         ::testing::Values(InactiveCase{ "Off", disabled(withAccent(swing(2, 1.0f), 0.5f)) },
                                           InactiveCase{ "TinyAmount", withAmount(swing(2, 1.0f), 0.0001f) },
                                           InactiveCase{ "NothingToApply", withAccent(swing(2, 0.0001f), -0.0001f) }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrooveMapping, AccentAlone)
{
    // Offsets are all 0: only velocities on odd steps change.
    GrooveSettings g = withAccent(swing(2, 0.0f), 0.5f);
    auto notes = someNotes();
    GrooveSettings::applyToNotes(notes, g, false);
    const auto before = someNotes();
    // A note takes its accent from the nearest step, not only when it lies on one. With two steps
    // a beat, 0.7 is step 1.4, nearest to the odd step 1, and gains 14; 1.1 is step 2.2, nearest
    // to the even step 2, and stays at 84.
    const int expectedVel[] = { 60, 66 + 14, 72 + 14, 78 + 14, 84, 90 + 14, 96 + 14 };
    for (std::size_t k = 0; k < notes.size(); ++k)
    {
        EXPECT_EQ(notes[k].start, before[k].start) << k;
        EXPECT_EQ(notes[k].len, before[k].len) << k;
        EXPECT_EQ(notes[k].vel, expectedVel[k]) << k;
    }
}

TEST(GrooveMapping, AccentClampsAndRemovalCannotUndoTheClamp)
{
    GrooveSettings g = withAccent(swing(2, 0.0f), 0.5f);
    std::vector<NoteData> notes(2);
    notes[0].start = 0.5;
    notes[0].vel = 100;
    notes[1].start = 1.5;
    notes[1].vel = 120;
    GrooveSettings::applyToNotes(notes, g, false);
    EXPECT_EQ(notes[0].vel, 114);
    EXPECT_EQ(notes[1].vel, 127);
    GrooveSettings::applyToNotes(notes, g, true);
    EXPECT_EQ(notes[0].vel, 100);
    // 120 + 14 was cut to 127, and removal takes 14 from the stored 127, which gives 113 and not
    // the former 120.
    EXPECT_EQ(notes[1].vel, 113);
}

// With tailFollow 0 the end stays put and the length pays for the moved start: the first note ends
// at 1.0 before and after, so its length falls from 0.5 to 0.3333. The second ends at 0.6, before
// its new start at 0.6667, so it has no length left to give.
TEST(GrooveMapping, TailZeroKeepsTheEnd)
{
    GrooveSettings g = swing(2, 1.0f);
    g.tailFollow = 0.0f;
    std::vector<NoteData> notes(2);
    notes[0].start = 0.5;
    notes[0].len = 0.5;
    notes[1].start = 0.5;
    notes[1].len = 0.1;
    GrooveSettings::applyToNotes(notes, g, false);
    EXPECT_NEAR(notes[0].start, 0.6667, 1e-4);
    EXPECT_NEAR(notes[0].len, 0.3333, 1e-4);
    EXPECT_NEAR(notes[0].getEnd(), 1.0, 1e-12);
    // 0.1 - 0.1667 is not above 0.001: the length stays and the note overhangs.
    EXPECT_NEAR(notes[1].start, 0.6667, 1e-4);
    EXPECT_EQ(notes[1].len, 0.1);
}

// The limit at zero belongs to the stored notes: toGrooved() itself returns negative times, as the
// NegativeBeat case shows.
TEST(GrooveMapping, StartBelowZeroIsStoredAsZero)
{
    std::vector<NoteData> notes(1);
    notes[0].start = -0.2;  // maps to -0.3
    GrooveSettings::applyToNotes(notes, swing(2, 1.0f), false);
    EXPECT_EQ(notes[0].start, 0.0);
}

struct RoundTripCase
{
    const char* name;
    GrooveSettings g;
};

class GrooveRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(GrooveRoundTrip, RemovingRestoresStartsLengthsAndVelocities)
{
    const auto& g = GetParam().g;
    auto notes = someNotes();
    GrooveSettings::applyToNotes(notes, g, false);
    bool moved = false;
    for (std::size_t k = 0; k < notes.size(); ++k)
        moved = moved || notes[k].start != someNotes()[k].start;
    // Without this, settings that moved nothing would pass the round trip trivially.
    EXPECT_TRUE(moved);

    GrooveSettings::applyToNotes(notes, g, true);
    const auto before = someNotes();
    const double step = 1.0 / g.getStepsPerBeat();
    for (std::size_t k = 0; k < notes.size(); ++k)
    {
        EXPECT_NEAR(notes[k].start, before[k].start, step * 1e-6) << k;
        EXPECT_NEAR(notes[k].len, before[k].len, step * 1e-6) << k;
        // Velocities must come back exactly, which works only while no accented value reaches a
        // limit.
        EXPECT_EQ(notes[k].vel, before[k].vel) << k;
    }
}

// The five floats follow one another, so swapping two still compiles: swing, shape, accent, tail,
// amount.
GrooveSettings full(int division, float sw, float shape, float accent, float tail, float amount)
{
    GrooveSettings g = swing(division, sw, shape);
    g.accent = accent;
    g.tailFollow = tail;
    g.amount = amount;
    return g;
}

INSTANTIATE_TEST_SUITE_P(Cases, GrooveRoundTrip,
                         ::testing::Values(RoundTripCase{ "EighthSwing", full(2, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f) },
                                           RoundTripCase{ "TightSixteenthsTail0", full(4, 0.6f, 0.5f, 0.3f, 0.0f, 1.0f) },
                                           RoundTripCase{ "PushedBackTailMinus1", full(2, -1.0f, 0.0f, -0.5f, -1.0f, 1.0f) },
                                           RoundTripCase{ "HardSwingHalfAmount", full(4, 1.5f, 1.0f, 1.0f, 0.5f, 0.7f) }),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad note is skipped whole: the NaN start keeps its velocity of 100 although an accent is set,
// and the infinite length keeps its start at 0.5. The third note still moves, so one bad note does
// not stop the rest.
TEST(GrooveMapping, NotesWithoutANumberAreLeftAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<NoteData> notes(3);
    notes[0].start = nan;
    notes[1].start = 0.5;
    notes[1].len = std::numeric_limits<double>::infinity();
    notes[2].start = 0.5;
    GrooveSettings g = full(2, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f);
    GrooveSettings::applyToNotes(notes, g, false);
    EXPECT_TRUE(std::isnan(notes[0].start));
    EXPECT_EQ(notes[0].vel, 100);
    EXPECT_EQ(notes[1].start, 0.5);
    EXPECT_NEAR(notes[2].start, 0.6667, 1e-4);

    // A tailFollow that is not a number must not spread into the notes, so the length stays at
    // 1.0.
    g.tailFollow = std::numeric_limits<float>::quiet_NaN();
    notes[2].start = 0.5;
    notes[2].len = 1.0;
    GrooveSettings::applyToNotes(notes, g, false);
    EXPECT_EQ(notes[2].len, 1.0);
}

}  // namespace
}  // namespace tq
