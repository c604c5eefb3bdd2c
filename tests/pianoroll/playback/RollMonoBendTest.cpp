/*
 * Checks which bend is heard when notes overlap, and whether a note's own bend departs from it.
 * The notes carry flat curves, so the expected offset is simply the bend given to the winning
 * note.
 */
#include "pianoroll/playback/RollMonoBend.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

NoteData bent (int id, double start, double len, double bend)
{
    NoteData n;
    n.id = id;
    n.start = start;
    n.len = len;
    // A zero bend leaves the note without a curve, which is not the same as a curve at 0: a plain
    // note loses to a curve even if it starts later.
    if (bend != 0.0)
        n.PP = { PitchPoint { 0.0, bend }, PitchPoint { 1.0, bend } };
    return n;
}

TEST (RollMonoBend, HeardOffsetPicksCurvesThenLaterStartThenHigherId)
{
    struct Case { std::vector<NoteData> notes; double b, heard; };
    const Case cases[] = {
        { {}, 1.0, 0.0 },
        { { bent (1, 0.0, 2.0, 1.0) }, 1.0, 1.0 },
        { { bent (1, 0.0, 2.0, 1.0) }, 3.0, 0.0 },                              // not covered
        { { bent (1, 0.0, 2.0, 1.0), bent (2, 0.5, 2.0, 0.0) }, 1.0, 1.0 },     // a curve beats a plain note
        { { bent (1, 0.0, 2.0, 1.0), bent (2, 0.5, 2.0, 2.0) }, 1.0, 2.0 },     // later start
        { { bent (3, 0.5, 2.0, 1.0), bent (2, 0.5, 2.0, 2.0) }, 1.0, 1.0 },     // equal starts: higher id
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (monoBendOffsetAt (c.notes, c.b), c.heard) << c.notes.size() << " " << c.b;

    // The ghost has a curve and the later start, so it would win with 5.0 if it were counted.
    auto ghost = bent (9, 0.9, 2.0, 5.0);
    ghost.ghosted = true;
    const std::vector<NoteData> withGhost { bent (1, 0.0, 2.0, 1.0), ghost };
    EXPECT_DOUBLE_EQ (monoBendOffsetAt (withGhost, 1.0), 1.0);  // ghosts are not heard
}

TEST (RollMonoBend, GlideShowsOnlyWhereTheHeardBendDiffers)
{
    const std::vector<NoteData> same { bent (1, 0.0, 2.0, 1.0), bent (2, 1.0, 2.0, 1.0) };
    EXPECT_FALSE (monoBendDiffers (same[0], same, 100.0f));
    EXPECT_FALSE (monoBendDiffers (same[1], same, 100.0f));

    const std::vector<NoteData> apart { bent (1, 0.0, 2.0, 1.0), bent (2, 1.0, 2.0, 1.1) };
    // Between beats 1 and 2 the first note's 1.0 is replaced by 1.1, and that difference of 0.1
    // exceeds the tolerance.
    EXPECT_TRUE (monoBendDiffers (apart[0], apart, 100.0f));   // overridden from beat 1
    EXPECT_FALSE (monoBendDiffers (apart[1], apart, 100.0f));  // the later note is what is heard

    const std::vector<NoteData> tiny { bent (1, 0.0, 2.0, 0.04), bent (2, 1.0, 2.0, 0.0) };
    EXPECT_FALSE (monoBendDiffers (tiny[1], tiny, 100.0f));    // 0.04 semitone is within tolerance

    // A note of zero length covers no time, so its bend of 2.0 counts as 0 even at its own start.
    const auto zero = bent (5, 1.0, 0.0, 2.0);
    EXPECT_FALSE (monoBendDiffers (zero, apart, 100.0f));
    EXPECT_DOUBLE_EQ (ownBendOffsetAt (zero, 1.0), 0.0);
}

} // namespace
} // namespace tq
