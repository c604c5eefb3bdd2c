/*
 * Tests the key guess from a set of notes. Note lengths are summed into twelve pitch-class
 * weights, these are correlated with a major and a minor profile on each root, and the best match
 * gives root, scale and spelling. The table checks whole guesses; the later tests check the
 * correlation and the weights on their own.
 */
#include "tools/timing/KeyGuess.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

using toolstest::note;

// Lays the notes end to end, not on top of each other. Equal lengths give every note the same
// weight.
std::vector<NoteData> chord(std::initializer_list<int> numbers, double len = 1.0)
{
    std::vector<NoteData> out;
    double at = 0.0;
    for (const int n : numbers)
    {
        out.push_back(note(n, at, len));
        at += len;
    }
    return out;
}

// Expected guess: the root as a pitch class with C = 0, the scale as 0 for major or 1 for minor,
// and whether names use flats.
struct GuessCase
{
    const char* name;
    std::vector<NoteData> notes;
    int root;
    int scale;
    bool flats;
};

class KeyGuessCases : public ::testing::TestWithParam<GuessCase>
{
};

TEST_P(KeyGuessCases, RootScaleAndSpelling)
{
    const KeyGuess g = guessKeyFromNotes(GetParam().notes);
    ASSERT_TRUE(g.found);
    EXPECT_EQ(g.rootNote, GetParam().root);
    EXPECT_EQ(g.scaleIndex, GetParam().scale);
    EXPECT_EQ(g.useFlats, GetParam().flats);
}

// Appends four notes of one pitch that must all be ignored: a ghosted one and three whose length
// is zero, negative or NaN. In the table the ghost lasts 20 against 3 for the whole triad, so
// counting it would swamp the chord.
std::vector<NoteData> withGhost(std::vector<NoteData> notes, int nn, double len)
{
    NoteData ghost = note(nn, 0, len);
    ghost.ghosted = true;
    notes.push_back(ghost);
    notes.push_back(note(nn, 0, 0.0));
    notes.push_back(note(nn, 0, -4.0));
    notes.push_back(note(nn, 0, std::numeric_limits<double>::quiet_NaN()));
    return notes;
}

std::vector<NoteData> everyPitchClass()
{
    std::vector<NoteData> out;
    for (int pc = 0; pc < 12; ++pc)
        out.push_back(note(48 + pc, pc, 0.5));
    return out;
}

// F sharp major and G flat major have six accidentals each, which is the tie that goes to sharps.
// In the folding case 48 and -12 are both C, 76 is E and 55 is G.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyGuessCases,
    ::testing::Values(GuessCase{ "CMajorTriad", chord({ 60, 64, 67 }), 0, 0, false },
                      GuessCase{ "AMinorTriad", chord({ 57, 60, 64 }), 9, 1, false },
                      GuessCase{ "OctavesAndNegativeNumbersFold", chord({ 48, 76, 55, -12 }), 0, 0, false },
                      // Equal weight everywhere: both correlations 0 on every root, so C major.
                      GuessCase{ "FlatHistogram", everyPitchClass(), 0, 0, false },
                      GuessCase{ "DbMajorPrefersFlats", chord({ 61, 65, 68 }), 1, 0, true },
                      GuessCase{ "FSharpMajorTieGoesToSharps", chord({ 66, 70, 73 }), 6, 0, false },
                      GuessCase{ "BbMinorPrefersFlats", chord({ 58, 61, 65 }), 10, 1, true },
                      GuessCase{ "GhostsAndEmptyNotesDoNotCount", withGhost(chord({ 60, 64, 67 }), 66, 20.0), 0, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyGuess, LongerNotesWeighMore)
{
    // C E G A with a long A reads as A minor; with a short one as C major.
    auto notes = chord({ 60, 64, 67 });
    notes.push_back(note(57, 3, 4.0));
    EXPECT_EQ(guessKeyFromNotes(notes).rootNote, 9);
    EXPECT_EQ(guessKeyFromNotes(notes).scaleIndex, 1);
    // Only the length changes, so the different root comes from the weighting alone.
    notes.back().len = 0.1;
    EXPECT_EQ(guessKeyFromNotes(notes).rootNote, 0);
}

TEST(KeyGuess, NothingToCountGivesNoGuess)
{
    EXPECT_FALSE(guessKeyFromNotes({}).found);
    // The list is not empty here, but none of its four notes counts.
    EXPECT_FALSE(guessKeyFromNotes(withGhost({}, 60, 3.0)).found);
}

TEST(KeyGuess, CorrelationOfTheProfilesThemselves)
{
    // These tables must stay equal to the profiles inside the code under test; a profile
    // correlates at 1 only with itself or a scaled or shifted copy.
    const PitchClassWeights major = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    const PitchClassWeights minor = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    EXPECT_NEAR(correlateKeyProfiles(major, 0).major, 1.0, 1e-12);
    EXPECT_NEAR(correlateKeyProfiles(minor, 0).minor, 1.0, 1e-12);

    // Rotated to start on E, the profile correlates fully from root 4 (and from 16, reduced).
    PitchClassWeights onE{};
    for (std::size_t k = 0; k < 12; ++k)
        onE[(k + 4) % 12] = major[k];
    EXPECT_NEAR(correlateKeyProfiles(onE, 4).major, 1.0, 1e-12);
    EXPECT_NEAR(correlateKeyProfiles(onE, 16).major, 1.0, 1e-12);
    EXPECT_LT(correlateKeyProfiles(onE, 0).major, 0.5);

    // Equal weights have no spread, which would make the correlation 0 / 0. The result has to be
    // exactly 0, not NaN.
    const KeyProfileCorrelation flat = correlateKeyProfiles(PitchClassWeights{ 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 }, 3);
    EXPECT_EQ(flat.major, 0.0);
    EXPECT_EQ(flat.minor, 0.0);
}

TEST(KeyGuess, WeightsSumLengthsByPitchClass)
{
    auto notes = chord({ 60, 72, 61 }, 0.5);
    // In C++ -11 % 12 is -11, so the remainder must be brought into 0..11 before it can serve as
    // an index. Pitch class 1 then holds 0.5 from note 61 plus 2.0 from this one.
    notes.push_back(note(-11, 0, 2.0));  // pitch class 1
    const PitchClassWeights w = pitchClassWeights(notes);
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], 2.5);
    EXPECT_DOUBLE_EQ(w[2], 0.0);
}

}  // namespace
}  // namespace tq
