/*
 * Checks the scale table and the functions that spell scales, mostly through tables of hand-worked
 * cases. The tests climb from the parts to the whole: interval masks and membership, the spelling
 * of one pitch class, the spelling of a seven-note scale, the choice between sharps and flats, and
 * last analyseScale, which gives all of this in one ScaleInfo. Masks count semitones from the
 * root, while the letter and accidental arrays are indexed by absolute pitch class, with letter -1
 * for a pitch class left unspelled.
 */
#include "model/ScaleTable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tq
{
namespace
{

// Letters C D E F G A B.
enum Letter
{
    // The order matters: the values 0 to 6 are the letter numbers that the tested functions take
    // and return.
    C, D, E, F, G, A, B
};

TEST(ScaleTable, RowMasksMatchTheirIntervals)
{
    // Bit n stands for n semitones above the root. 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11 set, the
    // major scale; 0x295 has only 0, 2, 4, 7 and 9.
    const std::uint16_t expected[kNumScaleTypes] = { 0xAB5, 0x5AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5,
                                                     0x56B, 0x9AD, 0xAAD, 0x295, 0x4A9, 0x4E9 };
    for (int i = 0; i < kNumScaleTypes; ++i)
        EXPECT_EQ(pitchClassMaskFromFlags(ScaleTable[static_cast<std::size_t>(i)]), expected[i]) << ScaleTable[static_cast<std::size_t>(i)].name;
    EXPECT_STREQ(ScaleTable[0].name, "Major (Ionian)");
    EXPECT_STREQ(ScaleTable[11].shortName, "Blu");
}

TEST(ScaleTable, MembershipIsRelativeToTheRoot)
{
    // D major (row 0, root 2): F sharp (66) is in, F (65) is not; octaves and negatives reduce.
    EXPECT_TRUE(scaleContainsPitch(0, 2, 66));
    // 65 - 2 = 63, which is 3 above a multiple of 12, and bit 3 of 0xAB5 is clear. For 66 the
    // remainder is 4, whose bit is set.
    EXPECT_FALSE(scaleContainsPitch(0, 2, 65));
    // -1 - 2 = -3 reduces to 9, a set bit; a plain % would leave it negative.
    EXPECT_TRUE(scaleContainsPitch(0, 2, -1));   // B
    EXPECT_TRUE(scaleContainsPitch(99, 0, 70));  // index clamped to Blues: B flat above C
    EXPECT_FALSE(scaleContainsPitch(-5, 0, 61)); // index clamped to Major
}

struct DegreeCase
{
    int pc;
    bool preferFlat;
    int letter;
    int accidental;
};

TEST(ScaleTable, MajorScaleDegreeSpellsSinglePitchClasses)
{
    // The flag matters only for the five black keys: 13 reduces to 1, which is C raised or D
    // lowered, while -1 reduces to 11 and is B either way.
    const DegreeCase cases[] = {
        { 0, false, C, 0 },  { 4, true, E, 0 },    { 11, false, B, 0 }, { -1, false, B, 0 },
        { -1, true, B, 0 },  { 13, false, C, 1 },  { 13, true, D, -1 }, { 3, false, D, 1 },
        { 6, true, G, -1 },  { 8, false, G, 1 },   { 10, true, B, -1 }, { 22, false, A, 1 },
    };
    for (const auto& c : cases)
    {
        // -9 is no valid letter or accidental, so an output left unwritten fails the checks.
        int letter = -9;
        int accidental = -9;
        majorScaleDegree(c.pc, c.preferFlat, letter, accidental);
        EXPECT_EQ(letter, c.letter) << c.pc << " " << c.preferFlat;
        EXPECT_EQ(accidental, c.accidental) << c.pc << " " << c.preferFlat;
    }
}

struct SpellCase
{
    std::string name;
    int root;
    int rootLetter;
    std::uint16_t mask;
    // Sum of the sizes of all accidentals, a double counting 2, or -1 where the scale can't be
    // spelled. A sharp major has four single and three double sharps: 4 + 6 = 10.
    int total;
    std::vector<std::pair<int, int>> spelled;  // (pitch class, accidental) expected among the notes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpellCase.
void PrintTo(const SpellCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpellScaleTest : public ::testing::TestWithParam<SpellCase>
{
};

TEST_P(SpellScaleTest, SpellsEachNoteWithTheNextLetter)
{
    const auto& c = GetParam();
    SpelledLetters letters;
    SpelledAccidentals accidentals;
    // -1 marks each pitch class as unspelled, so the letters counted below can come only from the
    // call.
    letters.fill(-1);
    accidentals.fill(0);

    EXPECT_EQ(spellScale(c.root, c.rootLetter, c.mask, letters, accidentals), c.total);

    // The letter check is skipped for -1, where no full spelling is expected.
    if (c.total >= 0)
    {
        int used = 0;
        for (int q = 0; q < 12; ++q)
            if (letters[static_cast<std::size_t>(q)] >= 0)
                used |= 1 << letters[static_cast<std::size_t>(q)];
        EXPECT_EQ(used, 0x7f);  // every letter once
    }
    for (const auto& [pc, accidental] : c.spelled)
        EXPECT_EQ(accidentals[static_cast<std::size_t>(pc)], accidental) << pc;
}

// F sharp on the letter E fails: the next letter, F, would need three sharps to reach G sharp. The
// pentatonic fails with five notes for seven letters. Root -10 reduces to 2 and letter -6 to 1,
// which is D major again. The names become parts of test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    All, SpellScaleTest,
    ::testing::Values(SpellCase { "DMajor", 2, D, 0xAB5, 2, { { 6, 1 }, { 1, 1 }, { 2, 0 } } },
                      SpellCase { "CMajor", 0, C, 0xAB5, 0, {} },
                      SpellCase { "ASharpMajor", 10, A, 0xAB5, 10, { { 10, 1 }, { 0, 1 }, { 2, 2 }, { 7, 2 }, { 9, 2 } } },
                      SpellCase { "BFlatMajor", 10, B, 0xAB5, 2, { { 10, -1 }, { 3, -1 } } },
                      SpellCase { "EbMinor", 3, E, 0x5AD, 6, { { 11, -1 } } },
                      SpellCase { "FSharpOnE", 6, E, 0xAB5, -1, {} },
                      SpellCase { "Pentatonic", 0, C, 0x295, -1, {} },
                      SpellCase { "NegativeRootAndLetter", -10, -6, 0xAB5, 2, { { 6, 1 } } }),
    [](const auto& info) { return info.param.name; });

TEST(ScaleTable, DecideSharpsOrFlatsCountsSpelledNotesOnly)
{
    SpelledLetters letters;
    SpelledAccidentals accidentals;
    letters.fill(-1);
    accidentals.fill(0);
    bool flats = true;

    EXPECT_FALSE(decideSharpsOrFlats(letters, accidentals, flats));
    EXPECT_TRUE(flats);  // untouched on a tie

    accidentals[1] = -1;  // not spelled: ignored
    letters[3] = E;
    accidentals[3] = -1;
    // flats was already true, so only the returned true shows that a choice was made this time.
    EXPECT_TRUE(decideSharpsOrFlats(letters, accidentals, flats));
    EXPECT_TRUE(flats);

    letters[6] = F;
    accidentals[6] = 1;
    letters[8] = G;
    accidentals[8] = 2;
    // Two raised notes, one of them double, now outweigh the single lowered one, and flats is
    // overwritten.
    EXPECT_TRUE(decideSharpsOrFlats(letters, accidentals, flats));
    EXPECT_FALSE(flats);
}

TEST(ScaleTable, PrefersFlatSpellingPicksTheSimplerKey)
{
    struct Case
    {
        int root;
        std::uint16_t mask;
        bool expected;
    };
    // The result concerns the root's own name, not the signs in the scale: C minor has three
    // flats, yet root 0 gives false. For a black key the spelling with the smaller total wins.
    const Case cases[] = {
        { 10, 0xAB5, true },   // B flat major 2 against A sharp major 10
        { 6, 0xAB5, false },   // 6 against 6: ties go to sharps
        { 0, 0x5AD, false },   // white key
        { 1, 0, true },        // mask 0 means major: D flat 5 against C sharp 7
        { 1, 0x5AD, false },   // C sharp minor 4 against D flat minor 8
        { 8, 0x4E9, false },   // blues spelled as G sharp minor 5 against A flat minor 7
        { 3, 0xAB5, true },    // E flat major: D sharp major needs 9
        { -2, 0xAB5, true },   // reduces to 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(prefersFlatSpelling(c.root, c.mask), c.expected) << c.root << " " << c.mask;
}

TEST(ScaleTable, AnalyseDMajor)
{
    const ScaleInfo info = analyseScale({ 2, false, 0xAB5, true });
    // Indexed by pitch class, so F stands at 6 and C at 1, the two raised notes; -1 marks the five
    // outside the scale.
    const int expectedLetters[12] = { -1, C, D, -1, E, -1, F, G, -1, A, -1, B };
    for (int q = 0; q < 12; ++q)
        EXPECT_EQ(info.letters[static_cast<std::size_t>(q)], expectedLetters[q]) << q;
    EXPECT_EQ(info.accidentals[6], 1);
    EXPECT_EQ(info.accidentals[1], 1);
    EXPECT_EQ(info.accidentals[2], 0);
    EXPECT_FALSE(info.preferFlats);
    EXPECT_EQ(info.root, 2);
    EXPECT_EQ(info.rootLetter, D);
    EXPECT_EQ(info.rootAccidental, 0);
    EXPECT_TRUE(info.enabled);
    EXPECT_EQ(info.mask, 0xAB5);
}

struct AnalyseCase
{
    std::string name;
    // In order: root, whether the root is named as a flat, mask, enabled.
    ScaleSettings settings;
    bool preferFlats;
    int rootLetter;
    int rootAccidental;
    std::vector<int> spelled;  // pitch classes with a letter
};

void PrintTo(const AnalyseCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnalyseScaleTest : public ::testing::TestWithParam<AnalyseCase>
{
};

TEST_P(AnalyseScaleTest, SpellsTheMaskAndChoosesFlatsOrSharps)
{
    const auto& c = GetParam();
    const ScaleInfo info = analyseScale(c.settings);
    EXPECT_EQ(info.preferFlats, c.preferFlats);
    EXPECT_EQ(info.rootLetter, c.rootLetter);
    EXPECT_EQ(info.rootAccidental, c.rootAccidental);
    std::vector<int> spelled;
    // Collects in rising pitch class, not from the root up, so the expected lists must be sorted
    // the same way.
    for (int q = 0; q < 12; ++q)
        if (info.letters[static_cast<std::size_t>(q)] >= 0)
            spelled.push_back(q);
    EXPECT_EQ(spelled, c.spelled);
}

// Scales without seven notes still get letters: A blues takes those it shares with A minor,
// leaving pitch class 3 without one. When disabled, root 13 still reduces to 1 and is named D
// flat, but no letter is entered and preferFlats is false despite the flat root.
INSTANTIATE_TEST_SUITE_P(
    All, AnalyseScaleTest,
    ::testing::Values(
        AnalyseCase { "CMajorFallsBackOnTheNaturalRoot", { 0, false, 0xAB5, true }, false, C, 0, { 0, 2, 4, 5, 7, 9, 11 } },
        AnalyseCase { "ABluesLeavesTheBlueNoteUnspelled", { 9, false, 0x4E9, true }, false, A, 0, { 0, 2, 4, 7, 9 } },
        AnalyseCase { "FMajorHasAFlat", { 5, false, 0xAB5, true }, true, F, 0, { 0, 2, 4, 5, 7, 9, 10 } },
        AnalyseCase { "EFlatPentatonicFromTheFlatReference", { 3, true, 0x295, true }, true, E, -1, { 0, 3, 5, 7, 10 } },
        AnalyseCase { "ASharpPentatonicFromTheSharpReference", { 10, false, 0x295, true }, false, A, 1, { 0, 2, 5, 7, 10 } },
        AnalyseCase { "DisabledSpellsOnlyTheRoot", { 13, true, 0xAB5, false }, false, D, -1, {} },
        AnalyseCase { "RootOnlyMaskSpellsTheFlatRoot", { 6, true, 0x001, true }, true, G, -1, { 6 } }),
    [](const auto& info) { return info.param.name; });

TEST(ScaleTable, AnalyseDisabledKeepsMaskZero)
{
    // The root is reduced even when disabled, -3 + 12 = 9, but the mask passed in is dropped.
    const ScaleInfo info = analyseScale({ -3, false, 0xAB5, false });
    EXPECT_EQ(info.root, 9);
    EXPECT_FALSE(info.enabled);
    EXPECT_EQ(info.mask, 0);
    // A default ScaleInfo is the yardstick: disabled analysis must leave both arrays at their
    // initial values.
    const ScaleInfo fresh;
    EXPECT_EQ(info.accidentals, fresh.accidentals);
    EXPECT_EQ(info.letters, fresh.letters);
}

}  // namespace
}  // namespace tq
