/*
 * Checks the pitch arithmetic of Tuning, the just interval table and the EdoGrid row mapping
 * against values worked out by hand. A tuning holds its pitches as offsets from the 12-tone keys,
 * as a list of scale cents or as a 128-entry note table, and the same queries are put to each
 * kind. A mapped middle note overrides the chosen root, and a full note table overrides the rest.
 * Several tests change fields after construction to reach states that the factory functions do not
 * produce.
 */
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// Gives twelve ratios, one for each semitone, held as offsets from equal temperament: 5/4 in place
// 4 is 386.314 - 400 = -13.686. Each call returns a fresh copy, so a test may alter its own.
Tuning fiveLimitMajor()
{
    return Tuning::fromRatios ("5-Limit Major", "Just Intonation",
                               juce::StringArray::fromTokens ("1/1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 16/9 15/8", " ", ""));
}

// Lets the expected text carry the cent sign, which is the two UTF-8 bytes C2 A2.
juce::String cents (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (JustIntervals, EveryNamedIntervalIsItsRatioAndNamesItself)
{
    const auto& table = justIntervals();
    ASSERT_EQ (table.size(), 38u);
    // Starts below zero so that an entry at 0 cents passes the strict comparison.
    double previous = -1.0;
    for (const auto& entry : table)
    {
        SCOPED_TRACE (entry.ratio);
        EXPECT_GT (entry.cents, previous);  // scanned in rising order
        previous = entry.cents;
        const double exact = ratioTextToCents (entry.ratio);
        // The table's cents may be rounded, so they need only lie within a thousandth of the value
        // computed from the ratio. The exact lookup below is therefore given the computed value.
        EXPECT_NEAR (exact, entry.cents, 0.001);
        EXPECT_EQ (nearestJustIntervalName (entry.cents), entry.ratio);
        EXPECT_EQ (exactRatioNameForCents (exact), entry.ratio);
        EXPECT_EQ (exactRatioNameForCents (exact + 1200.0 * 3), entry.ratio);
    }
}

TEST (JustIntervals, NamesNearAndExactValues)
{
    // Names reach three cents from the table's values.
    EXPECT_EQ (nearestJustIntervalName (389.3), "5/4");
    // 5/4 lies at 386.314, so 389.3 is 2.99 cents away and still named, while 390.0 is 3.69 away
    // and is not.
    EXPECT_EQ (nearestJustIntervalName (390.0), "");
    EXPECT_EQ (nearestJustIntervalName (395.0), "");
    // Pitches are folded into one octave first: -813.686 + 1200 = 386.314.
    EXPECT_EQ (nearestJustIntervalName (-813.686), "5/4");
    EXPECT_EQ (exactRatioNameForCents (386.3137), "5/4");
    // The exact lookup is much narrower: 0.016 cents off is too far here, while the next check
    // passes at 0.005 below the octave, which folds round to 1/1.
    EXPECT_EQ (exactRatioNameForCents (386.33), "");
    EXPECT_EQ (exactRatioNameForCents (1199.995), "1/1");
    EXPECT_EQ (exactRatioNameForCents (-1200.0), "1/1");
}

TEST (TuningText, RatiosFrequenciesAndFormats)
{
    EXPECT_NEAR (ratioTextToCents ("3/2"), 701.955, 0.001);
    EXPECT_DOUBLE_EQ (ratioTextToCents ("2"), 1200.0);
    // Unreadable text, zero terms and overflow all give 0, the same value as 1/1, so a caller
    // cannot tell them apart from the result.
    EXPECT_EQ (ratioTextToCents ("0/1"), 0.0);
    EXPECT_EQ (ratioTextToCents ("3/0"), 0.0);
    EXPECT_EQ (ratioTextToCents ("fifth"), 0.0);
    EXPECT_NEAR (ratioTextToCents ("  5/4 major third"), 386.3137, 0.0001);
    EXPECT_NEAR (ratioTextToCents ("1.5e0/1"), 701.955, 0.001);
    EXPECT_EQ (ratioTextToCents ("1e99999999999/1"), 0.0);
    EXPECT_EQ (ratioTextToCents ("nan/1"), 0.0);

    // 440 Hz is note 69, and twice that is 12 semitones higher. A frequency or reference that is
    // not positive has no pitch and gives -1.
    EXPECT_DOUBLE_EQ (frequencyToMidiPitch (880.0, 440.0), 81.0);
    EXPECT_EQ (frequencyToMidiPitch (0.0, 440.0), -1.0);
    EXPECT_EQ (frequencyToMidiPitch (440.0, -1.0), -1.0);

    EXPECT_EQ (formatCentsOffset (-13.6863), cents ("-13.69\xc2\xa2"));
    EXPECT_EQ (formatCentsOffset (0.004), cents ("0.00\xc2\xa2"));
    // The sign follows the rounded value, so a tiny negative offset does not show as -0.00.
    EXPECT_EQ (formatCentsOffset (-0.004), cents ("0.00\xc2\xa2"));
    EXPECT_EQ (formatCentsOffset (5.0), cents ("+5.00\xc2\xa2"));

    // Octaves count from 0 at note 0, so 60 / 12 puts middle C in octave 5.
    EXPECT_EQ (noteNameWithOctave (60), "C5");
    EXPECT_EQ (noteNameWithOctave (69), "A5");
    EXPECT_EQ (noteNameWithOctave (0), "C0");
    EXPECT_EQ (noteNameForPitchClass (-1), "B");
    EXPECT_EQ (noteNameForPitchClass (13), "C#");
    EXPECT_EQ (edoGridHint (19), "19-EDO grid: load a 19-note scale to tune its rows");
}

TEST (TuningArithmetic, ReferenceShift)
{
    Tuning t;
    // A reference within a few thousandths of a hertz of 440 counts as 440 and gives exactly 0; at
    // 0.02 Hz off the shift is applied.
    EXPECT_EQ (t.referenceOffsetSemitones (440.005), 0.0);
    EXPECT_DOUBLE_EQ (t.referenceOffsetSemitones (440.02), 12.0 * std::log2 (440.02 / 440.0));

    Tuning mapped;
    mapped.kbmMiddleNote = 62;
    mapped.kbmShiftCents = 25.0;
    // With a mapped middle note the stored shift replaces the reference: 25 cents is 0.25
    // semitone, whatever the 432 would give.
    EXPECT_DOUBLE_EQ (mapped.referenceOffsetSemitones (432.0), 0.25);

    Tuning table;
    table.noteTable.assign (128, 60.0);
    // A full note table holds absolute pitches, so the reference must not move them a second time.
    EXPECT_EQ (table.referenceOffsetSemitones (432.0), 0.0);
}

TEST (TuningArithmetic, NoteTableIsUsedOnlyWithExactly128Entries)
{
    auto t = fiveLimitMajor();
    // One entry short or one too many and the table is ignored, so the offset comes from the
    // ratios as before.
    for (size_t size : { 127u, 129u })
    {
        t.noteTable.assign (size, 0.0);
        EXPECT_NEAR (t.centsOffsetForNote (64, 0, 440.0), -13.686, 0.001) << size;
    }
    t.noteTable.assign (128, 0.0);
    for (int n = 0; n < 128; ++n)
        t.noteTable[static_cast<size_t> (n)] = n + 0.25;
    // Entry 64 holds 64.25, which is 25 cents above its key. The 442 Hz reference adds nothing.
    EXPECT_DOUBLE_EQ (t.centsOffsetForNote (64, 0, 442.0), 25.0);
    EXPECT_DOUBLE_EQ (t.centsOffsetForNote (200, 0, 440.0), 25.0);  // clamped to 127
    EXPECT_TRUE (t.degreeCents (12).empty());
}

TEST (TuningArithmetic, RootNote)
{
    auto edo = Tuning::equalDivision (19);
    // An equal division does not depend on the root, so its root note stays at 60 for any choice.
    EXPECT_EQ (edo.rootNote (5), 60);
    Tuning scale = Tuning::fromScale ("s", "c", { 0, 200, 400 }, 1200, true);
    // The root wraps to a pitch class above 60: -1 becomes 11 and gives 71, and 14 becomes 2 and
    // gives 62.
    EXPECT_EQ (scale.rootNote (-1), 71);
    EXPECT_EQ (scale.rootNote (14), 62);
    scale.kbmMiddleNote = 57;
    // The mapped middle note is taken as it is, without being moved into the octave above 60.
    EXPECT_EQ (scale.rootNote (3), 57);
}

TEST (TuningArithmetic, SnapCentsTakesTheEarliestOfEquallyNearPitches)
{
    const auto t = Tuning::fromScale ("s", "c", { 0, 200, 400 }, 1200, true);
    EXPECT_DOUBLE_EQ (t.snapCents (-50.0), 0.0);
    // The search looks into neighbouring periods: 1200 is 50 away, while the top degree, 400, is
    // 750 away.
    EXPECT_DOUBLE_EQ (t.snapCents (1150.0), 1200.0);
    EXPECT_DOUBLE_EQ (t.snapCents (100.0), 0.0);     // halfway: the earlier degree
    EXPECT_DOUBLE_EQ (t.snapCents (800.0), 400.0);   // halfway to the next octave: the lower one
    EXPECT_DOUBLE_EQ (t.snapCents (-1100.0), -1200.0);
    // Without a scale there is nothing to snap to, so the pitch comes back unchanged.
    EXPECT_DOUBLE_EQ (Tuning().snapCents (123.4), 123.4);

    const auto small = Tuning::fromScale ("s", "c", { 0, 500 }, 0.5, true);
    EXPECT_DOUBLE_EQ (small.periodCents, 1200.0);
}

TEST (TuningArithmetic, CentsOffsetForNote)
{
    const auto major = fiveLimitMajor();
    // About 7.85 cents, added to every key alike, the root included.
    const double shift442 = 1200.0 * std::log2 (442.0 / 440.0);
    struct Case
    {
        int note, root;
        double refHz, expected;
    };
    // The degree is the key less the root, modulo 12: 66 - 2 = 64 leaves 4. For note 1 the
    // difference is -1, which must wrap to 11, whereas C++ % alone would leave -1.
    const Case cases[] = {
        { 66, 2, 440.0, -13.686 },           // F# over D: a just major third
        { 62, 2, 440.0, 0.0 },
        { 66, 2, 442.0, -13.686 + shift442 },
        { 62, 2, 442.0, shift442 },
        { 1, 2, 440.0, 1088.269 - 1100.0 },  // degree 11, reduced floor-modulo
        { 64, 0, 440.0, -13.686 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (major.centsOffsetForNote (c.note, c.root, c.refHz), c.expected, 0.001) << c.note << "/" << c.root;

    const auto edo12 = Tuning::equalDivision (12);
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ (edo12.centsOffsetForNote (n, n % 12, 440.0), 0.0) << n;

    // An N-division fixed to absolute pitch: the step nearest the 12-tone pitch class.
    const auto edo19 = Tuning::equalDivision (19);
    // Key 61 is pitch class 1, at 100 cents. Steps are 63.16 cents wide, so step 2 at 126.32 is
    // nearer than step 1, and the offset is 26.32. The root 5 plays no part.
    EXPECT_NEAR (edo19.centsOffsetForNote (61, 5, 440.0), 1200.0 * 2 / 19 - 100.0, 1e-9);

    // Scale tunings snap to the nearest scale pitch above the root note.
    const auto slendro = Tuning::fromScale ("s", "World", { 0, 231, 474, 717, 955 }, 1200, false);
    EXPECT_NEAR (slendro.centsOffsetForNote (62, 0, 440.0), 31.0, 1e-9);
    // Key 50 is 1000 cents below the root note 60. Degree 231 one period down lies at -969, again
    // 31 higher.
    EXPECT_NEAR (slendro.centsOffsetForNote (50, 0, 440.0), 31.0, 1e-9);

    // Counts that only a hand-edited file holds have no offsets.
    auto broken = major;
    // Both the root-dependent and the fixed path reduce by this count, so zero has to be caught
    // before either divides by it.
    broken.numIntervals = 0;
    EXPECT_EQ (broken.centsOffsetForNote (64, 0, 440.0), 0.0);
    broken.rootDependent = false;
    EXPECT_EQ (broken.centsOffsetForNote (64, 0, 440.0), 0.0);
}

TEST (TuningArithmetic, DegreeCentsOfEachKind)
{
    const auto major = fiveLimitMajor();
    const auto degrees = major.degreeCents (12);
    ASSERT_EQ (degrees.size(), 12u);
    EXPECT_NEAR (degrees[4], 386.314, 0.001);
    // A tuning of twelve degrees fits only a grid of twelve rows; any other size gets an empty
    // list, not a stretched one.
    EXPECT_TRUE (major.degreeCents (19).empty());
    EXPECT_FALSE (major.matchesDivisions (19));
    EXPECT_TRUE (major.degreeCents (1).empty());

    // An N-division labels its own grid with the plain division.
    const auto edo19 = Tuning::equalDivision (19);
    const auto rows = edo19.degreeCents (19);
    ASSERT_EQ (rows.size(), 19u);
    // Row 2 is the plain step at 126.32 cents, not its stored offset from the nearest semitone.
    EXPECT_NEAR (rows[2], 1200.0 * 2 / 19, 1e-9);
    EXPECT_TRUE (edo19.matchesDivisions (19));

    auto scale = Tuning::fromScale ("s", "c", { 0, 200, 400 }, 1200, true);
    EXPECT_EQ (scale.degreeCents (3), (std::vector<double> { 0, 200, 400 }));
    // Grid rows repeat at the octave, so a scale with another period cannot label them even when
    // its count fits.
    scale.periodCents = 1300.0;
    EXPECT_TRUE (scale.degreeCents (3).empty());
}

TEST (EdoGridArithmetic, RowsOfPitchClassesAndRootRows)
{
    EdoGrid g24 { 24 };
    EXPECT_EQ (g24.rowForPitchClass (1), 2);
    EXPECT_EQ (g24.rowForPitchClass (-1), 22);
    EdoGrid g19 { 19 };
    // 100 cents over steps of 63.16 is 1.58, which rounds to row 2; pitch class 7 comes to 11.08
    // and row 11.
    EXPECT_EQ (g19.rowForPitchClass (1), 2);
    EXPECT_EQ (g19.rowForPitchClass (7), 11);

    auto major = fiveLimitMajor();
    // The root given here is already a grid row, so it only wraps by the division: -3 + 19 = 16. A
    // mapped middle note is a MIDI note instead and has to be converted to a row.
    EXPECT_EQ (major.rootRowOnGrid (g19, -3), 16);
    EXPECT_EQ (Tuning::equalDivision (19).rootRowOnGrid (g19, 5), 0);
    major.kbmMiddleNote = 62;
    EXPECT_EQ (major.rootRowOnGrid (g19, 5), 3);  // round (2 / (12 / 19))
}

TEST (EdoGridArithmetic, PitchOfDegreeTakesRowsBelowTheRootFromTheOctaveBelow)
{
    const EdoGrid g12 { 12 };
    const auto degrees = fiveLimitMajor().degreeCents (12);
    // Root row 2 (D): row 6 is degree 4, row 1 is degree 11 of the octave below.
    EXPECT_NEAR (Tuning::pitchOfDegree (degrees, g12, 6, 2, 0.0), 60 + 2 + 3.86314, 1e-5);
    // The last argument shifts the result in semitones; it is 0 here and 0.25 in the next check.
    EXPECT_NEAR (Tuning::pitchOfDegree (degrees, g12, 1, 2, 0.0), 60 + 2 - 12 + 10.88269, 1e-5);
    EXPECT_NEAR (Tuning::pitchOfDegree (degrees, g12, 2, 2, 0.25), 62.25, 1e-9);
}

TEST (TuningArithmetic, CanLabelWithRatios)
{
    EXPECT_TRUE (fiveLimitMajor().canLabelWithRatios());
    EXPECT_FALSE (Tuning::equalDivision (12).canLabelWithRatios());
    EXPECT_FALSE (Tuning::equalDivision (19).canLabelWithRatios());

    // One degree name that is not empty is enough; a list of empty names counts as none.
    auto named = Tuning::equalDivision (12);
    named.degreeNames = juce::StringArray { "", "x" };
    EXPECT_TRUE (named.canLabelWithRatios());
    named.degreeNames = juce::StringArray { "", "" };
    EXPECT_FALSE (named.canLabelWithRatios());

    // Degrees on named ratios label a tuning without names.
    auto offsets = fiveLimitMajor();
    offsets.degreeNames.clear();
    EXPECT_TRUE (offsets.canLabelWithRatios());

    EXPECT_TRUE (Tuning::fromScale ("s", "c", { 0, 386.3137138648348 }, 1200, true).canLabelWithRatios());
    // 390 cents is off every named ratio by more than the exact lookup allows. The next two fail
    // for other reasons: a period that is no octave, and a scale with only its root.
    EXPECT_FALSE (Tuning::fromScale ("s", "c", { 0, 390 }, 1200, true).canLabelWithRatios());
    EXPECT_FALSE (Tuning::fromScale ("s", "c", { 0, 386.3137138648348 }, 1300, true).canLabelWithRatios());
    EXPECT_FALSE (Tuning::fromScale ("s", "c", {}, 1200, true).canLabelWithRatios());
}

TEST (TuningConstructors, EqualDivisionOffsetsRoundHalfUp)
{
    const auto t = Tuning::equalDivision (24);
    EXPECT_EQ (t.name, "24-EDO");
    EXPECT_EQ (t.category, "EDO");
    EXPECT_FALSE (t.rootDependent);
    ASSERT_EQ (t.centOffsets.size(), 24u);
    // Odd steps of 24 fall halfway between two keys: step 1 at 50 cents counts from the key above,
    // at 100, so its offset is -50 and not +50.
    for (size_t i = 0; i < 24; ++i)
        EXPECT_NEAR (t.centOffsets[i], i % 2 == 0 ? 0.0 : -50.0, 1e-9) << i;
}

TEST (TuningConstructors, FromScaleKeepsTheRootAtZero)
{
    // A list that does not begin at 0 gets the root put in front, and the interval count includes
    // it.
    const auto t = Tuning::fromScale ("s", "c", { 100, 200 }, 1200, false);
    EXPECT_EQ (t.scaleCents, (std::vector<double> { 0, 100, 200 }));
    EXPECT_EQ (t.numIntervals, 3);
    EXPECT_EQ (Tuning::fromScale ("s", "c", {}, 1200, false).scaleCents, (std::vector<double> { 0 }));
}

}  // namespace
}  // namespace tq
