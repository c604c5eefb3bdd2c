/*
 * Checks how notes are moved onto a tuning: applyTuningToNotes for a selection,
 * Tuning::retuneNotes for one note, snapPitchOffset for one pitch, then the bass searches behind
 * an automatic root and the labels that show the result. Pitch points hold semitone offsets from
 * their note's pitch, at times from 0 to 1 within the note, and the retuning tests read their
 * results from there. The root is either given as a pitch class or taken from the lowest note
 * sounding at the point's beat. Retuning tests work on a sequence, whose revision shows whether
 * anything was published; the searches take plain note lists.
 */
#include "model/NoteSequence.h"
#include "tuning/BassIndex.h"
#include "tuning/Retuning.h"
#include "tuning/TuningLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

constexpr double kJustThird = -0.1368628613516;   // 5/4 below the tempered third, semitones
constexpr double kJustFifth = 0.0195500086538;    // 3/2 above the tempered fifth

// The static keeps the returned reference valid for the whole run and builds the presets for it
// only once. Tests that use it rely on the five-limit scale being the first preset.
const Tuning& fiveLimitMajor()
{
    static const Tuning t = TuningLibrary::buildPresets()[0];
    return t;
}

const Tuning& edo19()
{
    static const Tuning t = Tuning::equalDivision (19);
    return t;
}

PitchPointList curve (std::initializer_list<std::pair<double, double>> points)
{
    PitchPointList list;
    for (const auto& [t, p] : points)
    {
        PitchPoint pt;
        pt.t = t;
        pt.p = p;
        list.push_back (pt);
    }
    return list;
}

// Builds a note without a sequence, so the caller picks the id. The fine offset goes into mp,
// apart from the pitch points, because some searches count it and others do not.
NoteData noteData (int id, int pitch, double start, double len, PitchPointList points = {}, double fine = 0.0)
{
    NoteData n;
    n.id = id;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.PP = std::move (points);
    n.mp = fine;
    return n;
}

class RetuneTest : public ::testing::Test
{
protected:
    int add (int pitch, double start, double len, PitchPointList points = {})
    {
        // Points are set only when given, so a flat note really has an empty list. The tests tell
        // that state apart from points that lie at 0.
        const int id = sequence.addNote (pitch, start, len);
        if (! points.empty())
            sequence.setNotePitchPoints (id, points);
        return id;
    }

    PitchPointList pointsOf (int id)
    {
        for (const auto& n : sequence.getNotes())
            if (n.id == id)
                return n.PP;
        // A fatal assertion cannot be used in a function that returns a value, so a missing id is
        // recorded as a failure and an empty list goes back.
        ADD_FAILURE() << "no note " << id;
        return {};
    }

    void expectValues (int id, const std::vector<double>& expected)
    {
        const auto points = pointsOf (id);
        // The size is asserted first because the loop indexes points by the expected count. A
        // failure here leaves only this helper, not the calling test.
        ASSERT_EQ (points.size(), expected.size()) << "note " << id;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (points[i].p, expected[i], 1e-6) << "note " << id << " point " << i;
    }

    NoteSequence sequence;
};

// ---- applyTuningToNotes ----

TEST_F (RetuneTest, NothingSelectedChangesNothing)
{
    const int id = add (64, 0, 1);
    const auto revision = sequence.getRevision();
    // The fourth argument selects the given root, which follows as a pitch class; false takes the
    // root from the selected notes.
    applyTuningToNotes (sequence, {}, fiveLimitMajor(), true, 0, 440.0);
    // An id that is not in the sequence counts like an empty selection: the revision must not
    // move.
    applyTuningToNotes (sequence, { 999 }, fiveLimitMajor(), true, 0, 440.0);
    EXPECT_EQ (sequence.getRevision(), revision);
    EXPECT_TRUE (pointsOf (id).empty());
}

TEST_F (RetuneTest, FlatNotesGetTwoPointsOnlyWhenTheTuningMovesThem)
{
    const int e = add (64, 0, 1);
    // This preset leaves E where it is, so no points may be written, not even two zeros.
    applyTuningToNotes (sequence, { e }, TuningLibrary::buildPresets()[5], true, 0, 440.0);
    EXPECT_TRUE (pointsOf (e).empty());

    applyTuningToNotes (sequence, { e }, fiveLimitMajor(), true, 0, 440.0);
    const auto points = pointsOf (e);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_EQ (points[0].t, 0.0);
    EXPECT_EQ (points[1].t, 1.0);
    EXPECT_NEAR (points[0].p, kJustThird, 1e-9);
    EXPECT_NEAR (points[1].p, kJustThird, 1e-9);
}

TEST_F (RetuneTest, BentPointsMoveToTheirNearestNotePlusItsDeviation)
{
    // Each point is first rounded to a semitone, then given that note's deviation: 1.2 becomes 1 +
    // 0.1173, and 3.9 becomes 4 - 0.1369.
    const int id = add (60, 0, 2, curve ({ { 0.0, 0.0 }, { 0.5, 1.2 }, { 1.0, 3.9 } }));
    applyTuningToNotes (sequence, { id }, fiveLimitMajor(), true, 0, 440.0);
    // 61 is 16/15 over C, 64 is 5/4.
    expectValues (id, { 0.0, 1.0 + 0.1173128526978, 4.0 + kJustThird });
}

TEST_F (RetuneTest, AutomaticRootIsTheLowestSelectedNote)
{
    const int c = add (60, 0, 1);
    const int e = add (64, 0, 1);
    const int g = add (67, 0, 1);
    // The 5 must be ignored here. With F as the root, C would be a fifth above it and would move;
    // as its own root it gets no points.
    applyTuningToNotes (sequence, { c, e, g }, fiveLimitMajor(), false, 5, 440.0);
    EXPECT_TRUE (pointsOf (c).empty());
    expectValues (e, { kJustThird, kJustThird });
    expectValues (g, { kJustFifth, kJustFifth });

    // Selected alone, E is its own root.
    NoteSequence alone;
    const int solo = alone.addNote (64, 0, 1);
    alone.addNote (60, 0, 1);
    // C sounds below E but is not selected, so it may not serve as the root.
    applyTuningToNotes (alone, { solo }, fiveLimitMajor(), false, 0, 440.0);
    EXPECT_TRUE (alone.getNotes()[0].PP.empty());
}

TEST_F (RetuneTest, APointAtTheEndFindsItsBassAmongNotesEndingThere)
{
    const int c = add (60, 0, 1);   // ends where the point sits
    const int g = add (55, 1, 1);   // starts there: not the bass of that point
    const int e = add (64, 0, 1, curve ({ { 0.0, 0.0 }, { 1.0, 0.0 } }));
    // The last point of E falls on beat 1, where C ends and G starts. Were G, the lower note,
    // taken as its bass, E would be a major sixth above it and not a major third above C.
    applyTuningToNotes (sequence, { c, g, e }, fiveLimitMajor(), false, 0, 440.0);
    expectValues (e, { kJustThird, kJustThird });
    // G alone at its own start: its own root.
    EXPECT_TRUE (pointsOf (g).empty());
}

TEST_F (RetuneTest, EqualDivisionRowsIgnoreTheRoot)
{
    const int id = add (61, 0, 1);
    const int bent = add (60, 0, 1, curve ({ { 0.0, 0.0 }, { 1.0, 0.9 } }));
    applyTuningToNotes (sequence, { id, bent }, edo19(), false, 0, 440.0);
    // Semitone 1 is 100 cents and the nearest 19-division step is the second, at 126.3, so the
    // deviation is about 0.263 semitones. The bent point at 0.9 is rounded to semitone 1 first and
    // then gets the same deviation.
    const double step2 = (2 * 1200.0 / 19 - 100.0) / 100.0;
    expectValues (id, { step2, step2 });
    expectValues (bent, { 0.0, 1.0 + step2 });
}

TEST_F (RetuneTest, ALargeRetunePublishesOnce)
{
    std::set<int> ids;
    // Starts half a beat apart with a length of one beat make neighbours overlap, so the automatic
    // root has to be searched among several notes.
    for (int i = 0; i < 20; ++i)
        ids.insert (add (60 + i % 12, i * 0.5, 1, curve ({ { 0.0, 0.0 }, { 0.5, 0.3 }, { 1.0, 0.6 } })));
    ids.insert (add (64, 0, 4));
    const auto revision = sequence.getRevision();
    applyTuningToNotes (sequence, ids, fiveLimitMajor(), false, 0, 442.0);
    // All 21 notes must arrive in a single revision, so a reader of the snapshot cannot meet a
    // half-retuned selection.
    EXPECT_EQ (sequence.getRevision(), revision + 1);
    auto guard = sequence.acquireSnapshot();
    EXPECT_EQ (guard.revision(), revision + 1);
}

TEST_F (RetuneTest, ReferencePitchShiftsEveryNote)
{
    const int id = add (62, 0, 1);
    // D is the root and has no deviation of its own, so what remains is the reference shift, about
    // 0.0785 semitones.
    applyTuningToNotes (sequence, { id }, fiveLimitMajor(), true, 2, 442.0);
    const double shift = 12.0 * std::log2 (442.0 / 440.0);
    expectValues (id, { shift, shift });
}

// ---- Tuning::retuneNotes ----

TEST_F (RetuneTest, RetuneNotesWritesNothingForAnEmptyPointSetOrAnAlreadyTunedNote)
{
    const int e = add (64, 0, 1, curve ({ { 0.0, kJustThird }, { 1.0, kJustThird } }));
    const auto notes = sequence.getNotes();
    const auto revision = sequence.getRevision();
    const std::set<int> none;
    // An empty point set means no points, while a null pointer means the whole note. The next call
    // has no set, yet writes nothing either, because both points are already in tune.
    EXPECT_FALSE (fiveLimitMajor().retuneNotes (sequence, e, notes, 440.0, 0, &none));
    EXPECT_FALSE (fiveLimitMajor().retuneNotes (sequence, e, notes, 440.0, 0));
    EXPECT_FALSE (fiveLimitMajor().retuneNotes (sequence, 999, notes, 440.0, 0));
    EXPECT_EQ (sequence.getRevision(), revision);
}

TEST_F (RetuneTest, RetuneNotesOnFlatAndPointlessNotes)
{
    const int e = add (64, 0, 1);
    // Both points sit at 1.0, so the note sounds as 64 though its pitch is 63. Retuning keeps that
    // semitone and adds the deviation of E: 1 - 0.1369.
    const int bentFlat = add (63, 0, 1, curve ({ { 0.0, 1.0 }, { 1.0, 1.0 } }));  // stands for E
    auto notes = sequence.getNotes();

    auto revision = sequence.getRevision();
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, e, notes, 440.0, 0));
    EXPECT_EQ (sequence.getRevision(), revision + 1);
    expectValues (e, { kJustThird, kJustThird });

    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, bentFlat, notes, 440.0, 0));
    expectValues (bentFlat, { 1.0 + kJustThird, 1.0 + kJustThird });

    // A point set never adds points to a note without them.
    const int plain = add (64, 2, 1);
    const std::set<int> first { 0 };
    EXPECT_FALSE (fiveLimitMajor().retuneNotes (sequence, plain, sequence.getNotes(), 440.0, 0, &first));
}

TEST_F (RetuneTest, RetuneNotesAutomaticRootFromTheListAndItsOwnRoot)
{
    const int c = add (60, 0, 4);
    const int e = add (64, 1, 1);
    const auto notes = sequence.getNotes();
    // A root of -1 means automatic: the lowest note of the given list at that beat, here C, which
    // sounds under all of E.
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, e, notes, 440.0, -1));
    expectValues (e, { kJustThird, kJustThird });

    // The root note keeps only the reference shift.
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, c, notes, 442.0, -1));
    const double shift = 12.0 * std::log2 (442.0 / 440.0);
    expectValues (c, { shift, shift });
}

TEST_F (RetuneTest, ABentNoteOutlastingTheChordKeepsTheRootOfItsNearestCoveredPoint)
{
    const int a = add (57, 0, 1);  // A under the first half only
    // The note lasts two beats, so the point at 0.25 lies on beat 0.5, over A, while the one at
    // 0.75 lies on beat 1.5, after A has ended. Without the borrowed root the last two points
    // would be their own root and land on 1.0.
    const int e = add (64, 0, 2, curve ({ { 0.0, 0.0 }, { 0.25, 0.2 }, { 0.75, 1.0 }, { 1.0, 0.9 } }));
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, e, sequence.getNotes(), 440.0, -1));
    // Over A: E is the fifth (3/2), F the minor sixth (8/5); the later points borrow A.
    const double fOverA = 0.1368628613516;   // 8/5 above the tempered minor sixth
    expectValues (e, { kJustFifth, kJustFifth, 1.0 + fOverA, 1.0 + fOverA });
    (void) a;

    // A bent note no other note covers is its own root at every point.
    NoteSequence lone;
    const int id = lone.addNote (64, 10, 1);
    lone.setNotePitchPoints (id, curve ({ { 0.0, 0.2 }, { 1.0, 3.2 } }));
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (lone, id, lone.getNotes(), 440.0, -1));
    const auto points = lone.getNotes()[0].PP;
    EXPECT_NEAR (points[0].p, 0.0, 1e-9);
    EXPECT_NEAR (points[1].p, 3.0, 1e-9);
}

TEST_F (RetuneTest, RetuneNotesWithAPointSetMovesOnlyThosePoints)
{
    // The first and last points are off the scale on purpose: they must keep 0.1 and 7.1, while
    // 4.1 becomes 3.8631.
    const int id = add (60, 0, 1, curve ({ { 0.0, 0.1 }, { 0.5, 4.1 }, { 1.0, 7.1 } }));
    const std::set<int> middle { 1 };
    EXPECT_TRUE (fiveLimitMajor().retuneNotes (sequence, id, sequence.getNotes(), 440.0, 0, &middle));
    expectValues (id, { 0.1, 4.0 + kJustThird, 7.1 });
}

TEST_F (RetuneTest, RetuneNotesOnAnEqualDivisionSnapsToItsSteps)
{
    // Here the pitch goes straight to the nearest step: 70 cents is closest to step 1 at 63.2.
    // Rounding to a semitone first, as applyTuningToNotes does, would give step 2.
    const int id = add (60, 0, 1, curve ({ { 0.0, 0.0 }, { 1.0, 0.7 } }));
    EXPECT_TRUE (edo19().retuneNotes (sequence, id, sequence.getNotes(), 440.0, -1));
    expectValues (id, { 0.0, 12.0 / 19.0 });
}

// ---- snapPitchOffset ----

TEST (SnapPitchOffset, EachKindOfTuning)
{
    // Just below an octave of 19-EDO: step 0 of the next octave.
    EXPECT_NEAR (edo19().snapPitchOffset (60, 71.9, 0, 440.0), 12.0, 1e-9);
    EXPECT_NEAR (edo19().snapPitchOffset (60, 60.7, 0, 440.0), 12.0 / 19.0, 1e-9);
    EXPECT_NEAR (fiveLimitMajor().snapPitchOffset (60, 63.8, 0, 440.0), 4.0 + kJustThird, 1e-9);

    const auto slendro = TuningLibrary::buildPresets()[16];
    // The result is an offset from note 60, even though the degrees are counted from root 3.
    EXPECT_NEAR (slendro.snapPitchOffset (60, 62.1, 3, 440.0), 2.31, 1e-9);

    // A hand-edited division count of any size answers at once.
    Tuning huge = edo19();
    // One step is 0.0000006 cents, so the pitch comes back practically unmoved, and a loop over
    // all steps would stall the test.
    huge.numIntervals = 2000000000;
    EXPECT_NEAR (huge.snapPitchOffset (60, 61.2345, 0, 440.0), 1.2345, 1e-6);

    Tuning table;
    for (int n = 0; n < 128; ++n)
        table.noteTable.push_back (n + 0.5);
    EXPECT_NEAR (table.snapPitchOffset (60, 61.0, 0, 440.0), 0.5, 1e-9);  // 60.5 and 61.5 tie: the first
}

// The step search of a fixed N-division, step by step: the nearest of each step's three
// octave candidates, then the nearest step, earliest first on ties.
double divisionSnapByScan (int n, int nn, double x)
{
    // Splits the pitch into a whole octave k and a rest q from 0 up to 1200 cents. For 71.9 that
    // is k = 5 and q = 1190.
    const double c = x * 100.0;
    const double k = std::floor (c / 1200.0);
    const double q = c - 1200.0 * k;
    const double s = 1200.0 / n;
    double best = 0.0, bestDistance = 1e300;
    for (int i = 0; i < n; ++i)
    {
        double candidate = i * s;
        // The candidates an octave away matter near the edges. With 19 steps and q = 1190, step 0
        // at 1200 is 10 cents off, while step 18 at 1136.8 is 53 off; the answer is then 12
        // semitones above 60.
        for (double v : { i * s + 1200.0, i * s - 1200.0 })
            if (std::abs (v - q) < std::abs (candidate - q))
                candidate = v;
        if (std::abs (candidate - q) < bestDistance)
        {
            bestDistance = std::abs (candidate - q);
            best = candidate;
        }
    }
    return best / 100.0 + 12.0 * k - nn;
}

TEST (SnapPitchOffset, DivisionSnapMatchesAStepByStepScan)
{
    // The fixed seed gives the same pitches on each run, so a failure can be repeated.
    juce::Random random (19);
    for (int n : { 5, 7, 17, 19, 22, 31, 53, 128 })
    {
        const auto t = Tuning::equalDivision (n);
        // These pitches lie on and just below octave edges, where the octave split and the wrap to
        // step 0 decide the result.
        std::vector<double> pitches { 59.999, 60.0, 71.999, 72.0, 47.5 };
        for (int i = 0; i < 2 * n; ++i)
            pitches.push_back (60.0 + (i * 0.5) * 12.0 / n);  // on steps and halfway between them
        for (int i = 0; i < 200; ++i)
            pitches.push_back (20.0 + random.nextDouble() * 90.0);
        for (double x : pitches)
            ASSERT_DOUBLE_EQ (t.snapPitchOffset (60, x, 0, 440.0), divisionSnapByScan (n, 60, x)) << n << " " << x;
    }
}

// ---- Bass searches and grid rows ----

TEST (BassSearch, FindNoteAtBeatReadsBendsButNotSmallFlatOffsetsOrFineTune)
{
    // The answer is a pitch class, so 60 gives 0 and 59 gives 11. A constant offset of 0.4 rounds
    // away and leaves the note at 60.
    const NoteList flatSmall { noteData (1, 60, 0, 1, curve ({ { 0, 0.4 }, { 1, 0.4 } })), noteData (2, 64, 0, 1) };
    EXPECT_EQ (findNoteAtBeat (flatSmall, 0.5, -1, 0.0, false), 0);

    const NoteList bentDown { noteData (1, 60, 0, 1, curve ({ { 0, -1.0 }, { 1, -1.0 } })), noteData (2, 60, 0, 1) };
    EXPECT_EQ (findNoteAtBeat (bentDown, 0.5, -1, 0.0, false), 11);

    // With the fine offsets the notes would sound at 59.1 and 59.9, and the first would be the
    // lower. Without them 59 is lower, hence 11.
    const NoteList fine { noteData (1, 60, 0, 1, {}, -0.9), noteData (2, 59, 0, 1, {}, 0.9) };
    EXPECT_EQ (findNoteAtBeat (fine, 0.5, -1, 0.0, false), 11);  // fine offsets are not compared

    // An empty list gives 0, which is also the answer for a C, so the result alone does not tell
    // whether a note was found.
    EXPECT_EQ (findNoteAtBeat ({}, 0.5, -1, 0.0, false), 0);
    EXPECT_TRUE (anotherNoteSoundsAt (fine, 0.5, fine[0]));
    EXPECT_FALSE (anotherNoteSoundsAt ({ fine[0] }, 0.5, fine[0]));
    EXPECT_EQ (nominalPitchOfFlatNote (bentDown[0], 0.0), 59);
    // The second argument is a shift taken off the offset before rounding: -1.0 less -0.8 leaves
    // -0.2, so the note stays at 60.
    EXPECT_EQ (nominalPitchOfFlatNote (bentDown[0], -0.8), 60);
}

TEST (BassSearch, GridRowsIncludeFineTuneAndBends)
{
    const EdoGrid g24 { 24 };
    // Rows here are half semitones and the fine offset counts, so the first note lies one row
    // below the centre, which wraps to 23.
    const NoteList fine { noteData (1, 60, 0, 1, {}, -0.5), noteData (2, 60, 0, 1) };
    EXPECT_EQ (findBassRowAtBeat (fine, 0.5, g24, -1, 0.0, nullptr, false), 23);

    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 0.5 } })), {}, g24, Tuning(), 0.0), 1);
    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 0.2 } })), {}, g24, Tuning(), 0.0), 0);
    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 0.3 } })), {}, g24, Tuning(), 0.3), 0);
    // The shift of 0.3 comes off first, leaving 1.0 semitone, which is two rows.
    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 1.3 } })), {}, g24, Tuning(), 0.3), 2);

    const EdoGrid g19 { 19 };
    EXPECT_NEAR (edoSnapOffset (noteData (1, 61, 0, 1), g19, 0.0, nullptr), 2 * 12.0 / 19 - 1.0, 1e-9);
    EXPECT_NEAR (edoSnapOffset (noteData (1, 61, 0, 1), g19, 0.0, &edo19()), 0.263157894, 1e-6);
}

// Row 0 with the root on row 2 is degree 22, since 0 - 2 wraps to 22 in 24. That degree's
// deviation of 80 cents explains a bend of 0.8, so the row stays 0. A bend of 0.7 matches no
// deviation and is read as movement: 1.4 rows, rounded to 1.
TEST (BassSearch, NominalEdoRowKeepsANoteOnATunedDegree)
{
    // A 24-note scale whose degree 22 lies 80 cents above its row: a note on row 0 bent up to
    // that degree (with the root on row 2) keeps row 0, though its bend is over a row.
    std::vector<double> scale;
    for (int j = 0; j < 24; ++j)
        scale.push_back (j == 22 ? 1180.0 : 50.0 * j);
    const auto t = Tuning::fromScale ("s", "Custom", scale, 1200, true);
    const EdoGrid g24 { 24 };
    const auto degrees = t.degreeCents (24);
    ASSERT_EQ (degrees.size(), 24u);
    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 0.8 } })), degrees, g24, t, 0.0), 0);
    EXPECT_EQ (nominalEdoRow (noteData (1, 60, 0, 1, curve ({ { 0, 0.7 } })), degrees, g24, t, 0.0), 1);
}

TEST (BassSearch, EdoRootRowAt)
{
    const EdoGrid g19 { 19 };
    const NoteList notes { noteData (1, 64, 0, 1), noteData (2, 57, 0, 1) };
    // The call returns a function of the beat. A fixed root G is 7 * 19 / 12 = 11.08 rows up,
    // rounded to 11, and no note is searched for.
    EXPECT_EQ (edoRootRowAt (fiveLimitMajor(), 7, g19, notes, notes[0], 1, 0.0) (0.5), 11);
    EXPECT_EQ (edoRootRowAt (edo19(), -1, g19, notes, notes[0], 1, 0.0) (0.5), 0);
    // No note sounds at beat 5, so the automatic root answers -1, which is not a row.
    EXPECT_EQ (edoRootRowAt (fiveLimitMajor(), -1, g19, notes, notes[0], 1, 0.0) (5.0), -1);
    // A (57) is 3 semitones below the centre: row -4.75 rounds to -5, that is 14.
    EXPECT_EQ (edoRootRowAt (fiveLimitMajor(), -1, g19, notes, notes[0], 1, 0.0) (0.5), 14);
}

// ---- Labels ----

TEST (TuningLabels, RetuneLines)
{
    const auto e = noteData (1, 64, 0, 1);
    EXPECT_EQ (formatNoteRetuneLine (e, fiveLimitMajor(), 0, 440.0),
               juce::String::fromUTF8 ("E5   -13.7\xc2\xa2  (flatter)"));
    // The extra argument replaces the note's own pitch, so the line describes G, a just fifth over
    // C and 2 cents sharp. Octaves are numbered so that note 60 is C5.
    EXPECT_EQ (formatNoteRetuneLine (e, fiveLimitMajor(), 0, 440.0, 67),
               juce::String::fromUTF8 ("G5   +2.0\xc2\xa2  (sharper)"));
    EXPECT_EQ (formatNoteRetuneLine (e, fiveLimitMajor(), 4, 440.0), "E5   no change");
    EXPECT_EQ (formatNoteRetuneLine (noteData (1, 60, 0, 1), TuningLibrary::buildPresets()[5], 0, 440.0),
               "C5   no change");
}

TEST (TuningLabels, RowLabelsNameOnlyPitchesOnADegree)
{
    const EdoGrid g12 { 12 };
    const auto& t = fiveLimitMajor();
    EXPECT_EQ (formatTuningRowLabel (t, g12, 64 + kJustThird, 0, 440.0, 0.01), "5/4");
    EXPECT_EQ (formatTuningRowLabel (t, g12, 64.0, 0, 440.0, 0.01), "");
    // The label follows the interval from the root, so with root D the just third is found at 66.
    // Octaves fold together: 50 is a D as well and reads 1/1.
    EXPECT_EQ (formatTuningRowLabel (t, g12, 66 + kJustThird, 2, 440.0, 0.01), "5/4");
    EXPECT_EQ (formatTuningRowLabel (t, g12, 50.0, 2, 440.0, 0.01), "1/1");
    // The tuning has twelve degrees and the grid nineteen rows, so no label may appear, however
    // wide the tolerance.
    EXPECT_EQ (formatTuningRowLabel (t, EdoGrid { 19 }, 64.0, 0, 440.0, 50.0), "");
    EXPECT_EQ (formatTuningRowLabel (edo19(), EdoGrid { 19 }, 60.0, 0, 440.0, 0.01), "");

    // A just scale without names labels its rows from the interval table.
    const auto scale = Tuning::fromScale ("s", "Custom", { 0, ratioTextToCents ("9/8"), ratioTextToCents ("5/4") },
                                          1200, true);
    EXPECT_EQ (formatTuningRowLabel (scale, EdoGrid { 3 }, 60 + ratioTextToCents ("5/4") / 100, 0, 440.0, 0.01), "5/4");
}

TEST (TuningLabels, TunedPitchLabels)
{
    const auto& t = fiveLimitMajor();
    EXPECT_EQ (formatTunedPitchLabel (t, 66 + kJustThird, 2, 440.0, 0.01), "5/4");
    EXPECT_EQ (formatTunedPitchLabel (t, 62.0, 2, 440.0, 0.01), "1/1");
    EXPECT_EQ (formatTunedPitchLabel (t, 66.0, 2, 440.0, 0.01), "");
    const double shift = 12.0 * std::log2 (442.0 / 440.0);
    // The shift of the 442 Hz reference is in the pitch and has to be taken off before the degree
    // is looked up.
    EXPECT_EQ (formatTunedPitchLabel (t, 66 + kJustThird + shift, 2, 442.0, 0.01), "5/4");

    const auto scale = Tuning::fromScale ("s", "Custom", { 0, ratioTextToCents ("3/2") }, 1200, true);
    EXPECT_EQ (formatTunedPitchLabel (scale, 69 + kJustFifth, 2, 440.0, 0.01), "3/2");
    EXPECT_EQ (formatTunedPitchLabel (scale, 50.0, 2, 440.0, 0.01), "1/1");

    auto unlabeled = Tuning::equalDivision (12);
    EXPECT_EQ (formatTunedPitchLabel (unlabeled, 60.0, 0, 440.0, 0.01), "");
    Tuning table = fiveLimitMajor();
    // The names copied from the five-limit tuning are still there, yet a tuning with a note table
    // gives no label, even at a pitch that would otherwise be 1/1.
    table.noteTable.assign (128, 60.0);
    EXPECT_EQ (formatTunedPitchLabel (table, 60.0, 0, 440.0, 0.01), "");
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

// Uses the plain list search as the reference for BassIndex: both must give the same answer for
// each note's edges, its middle and points just outside it, whichever flags are set.
TEST (BassIndexSearch, AgreesWithTheListSearchAtEdgesAndInside)
{
    juce::Random random (24);
    NoteList notes;
    for (int i = 0; i < 60; ++i)
    {
        PitchPointList points;
        // The notes rotate through three kinds: without points, constantly raised by 0.7, and bent
        // from below to above their pitch, so the lowest note can change within a note's length.
        if (i % 3 == 1)
            points = curve ({ { 0.0, 0.7 }, { 1.0, 0.7 } });
        else if (i % 3 == 2)
            points = curve ({ { 0.0, -1.4 }, { 0.5, 0.2 }, { 1.0, 2.6 } });
        // Starts and lengths are multiples of a quarter beat, so many notes share edges, and there
        // the choice between notes that end and notes that start matters.
        notes.push_back (noteData (i + 1, 40 + random.nextInt (30), random.nextInt (40) * 0.25,
                                   0.25 * (1 + random.nextInt (12)), points));
    }
    const BassIndex index (notes);
    for (const auto& n : notes)
    {
        // The last two beats lie 1e-10 outside the note, so both searches must treat a beat that
        // close to an edge alike.
        for (double beat : { n.start, n.start + n.len * 0.5, n.start + n.len, n.start - 1e-10, n.start + n.len + 1e-10 })
        {
            for (bool atEnd : { false, true })
            {
                for (int included : { -1, n.id })
                {
                    ASSERT_EQ (index.findNoteAtBeat (beat, included, 0.3, atEnd),
                               findNoteAtBeat (notes, beat, included, 0.3, atEnd))
                        << "beat " << beat << " end " << atEnd << " included " << included;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tq
