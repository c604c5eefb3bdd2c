// Stacked notes and the long-press ring's pure parts: which note of a near-identical pair is
// on top, the signature that decides a rebuild, ring progress and layers.

#include "model/NoteEditsFixtures.h"
#include "pianoroll/input/hover/RollEditFlash.h"
#include "pianoroll/paint/notes/RollStackedNotes.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Feeds small hand-made note lists to the stacking functions and compares the id sets they fill,
// then checks the signature and the ring's progress and layers as plain numbers. The builder gives
// each note an explicit id because the results are sets of ids. A hand-checked table fixes the
// ranking rules first; a larger pseudo-random list then takes findStackedNotes as the reference
// for findStackedNotesBeyondHeld. No roll or window takes part.
NoteData note (int id, int nn, double start, double len, double mp = 0.0)
{
    auto n = tq::testing::noteWith (nn, start, len);
    n.id = id;
    n.mp = mp;
    return n;
}

TEST (StackedNotes, WhichNoteOfANearIdenticalPairIsOnTop)
{
    auto bent = note (2, 60, 1.0, 1.0);
    // Same key, start and length as note 1, and the same pitch at both ends; only the middle rises
    // a semitone. Comparing spans and end points alone would call the pair stacked.
    bent.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } };
    auto bentUp = note (3, 58, 1.0, 1.0);  // starts two semitones below and bends up to 60
    bentUp.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.2, 2.0 }, PitchPoint { 1.0, 2.0 } };
    struct Case
    {
        const char* name;
        std::vector<NoteData> notes;
        std::set<int> selected, under, over;
    };
    // Spans match within 1/32 beat (0.03125): starts 1.02 and 1.0 still stack, 1.05 and 1.0 do
    // not. In the note number case the offsets make note 1 sound lower (60.1 against 60.2), yet it
    // wins with key 61, so the rank goes by key and not by sounding pitch. The short note inside a
    // long one lands in over with nothing in under.
    const std::vector<Case> cases = {
        { "identical: the later in the list on top", { note (1, 60, 1.0, 1.0), note (2, 60, 1.0, 1.0) }, {}, { 1 }, { 2 } },
        { "selected beats list order", { note (1, 60, 1.0, 1.0), note (2, 60, 1.0, 1.0) }, { 1 }, { 2 }, { 1 } },
        { "later start on top", { note (1, 60, 1.02, 1.0), note (2, 60, 1.0, 1.0) }, {}, { 2 }, { 1 } },
        { "higher note number on top", { note (1, 61, 1.0, 1.0, -0.9), note (2, 60, 1.0, 1.0, 0.2) }, {}, { 2 }, { 1 } },
        { "shorter on top", { note (1, 60, 1.0, 1.0), note (2, 60, 1.0, 1.02) }, {}, { 2 }, { 1 } },
        { "short note inside a long one covers nothing", { note (1, 60, 0.0, 4.0), note (2, 60, 1.0, 1.0) }, {}, {}, { 2 } },
        { "half a semitone apart", { note (1, 60, 1.0, 1.0), note (2, 60, 1.0, 1.0, 0.5) }, {}, {}, {} },
        { "spans differ by more than 1/32", { note (1, 60, 1.0, 1.0), note (2, 60, 1.05, 1.0) }, {}, {}, {} },
        { "curves part in the middle", { note (1, 60, 1.0, 1.0), bent }, {}, {}, {} },
        { "one note", { note (1, 60, 1.0, 1.0) }, {}, {}, {} },
        { "a chord with one key doubled",
          { note (1, 60, 1.0, 1.0), note (2, 64, 1.0, 1.0), note (3, 67, 1.0, 1.0), note (4, 64, 1.0, 1.0, 0.2) }, {}, { 2 }, { 4 } },
        { "a chord's keys meet after its start", { note (1, 60, 1.0, 1.0), bentUp }, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        // Both sets start with a stray id, so a call that only adds to its outputs fails even
        // where the expected sets are empty.
        std::set<int> under { 99 }, over { 99 };
        findStackedNotes (c.notes, [&] (const NoteData& n) { return c.selected.count (n.id) > 0; }, under, over);
        EXPECT_EQ (under, c.under) << c.name;
        EXPECT_EQ (over, c.over) << c.name;
    }
}

TEST (StackedNotes, ThreeCopiesLeaveOnlyTheTopUncovered)
{
    const std::vector<NoteData> notes { note (1, 60, 1.0, 1.0), note (2, 60, 1.0, 1.0), note (3, 60, 1.0, 1.0) };
    std::set<int> under, over;
    // With {} in place of a selection test, list order alone decides, which puts id 3 on top.
    findStackedNotes (notes, {}, under, over);
    EXPECT_EQ (under, (std::set<int> { 1, 2 }));
    EXPECT_EQ (over, (std::set<int> { 2, 3 }));  // the middle one is in both: it is hatched only
}

TEST (StackedNotes, AMoveHoldingNotesAtBeatZeroRanksOnlyTheNotesThereAgain)
{
    // Crowded notes on a few keys in 64ths (exact in doubles), some doubled, some a 64th apart,
    // some bent, a few long; every fifth one selected.
    std::vector<NoteData> plain;
    std::set<int> selected;
    std::uint32_t r = 12345;
    // A fixed seed and unsigned wrap-around make the list repeatable. The low 8 bits are dropped
    // because in a generator of this kind, modulo a power of two, they repeat after short periods.
    const auto next = [&r] (int n) {
        r = r * 1664525u + 1013904223u;
        return static_cast<int> ((r >> 8) % static_cast<std::uint32_t> (n));
    };
    for (int i = 0; i < 400; ++i)
    {
        auto n = note (i + 1, 60 + next (4), next (600) / 64.0, next (5) == 0 ? next (900) / 64.0 + 0.5 : (4 + next (40)) / 64.0);
        if (next (3) == 0)
            n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, next (2) == 0 ? 1.0 : 0.2 }, PitchPoint { 1.0, 0.0 } };
        plain.push_back (n);
        if (next (4) == 0)
        {
            auto copy = n;
            copy.id = 1000 + i;
            copy.start += next (2) / 64.0;
            plain.push_back (copy);
        }
        if (i % 5 == 0)
            selected.insert (n.id);
    }
    const auto isSelected = [&] (const NoteData& n) { return selected.count (n.id) > 0; };
    std::set<int> keptUnder, keptOver;
    findStackedNotes (plain, isSelected, keptUnder, keptOver);
    // Guards against an empty comparison: with few stacked notes the loop below could pass without
    // testing much.
    ASSERT_GT (keptUnder.size(), 20u);

    // Each shift is a multiple of 1/64 (2.015625 is 129/64), so starts move without rounding and
    // the gaps between unheld notes stay exactly as they were. The shift of 3.0 holds no note, so
    // there held stays 0.
    for (const double shift : { 3.0, -0.25, -1.0, -2.015625, -4.5, -7.0 })
    {
        SCOPED_TRACE (shift);
        auto moved = plain;
        double held = 0.0;
        for (auto& n : moved)
        {
            n.start += shift;
            if (n.start < 0.0)
            {
                n.start = 0.0;
                // Held notes all start at 0 and keep their length, so the longest one marks how
                // far their new pile reaches. The kept sets can answer only for notes beyond that
                // beat.
                held = std::max (held, n.len);
            }
        }
        std::set<int> under, over, freshUnder, freshOver;
        findStackedNotes (moved, isSelected, freshUnder, freshOver);
        findStackedNotesBeyondHeld (moved, isSelected, held, keptUnder, keptOver, under, over);
        EXPECT_EQ (under, freshUnder);
        EXPECT_EQ (over, freshOver);
        if (held > 0.0)
        {
            // Shows that the kept sets could not simply have been handed back as the answer.
            EXPECT_NE (freshUnder, keptUnder);  // the notes held together stack anew
        }
    }
}

TEST (StackedNotes, SignatureFollowsVersionSelectionAndFocus)
{
    constexpr std::uint64_t prime = 1099511628211ull;
    // Version 1 leaves the prime itself, and focus -1 is xored in as 2 shifted left by 40.
    // Selecting id 5 xors in 12 and multiplies by the prime once more before the focus goes in.
    EXPECT_EQ (static_cast<std::uint64_t> (stackedNotesSignature (1, {}, -1)), prime ^ (2ull << 40));
    EXPECT_EQ (static_cast<std::uint64_t> (stackedNotesSignature (1, { 5 }, -1)), ((prime ^ 12ull) * prime) ^ (2ull << 40));
    const auto base = stackedNotesSignature (7, { 1, 2 }, 3);
    // The order in which the selected ids are written must not matter, or an unchanged selection
    // could force a rebuild.
    EXPECT_EQ (base, stackedNotesSignature (7, { 2, 1 }, 3));
    EXPECT_NE (base, stackedNotesSignature (8, { 1, 2 }, 3));
    EXPECT_NE (base, stackedNotesSignature (7, { 1 }, 3));
    EXPECT_NE (base, stackedNotesSignature (7, { 1, 2 }, 4));
}

TEST (EditFlashRing, ProgressFromTheCounterAndLayersOfKinds)
{
    struct Case { juce::uint32 elapsed; bool held; float progress; };
    // Progress is -1 before 120 ms, then (elapsed - 120) / 280, capped at 1: 260 gives 140 / 280 =
    // 0.5. A held ring is full at once, even at 50 ms. In the last row unsigned subtraction across
    // the wrap gives 0x160, which is 352.
    const Case cases[] = {
        { 0, false, -1.0f }, { 100, false, -1.0f }, { 119, false, -1.0f }, { 120, false, 0.0f }, { 260, false, 0.5f },
        { 400, false, 1.0f }, { 5000, false, 1.0f }, { 50, true, 1.0f },
        { 0x00000060u - 0xFFFFFF00u, false, (352.0f - 120.0f) / 280.0f },  // the counter wrapped
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (editFlashProgress (c.elapsed, c.held), c.progress) << c.elapsed;

    // Indexed by kind: 3 and 4 give layer 1, 5 and 6 give layer 2, and the others, 7 included,
    // give layer 0.
    const int layers[] = { 0, 0, 0, 1, 1, 2, 2, 0 };
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ (editFlashLayer (kind), layers[kind]) << kind;
}

} // namespace
} // namespace tq
