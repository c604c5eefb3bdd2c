/*
 * Feeds small chords to generateArpeggio and checks the notes that come back: their order, timing,
 * velocity, copied fields, expression curves and the handling of bad settings. The pattern tests
 * compare pool indices instead of note numbers: heldNotes builds a chord of consecutive semitones
 * from 60 and poolIndices turns the output back into positions, so the two share that base note
 * and must change together. Pattern order and step timing are table driven; the other tests work
 * through one situation each. Settings a test leaves alone keep the defaults of ArpSettings, so a
 * changed default can move expected values here.
 */
#include "tools/generators/Arpeggiator.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tq
{
namespace
{

using toolstest::note;

// `held` notes 60, 61, ... sounding for `steps` beats, one step per beat.
std::vector<NoteData> heldNotes(int held, int steps)
{
    std::vector<NoteData> notes;
    for (int j = held - 1; j >= 0; --j)  // out of order on purpose: the engine sorts them
        notes.push_back(note(60 + j, 0.0, steps));
    return notes;
}

// Pool index of each output note: octave x held count + position among the held notes.
std::vector<int> poolIndices(const std::vector<NoteData>& out, int held)
{
    // Holds for chords from heldNotes with at most 12 notes, where the semitone within the octave
    // is the position in the chord. With 3 held, note 73 is 13 above the base: octave 1, semitone
    // 1, so index 1 * 3 + 1 = 4.
    std::vector<int> idx;
    for (const auto& n : out)
        idx.push_back((n.nn - 60) / 12 * held + (n.nn - 60) % 12);
    return idx;
}

// One row of the pattern table. The pool has held * octaves entries, and the indices in `expected`
// count through it from the lowest note up.
struct PatternCase
{
    int pattern;
    int held;
    int octaves;
    // Its size also sets how long the chord is held: eight indices mean eight beats, hence eight
    // steps.
    std::vector<int> expected;
};

// Empty, but it gives the table its own suite to attach to, apart from the timing table.
class ArpPatternOrder : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(ArpPatternOrder, IndicesOverThePool)
{
    const auto& c = GetParam();
    ArpSettings s;
    s.rateBeats = 1.0;
    s.pattern = c.pattern;
    s.octaves = c.octaves;
    // At one beat per step the chord lasts exactly as many steps as there are expected indices.
    // The vector comparison below covers the count too, so an extra or a missing step fails.
    const auto out = generateArpeggio(heldNotes(c.held, static_cast<int>(c.expected.size())), s);
    EXPECT_EQ(poolIndices(out, c.held), c.expected);
}

// The turning patterns play their end notes once per turn: three notes up and down repeat after
// four steps (0, 1, 2, 1), and a pool of two simply alternates. Converge takes lowest, highest,
// next lowest and so on, with the middle of an odd pool once (0, 4, 1, 3, 2). Octaves widen the
// pool before the pattern runs, so Down over 2 notes and 3 octaves starts at 5. The last row has a
// pattern number that none of the others use: it stays on index 0 although its pool has six
// entries.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ArpPatternOrder,
    ::testing::Values(PatternCase{ ArpPatternUp, 3, 1, { 0, 1, 2, 0, 1, 2, 0, 1 } },
                      PatternCase{ ArpPatternUp, 2, 2, { 0, 1, 2, 3, 0, 1, 2, 3 } },
                      PatternCase{ ArpPatternDown, 3, 1, { 2, 1, 0, 2, 1, 0, 2, 1 } },
                      PatternCase{ ArpPatternDown, 2, 3, { 5, 4, 3, 2, 1, 0, 5, 4 } },
                      PatternCase{ ArpPatternUpDown, 3, 1, { 0, 1, 2, 1, 0, 1, 2, 1 } },
                      PatternCase{ ArpPatternUpDown, 2, 2, { 0, 1, 2, 3, 2, 1, 0, 1 } },
                      PatternCase{ ArpPatternUpDown, 2, 1, { 0, 1, 0, 1, 0, 1 } },
                      PatternCase{ ArpPatternDownUp, 3, 1, { 2, 1, 0, 1, 2, 1, 0, 1 } },
                      PatternCase{ ArpPatternDownUp, 4, 1, { 3, 2, 1, 0, 1, 2, 3, 2 } },
                      PatternCase{ ArpPatternConverge, 4, 1, { 0, 3, 1, 2, 0, 3, 1, 2 } },
                      PatternCase{ ArpPatternConverge, 5, 1, { 0, 4, 1, 3, 2, 0, 4, 1 } },
                      PatternCase{ ArpPatternUp, 1, 1, { 0, 0, 0, 0 } },
                      PatternCase{ ArpPatternRandom, 1, 1, { 0, 0, 0, 0 } },
                      PatternCase{ 9, 3, 2, { 0, 0, 0, 0 } }));

TEST(Arpeggiator, RandomPatternDrawsFromTheSeededTwister)
{
    ArpSettings s;
    s.rateBeats = 1.0;
    s.pattern = ArpPatternRandom;
    s.octaves = 2;
    s.seed = 1234;
    const auto out = generateArpeggio(heldNotes(3, 12), s);

    // The expected draws are rebuilt here: one per step, reduced modulo the pool size of 3 notes *
    // 2 octaves = 6. The C++ standard fixes the output of mt19937 but not that of its
    // distributions, so the plain remainder gives the same notes with any standard library. An
    // additional draw in the engine would shift all later indices.
    std::mt19937 rng(1234u);
    std::vector<int> expected;
    for (int k = 0; k < 12; ++k)
        expected.push_back(static_cast<int>(rng() % 6u));
    EXPECT_EQ(poolIndices(out, 3), expected);

    // The same seed must give the same notes on a second call, so no generator state may survive
    // from one call to the next.
    const auto again = generateArpeggio(heldNotes(3, 12), s);
    EXPECT_EQ(poolIndices(again, 3), expected);
    s.seed = 1235;
    EXPECT_NE(poolIndices(generateArpeggio(heldNotes(3, 12), s), 3), expected);
}

TEST(Arpeggiator, ChordCutAtItsEndAndOctavesContinueTheCycle)
{
    ArpSettings s;
    s.rateBeats = 0.5;
    s.gate = 0.8;
    s.octaves = 2;
    // The 1.2 beat chord has room for steps at 0, 0.5 and 1.0. The gate gives 0.8 * 0.5 = 0.4
    // beat, but the third step has just 0.2 left before the chord ends.
    const auto shortChord = generateArpeggio({ note(67, 0, 1.2), note(60, 0, 1.2), note(64, 0, 1.2) }, s);
    ASSERT_EQ(shortChord.size(), 3u);
    const double starts[] = { 0.0, 0.5, 1.0 };
    const double lengths[] = { 0.4, 0.4, 0.2 };
    const int numbers[] = { 60, 64, 67 };
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(shortChord[k].start, starts[k]);
        // Subtracting 1.0 from 1.2 does not land exactly on 0.2 in floating point, hence the
        // tolerance.
        EXPECT_NEAR(shortChord[k].len, lengths[k], 1e-12);
        EXPECT_EQ(shortChord[k].nn, numbers[k]);
        EXPECT_EQ(shortChord[k].id, -1);
    }

    const auto longChord = generateArpeggio({ note(67, 0, 4), note(60, 0, 4), note(64, 0, 4) }, s);
    std::vector<int> nns;
    for (const auto& n : longChord)
        nns.push_back(n.nn);
    // Four beats give eight steps over a pool of six: the chord, the chord an octave up, then the
    // start of the cycle again.
    EXPECT_EQ(nns, (std::vector<int>{ 60, 64, 67, 72, 76, 79, 60, 64 }));
}

TEST(Arpeggiator, GapPausesCounterSwingAndAccent)
{
    // Nothing is held from 1 to 2: the counter stops there, so pattern position, swing parity
    // and accent position carry on after the gap.
    ArpSettings s;
    s.rateBeats = 0.5;
    s.gate = 0.8;
    s.swing = 0.2;
    s.velocityMode = ArpVelocityAccent;
    std::vector<NoteData> notes;
    for (const double at : { 0.0, 2.0 })
        for (const int nn : { 60, 64, 67 })
            notes.push_back(note(nn, at, 1.0, 100));
    const auto out = generateArpeggio(notes, s);

    // Must stop the test on a mismatch, as the loop below runs to out.size() and indexes arrays of
    // four.
    ASSERT_EQ(out.size(), 4u);
    // Swing * rate * 0.5 = 0.05 beat. The two steps after the gap have counters 2 and 3, so the
    // one at 2.0 is on time and the one at 2.5 is late. A late step keeps its unswung end and
    // loses the delay from its length: 0.4 - 0.05 = 0.35.
    const double delay = 0.2 * 0.5 * 0.5;
    const double starts[] = { 0.0, 0.5 + delay, 2.0, 2.5 + delay };
    const double lengths[] = { 0.4, 0.4 - delay, 0.4, 0.4 - delay };
    const int numbers[] = { 60, 64, 67, 60 };
    // Accent adds 25 on the first step of a pattern cycle and takes 12 off the others: 100 becomes
    // 125 or 88. With three notes the cycle restarts at counter 3, the last step here.
    const int velocities[] = { 125, 88, 88, 125 };
    for (std::size_t k = 0; k < out.size(); ++k)
    {
        EXPECT_NEAR(out[k].start, starts[k], 1e-12) << k;
        EXPECT_NEAR(out[k].len, lengths[k], 1e-12) << k;
        EXPECT_EQ(out[k].nn, numbers[k]) << k;
        EXPECT_EQ(out[k].vel, velocities[k]) << k;
    }
}

TEST(Arpeggiator, DroppedShortStepStillAdvancesTheCounter)
{
    // Gate 0.01 beat and full swing leave every odd step below 0.01 beat: only even steps sound,
    // and they walk the pattern 0, 2, 1 because the dropped steps were counted.
    ArpSettings s;
    // The gate ends a step 0.02 * 0.5 = 0.01 beat after its unswung start, while swing delays odd
    // steps by 0.66 * 0.5 * 0.5 = 0.165, past that end.
    s.rateBeats = 0.5;
    s.gate = 0.02;
    s.swing = 0.66;
    const auto out = generateArpeggio({ note(60, 0, 3), note(64, 0, 3), note(67, 0, 3) }, s);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0].start, 0.0);
    EXPECT_DOUBLE_EQ(out[1].start, 1.0);
    EXPECT_DOUBLE_EQ(out[2].start, 2.0);
    // The sounding steps have counters 0, 2 and 4, which modulo three notes are 0, 2 and 1.
    // Counting just the notes that sound would give 60, 64, 67 instead.
    EXPECT_EQ(out[0].nn, 60);
    EXPECT_EQ(out[1].nn, 67);
    EXPECT_EQ(out[2].nn, 64);
}

// One row of the timing table, for a single one-beat note at gate 0.8. `starts` and `lengths` need
// the same size, since the test checks the output size against `starts` alone.
struct TimingCase
{
    double rate;
    int rateType;
    double swing;
    std::vector<double> starts;
    std::vector<double> lengths;
};

class ArpTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(ArpTiming, StartsAndLengths)
{
    const auto& c = GetParam();
    ArpSettings s;
    s.rateBeats = c.rate;
    s.rateType = c.rateType;
    s.swing = c.swing;
    s.gate = 0.8;
    const auto out = generateArpeggio({ note(60, 0, 1.0) }, s);
    ASSERT_EQ(out.size(), c.starts.size());
    for (std::size_t k = 0; k < out.size(); ++k)
    {
        EXPECT_NEAR(out[k].start, c.starts[k], 1e-12) << k;
        EXPECT_NEAR(out[k].len, c.lengths[k], 1e-12) << k;
    }
}

// Swing is limited to 0..0.66: 5.0 gives the same result as 0.66, and -1.0 the same as none. A
// triplet step is 2/3 of the rate (0.5 becomes 1/3), a dotted one 1.5 times (0.75). The second
// dotted step would sound 0.6 beat but is cut to 0.25 by the end of the source note. Rate type 7
// falls back to straight.
INSTANTIATE_TEST_SUITE_P(
    Rates, ArpTiming,
    ::testing::Values(
        // Full swing: odd steps start 0.165 late and end where the unswung note would.
        TimingCase{ 0.5, ArpRateStraight, 0.66, { 0.0, 0.665 }, { 0.4, 0.235 } },
        TimingCase{ 0.5, ArpRateStraight, 5.0, { 0.0, 0.665 }, { 0.4, 0.235 } },
        TimingCase{ 0.5, ArpRateStraight, -1.0, { 0.0, 0.5 }, { 0.4, 0.4 } },
        TimingCase{ 0.5, ArpRateTriplet, 0.0, { 0.0, 1.0 / 3.0, 2.0 / 3.0 },
                    { 0.8 / 3.0, 0.8 / 3.0, 1.0 / 3.0 * 0.8 } },
        TimingCase{ 0.5, ArpRateDotted, 0.0, { 0.0, 0.75 }, { 0.6, 0.25 } },
        TimingCase{ 0.5, 7, 0.0, { 0.0, 0.5 }, { 0.4, 0.4 } }));

TEST(Arpeggiator, VelocityModes)
{
    ArpSettings s;
    s.rateBeats = 0.25;
    const auto single = std::vector<NoteData>{ note(60, 0, 1, 110) };

    // 110 + 25 would be 135, so this checks the upper limit of 127 as well.
    s.velocityMode = ArpVelocityAccent;  // pool of one: every step is the first of its cycle
    for (const auto& n : generateArpeggio(single, s))
        EXPECT_EQ(n.vel, 127);
    s.velocityMode = ArpVelocityFixed;
    for (const auto& n : generateArpeggio(single, s))
        EXPECT_EQ(n.vel, 100);
    // A mode number outside the known ones leaves the source velocity as it is.
    s.velocityMode = 5;
    for (const auto& n : generateArpeggio(single, s))
        EXPECT_EQ(n.vel, 110);

    // The lower limit: 5 + 25 = 30 on the accented step, while 5 - 12 = -7 is raised to 1. A
    // velocity of 0 would read as a note-off in MIDI.
    s.velocityMode = ArpVelocityAccent;
    const auto quiet = generateArpeggio({ note(60, 0, 1, 5), note(64, 0, 1, 5) }, s);
    ASSERT_EQ(quiet.size(), 4u);
    EXPECT_EQ(quiet[0].vel, 30);
    EXPECT_EQ(quiet[1].vel, 1);
}

TEST(Arpeggiator, NotesAreCleanCopiesOfTheirSource)
{
    // The source gets values that tell a reset from a carry-over: 9 slices must come back as 4,
    // while the channel, the colour and the expression LFO must arrive unchanged.
    NoteData src = note(60, 0, 1, 90);
    src.id = 17;
    src.sgrp = 4;
    src.mp = 0.25;
    src.och = 3;
    src.colA = 0xff112233;
    src.PP = toolstest::pitchCurve({ { 0, 0 }, { 1, 2 } });
    src.PressP = toolstest::ccCurve({ { 0, 0.3 } });
    src.LFO.push_back(NoteLfo{});
    src.ExprLFO.push_back(ExprLfo{});
    src.chop = true;
    src.chopSettings.slices = 9;

    ArpSettings s;
    s.rateBeats = 0.5;
    const auto out = generateArpeggio({ src }, s);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& n : out)
    {
        EXPECT_EQ(n.id, -1);
        EXPECT_EQ(n.sgrp, 0);
        EXPECT_TRUE(n.PP.empty());
        EXPECT_TRUE(n.PressP.empty());
        EXPECT_TRUE(n.LFO.empty());
        EXPECT_FALSE(n.chop);
        EXPECT_EQ(n.chopSettings.slices, 4);
        EXPECT_EQ(n.ExprLFO.size(), 1u);
        EXPECT_EQ(n.mp, 0.25);
        EXPECT_EQ(n.och, 3);
        EXPECT_EQ(n.colA, 0xff112233u);
    }
}

// The three controller curves are filled in even when the source has none, with nine points at
// eighths of the note and constant values: 1.0 for pressure, 0.5 for slide and pan. Pitch stays
// empty, as there is no bend to sample.
TEST(Arpeggiator, SliceWithoutBendsKeepsNoPitchPoints)
{
    ArpSettings s;
    s.rateBeats = 0.5;
    s.exprMode = ArpExprSlice;
    const auto out = generateArpeggio({ note(60, 0, 1) }, s);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& n : out)
    {
        EXPECT_TRUE(n.PP.empty());
        ASSERT_EQ(n.PressP.size(), 9u);
        ASSERT_EQ(n.SlideP.size(), 9u);
        ASSERT_EQ(n.PanP.size(), 9u);
        for (std::size_t k = 0; k < 9; ++k)
        {
            EXPECT_DOUBLE_EQ(n.PressP[k].t, k * 0.125);
            EXPECT_DOUBLE_EQ(n.PressP[k].v, 1.0);
            EXPECT_DOUBLE_EQ(n.SlideP[k].v, 0.5);
            EXPECT_DOUBLE_EQ(n.PanP[k].v, 0.5);
        }
    }
}

TEST(Arpeggiator, SliceReadsUnderTheStepHoldSqueezesTheWholeCurve)
{
    // A two-beat source bending linearly by 2 semitones; one-beat steps sounding half a beat.
    NoteData src = note(60, 0, 2);
    // Curve times run from 0 to 1 over the note, whatever its length in beats.
    src.PP = toolstest::pitchCurve({ { 0, 0 }, { 1, 2 } });
    src.PanP = toolstest::ccCurve({ { 0, 0 }, { 1, 1 } });
    ArpSettings s;
    s.rateBeats = 1.0;
    s.gate = 0.5;

    s.exprMode = ArpExprSlice;
    const auto slice = generateArpeggio({ src }, s);
    ASSERT_EQ(slice.size(), 2u);
    for (std::size_t k = 0; k < 9; ++k)
    {
        // A slice covers the sounding half beat, not the whole step. The first note reads beats 0
        // to 0.5 of the source, a quarter of its curve, so the bend ends at 0.5 semitone; the
        // second starts at beat 1, where the bend is already 1.0, and ends at 1.5.
        const double d = k * 0.125;
        ASSERT_EQ(slice[0].PP.size(), 9u);
        EXPECT_NEAR(slice[0].PP[k].t, d, 1e-12);
        EXPECT_NEAR(slice[0].PP[k].p, d / 2.0, 1e-9);
        EXPECT_NEAR(slice[1].PP[k].p, 1.0 + d / 2.0, 1e-9);
        EXPECT_NEAR(slice[1].PanP[k].v, (1.0 + d * 0.5) / 2.0, 1e-9);
        EXPECT_DOUBLE_EQ(slice[1].PressP[k].v, 1.0);
    }

    // Hold gives both notes the same full curve, from 0 to 2 semitones within their half beat,
    // wherever their step lies in the source.
    s.exprMode = ArpExprHold;
    const auto hold = generateArpeggio({ src }, s);
    ASSERT_EQ(hold.size(), 2u);
    for (const auto& n : hold)
    {
        ASSERT_EQ(n.PP.size(), 9u);
        for (std::size_t k = 0; k < 9; ++k)
        {
            EXPECT_NEAR(n.PP[k].p, 2.0 * k * 0.125, 1e-9);
            EXPECT_NEAR(n.PanP[k].v, k * 0.125, 1e-9);
        }
    }
}

TEST(Arpeggiator, GlideWalksTheSequenceInOneNote)
{
    ArpSettings s;
    s.rateBeats = 0.5;
    s.gate = 0.5;
    s.glide = 0.2;
    s.exprMode = ArpExprGlide;
    const auto out = generateArpeggio({ note(67, 0, 1, 80), note(60, 0, 1, 90) }, s);
    ASSERT_EQ(out.size(), 1u);
    const NoteData& n = out[0];
    // The two notes' midpoint of 63.5, rounded down. The bends are relative to this number, hence
    // 60 - 63 = -3 and 67 - 63 = +4.
    EXPECT_EQ(n.nn, 63);
    EXPECT_DOUBLE_EQ(n.start, 0.0);
    EXPECT_DOUBLE_EQ(n.len, 1.0);
    EXPECT_EQ(n.vel, 90);
    EXPECT_EQ(n.id, -1);

    // Steps 0..0.25 at -3 and 0.5..0.75 at +4; the glide starts max(0.5 - 0.1, 0.25) = 0.4.
    const std::vector<std::pair<double, double>> expected = { { 0, -3 }, { 0.25, -3 }, { 0.4, -3 },
                                                              { 0.5, 4 },  { 0.75, 4 },  { 1, 4 } };
    ASSERT_EQ(n.PP.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(n.PP[k].t, expected[k].first, 1e-12) << k;
        EXPECT_NEAR(n.PP[k].p, expected[k].second, 1e-12) << k;
        EXPECT_FALSE(n.PP[k].hasHandles());
    }
    // One point at the start of each of the two steps and a closing one at the end of the note.
    ASSERT_EQ(n.PressP.size(), 3u);
    EXPECT_DOUBLE_EQ(n.PressP[0].t, 0.0);
    EXPECT_DOUBLE_EQ(n.PressP[1].t, 0.5);
    EXPECT_DOUBLE_EQ(n.PressP[2].t, 1.0);
    EXPECT_DOUBLE_EQ(n.PressP[2].v, 1.0);
    EXPECT_DOUBLE_EQ(n.SlideP[1].v, 0.5);
}

TEST(Arpeggiator, GlidePointsThatWouldNotAdvanceAreNudged)
{
    // Gate 1 leaves no room before each step: the hold point and the step's first point are
    // pushed 0.0001 after the previous point.
    ArpSettings s;
    s.rateBeats = 0.5;
    s.gate = 1.0;
    s.glide = 0.2;
    s.exprMode = ArpExprGlide;
    const auto out = generateArpeggio({ note(60, 0, 1), note(67, 0, 1) }, s);
    ASSERT_EQ(out.size(), 1u);
    const auto& pts = out[0].PP;
    // The first step ends at 0.5, and the hold point, max(0.5 - 0.1, 0.5), falls on the same time,
    // so it moves to 0.5001 and the next step's start to 0.5002. The second step already ends at
    // 1, so no separate closing point follows.
    const std::vector<std::pair<double, double>> expected = { { 0, -3 }, { 0.5, -3 }, { 0.5001, -3 }, { 0.5002, 4 }, { 1, 4 } };
    ASSERT_EQ(pts.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(pts[k].t, expected[k].first, 1e-12) << k;
        EXPECT_NEAR(pts[k].p, expected[k].second, 1e-12) << k;
    }
}

TEST(Arpeggiator, BadInputGivesNothingOrNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ArpSettings s;
    EXPECT_TRUE(generateArpeggio({}, s).empty());
    for (const double rate : { 0.0, -1.0, nan, inf })
    {
        s.rateBeats = rate;
        EXPECT_TRUE(generateArpeggio({ note(60, 0, 1) }, s).empty()) << rate;
    }

    // A fresh start, because the loop above leaves the rate at infinity.
    s = ArpSettings{};
    s.gate = nan;
    s.swing = nan;
    s.glide = nan;
    for (const int mode : { ArpExprOff, ArpExprGlide })
    {
        s.exprMode = mode;
        // The first note is valid, so the output may not be empty, but neither the NaN start nor
        // the infinite length of the others may reach any time in it. Glide is tried as well
        // because it also computes bend points.
        const auto out = generateArpeggio({ note(60, 0, 1), note(64, nan, 1), note(67, 0, inf) }, s);
        EXPECT_FALSE(out.empty());
        EXPECT_TRUE(toolstest::allTimesFinite(out));
    }

    // Octave counts outside 1..4.
    s = ArpSettings{};
    s.rateBeats = 1.0;
    s.octaves = 0;
    // With one held note the pool index is the octave itself: a count of 0 acts as 1, and 9 acts
    // as 4, wrapping after index 3.
    EXPECT_EQ(poolIndices(generateArpeggio(heldNotes(1, 3), s), 1), (std::vector<int>{ 0, 0, 0 }));
    s.octaves = 9;
    EXPECT_EQ(poolIndices(generateArpeggio(heldNotes(1, 6), s), 1), (std::vector<int>{ 0, 1, 2, 3, 0, 1 }));

    // Notes numbers stay inside 0..127.
    s.octaves = 4;
    // From note 120 each octave above the first would pass 127 (132, 144, 156), and the four
    // one-beat steps reach all of them.
    for (const auto& n : generateArpeggio({ note(120, 0, 4) }, s))
        EXPECT_LE(n.nn, 127);

    // A rate far below any offered one stops instead of building millions of notes.
    s = ArpSettings{};
    s.rateBeats = 1e-9;
    // 1000 beats at this rate would be 10^12 steps. The check sets an upper bound and does not fix
    // how many notes are returned.
    EXPECT_LE(generateArpeggio({ note(60, 0, 1000) }, s).size(), 65536u);
}

}  // namespace
}  // namespace tq
