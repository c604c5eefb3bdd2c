/*
 * Checks the strum, which delays the notes of a chord one after another. StrumRun puts notes into
 * a sequence, strums them with the whole input selected and returns start and length by id. The
 * tests cover the order by pitch, the two ways of treating note ends, how chords are told apart,
 * and the seeded random order with its delay curve.
 */
#include "tools/generators/Strum.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <map>

namespace tq
{
namespace
{

using toolstest::note;

// The notes in a sequence; the strum of the selected ones; start and length by id.
struct StrumRun
{
    // ids keeps the order of the input, so ids[i] belongs to input[i] wherever the note stands in
    // the sequence later.
    explicit StrumRun (const std::vector<NoteData>& input)
    {
        for (const auto& n : input)
            ids.push_back (seq.addNoteCopy (n));
    }

    // Changes the sequence for good, so a second call would strum notes already delayed; a fresh
    // StrumRun is needed for each comparison. keepEnd true holds the note ends and shortens the
    // notes, false keeps the lengths.
    std::map<int, std::pair<double, double>> strum (double amount, int direction, bool keepEnd, const CCPointList& curve = {},
                                                    int seed = 42)
    {
        const auto notes = seq.getNotes();
        strumSelectedNotes (seq, notes, std::set<int> (ids.begin(), ids.end()), amount, direction, keepEnd, curve, seed);
        std::map<int, std::pair<double, double>> out;
        for (const auto& n : seq.getNotes())
            out[n.id] = { n.start, n.len };
        return out;
    }

    NoteSequence seq;
    std::vector<int> ids;
};

TEST (Strum, NothingForOneNoteOrATinyAmount)
{
    for (const auto& [count, amount] : { std::pair { 1, 0.5 }, std::pair { 3, 0.0005 } })
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < count; ++i)
            notes.push_back (note (60 + 4 * i, 0.0, 1.0));
        StrumRun run (notes);
        for (const auto& [id, range] : run.strum (amount, 0, true))
        {
            EXPECT_DOUBLE_EQ (range.first, 0.0);
            EXPECT_DOUBLE_EQ (range.second, 1.0);
        }
    }
}

TEST (Strum, UpAndDownSpreadTheChordByPitch)
{
    struct Case
    {
        int direction;
        std::vector<double> startsByPitch;  // 60, 64, 67
    };
    for (const auto& c : { Case { 0, { 0.0, 0.25, 0.5 } }, Case { 1, { 0.5, 0.25, 0.0 } } })
    {
        SCOPED_TRACE (c.direction);
        StrumRun run ({ note (64, 0.0, 1.0), note (60, 0.0, 1.0), note (67, 0.0, 1.0) });
        const auto got = run.strum (0.5, c.direction, false);
        EXPECT_DOUBLE_EQ (got.at (run.ids[1]).first, c.startsByPitch[0]);
        EXPECT_DOUBLE_EQ (got.at (run.ids[0]).first, c.startsByPitch[1]);
        EXPECT_DOUBLE_EQ (got.at (run.ids[2]).first, c.startsByPitch[2]);
        EXPECT_DOUBLE_EQ (got.at (run.ids[2]).second, 1.0) << "Extend keeps the length";
    }
}

TEST (Strum, MaintainKeepsTheEndsAndAtLeastAThirtySecond)
{
    // The upper note starts at 0.5, already past its old end at 0.2. Keeping the end would give a
    // length of -0.3, so the minimum of 1/32 beat applies.
    StrumRun run ({ note (60, 0.0, 0.2), note (64, 0.0, 0.2) });
    const auto got = run.strum (0.5, 0, true);
    EXPECT_DOUBLE_EQ (got.at (run.ids[1]).first, 0.5);
    EXPECT_DOUBLE_EQ (got.at (run.ids[1]).second, 0.03125);
    EXPECT_DOUBLE_EQ (got.at (run.ids[0]).second, 0.2);
}

TEST (Strum, ChordsComeFromTheMedianStartGap)
{
    // Median gap 0.5: threshold 0.18, so notes 0.01 apart are one chord.
    StrumRun wide ({ note (60, 0.0, 1.0), note (64, 0.01, 1.0), note (60, 0.5, 1.0), note (60, 1.0, 1.0), note (60, 1.5, 1.0) });
    auto got = wide.strum (0.25, 0, false);
    // The delay is added to the note's own start, 0.01 + 0.25, not to the start of the chord.
    EXPECT_NEAR (got.at (wide.ids[1]).first, 0.26, 1e-12) << "the upper note of the chord moves by the amount";
    EXPECT_DOUBLE_EQ (got.at (wide.ids[2]).first, 0.5) << "a note alone is left alone";

    // Median gap 0.01: threshold 0.035, so notes 0.05 apart stay separate.
    StrumRun dense ({ note (60, 0.0, 1.0), note (64, 0.01, 1.0), note (67, 0.02, 1.0), note (72, 0.07, 1.0) });
    got = dense.strum (0.25, 0, false);
    EXPECT_DOUBLE_EQ (got.at (dense.ids[3]).first, 0.07);
}

TEST (Strum, RandomIsRepeatableBySeedAndTheCurveShapesTheDelays)
{
    const std::vector<NoteData> chord { note (60, 0.0, 1.0), note (64, 0.0, 1.0), note (67, 0.0, 1.0) };
    StrumRun a (chord), b (chord), c (chord);
    const auto first = a.strum (0.5, 5, false, {}, 7);
    const auto again = b.strum (0.5, 2, false, {}, 7);
    const auto other = c.strum (0.5, 2, false, {}, 8);
    for (size_t i = 0; i < chord.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (first.at (a.ids[i]).first, again.at (b.ids[i]).first) << "any direction but 0 and 1 is random";
        EXPECT_GE (first.at (a.ids[i]).first, 0.0);
        EXPECT_LT (first.at (a.ids[i]).first, 0.5);
    }
    // Another seed must give other delays; the sums of two starts are compared.
    EXPECT_NE (first.at (a.ids[0]).first + first.at (a.ids[1]).first, other.at (c.ids[0]).first + other.at (c.ids[1]).first);

    // A curve at -1 everywhere holds every delay at 0.
    StrumRun flat (chord);
    const auto held = flat.strum (0.5, 0, false, testing::ccCurve ({ { 0.0, -1.0 }, { 1.0, -1.0 } }));
    // Without a curve the same strum would give 0, 0.25 and 0.5.
    for (int id : flat.ids)
        EXPECT_DOUBLE_EQ (held.at (id).first, 0.0);
}

} // namespace
} // namespace tq
