// The chord tables and the voicing rules, without a roll.

#include "pianoroll/stamps/ChordVoicing.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Each test feeds plain indices, pitches and beats to the chord functions and compares the
// resulting pitches in output order, so a reordered or doubled tone counts as a difference. The
// fixture's voicing works on the fixture's own selection and custom chord list: a test edits those
// fields, and the next call on the voicing sees the edit without a rebuild. Cycling goes the other
// way and writes its result back into the selection. Tests of the tables, inversion and row
// wrapping need no such state and call the free functions directly.
std::vector<int> pitches (const std::vector<NoteData>& notes)
{
    std::vector<int> out;
    for (const auto& n : notes)
        out.push_back (n.nn);
    return out;
}

struct VoicingTest : ::testing::Test
{
    RollChordSelection sel;
    ChordFamily custom;
    // Must stay declared after sel and custom, because members are initialised in declaration
    // order and this one is built from both. The empty third argument is the pitch snap, so tones
    // here come out unsnapped.
    ChordVoicing v { sel, custom, {} };

    // Leaves the bass and arpeggio fields as they were, so a test that loops over cases has to set
    // those itself or inherit them from the case before.
    void pick (int family, int chord, int inversion = 0)
    {
        sel.chordFamilyIndex = family;
        sel.chordIndex = chord;
        sel.chordInversion = inversion;
    }
};

TEST (ChordTables, BuiltInTablesHoldTheThirtyTwoChordsInPaletteOrder)
{
    const int sizes[] = { 1, 2, 6, 9, 10, 4 };
    int total = 0;
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ (static_cast<int> (builtInChordFamily (f).size()), sizes[f]) << chordFamilyName (f);
        total += sizes[f];
        for (const auto& c : builtInChordFamily (f))
        {
            // Has to be an ASSERT: front() on an empty list in the next check would be undefined.
            ASSERT_FALSE (c.intervals.empty());
            EXPECT_EQ (c.intervals.front(), 0) << c.name;
            EXPECT_TRUE (std::is_sorted (c.intervals.begin(), c.intervals.end())) << c.name;
        }
    }
    EXPECT_EQ (total, 32);
    struct Spot { int family, index; const char* name; std::vector<int> intervals; };
    const Spot spots[] = {
        { 1, 1, "Octave", { 0, 12 } },       { 2, 3, "Aug", { 0, 4, 8 } },
        { 3, 3, "m7b5", { 0, 3, 6, 10 } },   { 3, 8, "Min6", { 0, 3, 7, 9 } },
        { 4, 4, "7#9", { 0, 4, 7, 10, 15 } }, { 4, 9, "Min13", { 0, 3, 7, 10, 14, 21 } },
        { 5, 3, "So What", { 0, 5, 10, 15, 19 } },
    };
    for (const auto& s : spots)
    {
        const auto& c = builtInChordFamily (s.family)[static_cast<size_t> (s.index)];
        EXPECT_EQ (c.name, s.name);
        EXPECT_EQ (c.intervals, s.intervals) << s.name;
    }
    EXPECT_EQ (chordFamilyName (3), "7ths");
    EXPECT_EQ (chordFamilyName (6), "Custom");
    // Six is still a valid index, the custom family, so 7 is the first one past the end. Every bad
    // index reads as Single instead of failing.
    for (int bad : { -1, 7, 99 })
    {
        EXPECT_EQ (chordFamilyName (bad), "Single");
        EXPECT_EQ (builtInChordFamily (bad).front().name, "Single");
    }
    EXPECT_EQ (inversionName (2), "2nd Inv");
    // Cycling keeps inversions within 0 to 3, so 4 is out of range and gets the name of the
    // uninverted chord.
    EXPECT_EQ (inversionName (4), "Root");
}

TEST (ChordTables, InversionHangsTheVoicingBelowTheRoot)
{
    struct Case { std::vector<int> in; int inversions; std::vector<int> out; };
    // Inversion n, when above zero, lists the tones from index n on lowered by 12, then the first
    // n unchanged. For { 0, 4, 7 } and 1, the 4 and 7 become -8 and -5 and the 0 stays on top.
    // Negative counts act as 0, and a single tone has nothing to invert. Octave gives 0 twice,
    // since 12 - 12 lands on the root and duplicates are not merged.
    const Case cases[] = {
        { { 0, 4, 7 }, 0, { 0, 4, 7 } },
        { { 0, 4, 7 }, 1, { -8, -5, 0 } },
        { { 0, 4, 7 }, 2, { -5, 0, 4 } },
        { { 0, 4, 7 }, 9, { -5, 0, 4 } },           // more than the chord allows: size - 1
        { { 0, 4, 7, 10 }, 3, { -2, 0, 4, 7 } },
        { { 0, 12 }, 1, { 0, 0 } },
        { { 0 }, 3, { 0 } },
        { { 0, 4, 7 }, -2, { 0, 4, 7 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (applyChordInversion (c.in, c.inversions), c.out) << c.inversions;
}

TEST (ChordTables, WrappedRowsStartANewRowOnlyAfterAPill)
{
    EXPECT_EQ (countWrappedRows ({}, 5.0f, 348.0f), 1);
    // Wider than the row, yet still one row: a pill that is first in its row never wraps,
    // otherwise an empty row would be counted.
    EXPECT_EQ (countWrappedRows ({ 400.0f }, 5.0f, 348.0f), 1);
    EXPECT_EQ (countWrappedRows ({ 170.0f, 170.0f }, 5.0f, 348.0f), 1);  // 175 + 170 fits
    // 170 + 5 + 175 is 350, two more than the row holds.
    EXPECT_EQ (countWrappedRows ({ 170.0f, 175.0f }, 5.0f, 348.0f), 2);
    // The narrow pill does not fit behind the first wide one, and the last does not fit behind the
    // narrow one, so each gets its own row.
    EXPECT_EQ (countWrappedRows ({ 400.0f, 10.0f, 400.0f }, 5.0f, 348.0f), 3);
}

TEST_F (VoicingTest, CurrentChordClampsTheIndexAndFallsBackToSingleForAnEmptyCustomFamily)
{
    pick (2, -3);
    EXPECT_EQ (v.currentChord().name, "Major");
    pick (2, 99);
    EXPECT_EQ (v.currentChord().name, "Sus4");
    // The clamp applies to the lookup only; the stored index is not corrected by reading it.
    EXPECT_EQ (sel.chordIndex, 99);
    pick (6, 0);
    EXPECT_EQ (v.currentChord().name, "Single");
    custom.push_back ({ "Mine", { 0, 1, 2 } });
    EXPECT_EQ (v.currentChord().name, "Mine");
}

TEST_F (VoicingTest, BassRulesAndClamping)
{
    struct Case { int family, chord, inversion; bool bass, below; int pitch; std::vector<int> out; };
    // Bass comes last in the output whatever its pitch. Pitches are limited to 0..127 one by one:
    // at root 5 the bass would be -7 and becomes 0, and at root 120 the tones above 127 all end up
    // on 127 and stay as separate notes, so the count does not shrink.
    const Case cases[] = {
        { 2, 0, 0, false, true, 60, { 60, 64, 67 } },
        { 2, 0, 0, true, false, 60, { 72, 76, 79, 60 } },   // root is bass: tones an octave up
        { 2, 0, 0, true, true, 60, { 60, 64, 67, 48 } },    // bass below
        { 2, 0, 1, false, true, 60, { 52, 55, 60 } },
        { 1, 1, 1, false, true, 60, { 60, 60 } },           // Octave, one inversion: two roots
        { 0, 0, 3, true, true, 60, { 60 } },                // Single ignores inversion and bass
        { 4, 8, 0, false, true, 120, { 120, 124, 127, 127, 127, 127 } },
        { 2, 0, 0, true, true, 5, { 5, 9, 12, 0 } },
    };
    for (const auto& c : cases)
    {
        pick (c.family, c.chord, c.inversion);
        sel.chordBassEnabled = c.bass;
        sel.chordBassBelow = c.below;
        const auto notes = v.buildChordNotes (c.pitch, 2.0, 1.5);
        EXPECT_EQ (pitches (notes), c.out) << c.family << "/" << c.chord << " bass " << c.bass << c.below;
        for (const auto& n : notes)
        {
            EXPECT_EQ (n.vel, 100);
            EXPECT_DOUBLE_EQ (n.start, 2.0);
            EXPECT_DOUBLE_EQ (n.len, 1.5);
            EXPECT_TRUE (n.prEd && n.slEd && n.paEd);
            // Stops this test before the index below could read past the end of a shorter list.
            ASSERT_EQ (n.PressP.size(), 2u);
            EXPECT_DOUBLE_EQ (n.PressP[1].t, 1.0);
        }
    }
    // A root outside 0..127 yields no notes at all, unlike a chord tone outside the range, which
    // is clamped.
    for (int bad : { -1, 128 })
        EXPECT_TRUE (v.buildChordNotes (bad, 0.0, 1.0).empty());
}

TEST_F (VoicingTest, ScaleSnapRunsAfterClamping)
{
    // Rounds down to an even pitch, which makes the order visible. Root 127 clamps to 127 three
    // times and then snaps to 126; snapping first would give 126, 130 and 134, and clamping those
    // would leave 127 in the result.
    ChordVoicing snapped { sel, custom, [] (int p) { return p - p % 2; } };
    pick (2, 0);
    EXPECT_EQ (pitches (snapped.buildChordNotes (61, 0.0, 1.0)), (std::vector<int> { 60, 64, 68 }));
    EXPECT_EQ (pitches (snapped.buildChordNotes (127, 0.0, 1.0)), (std::vector<int> { 126, 126, 126 }));
}

TEST_F (VoicingTest, ArpeggioWithTheBassLeftOutKeepsTheBassWholeAndLast)
{
    pick (2, 0);
    sel.chordArpEnabled = true;
    sel.chordBassEnabled = true;
    sel.chordBassBelow = true;
    sel.chordArpRateIndex = 3;  // half a beat
    // Two beats at half a beat per step make four steps, so the three tones run out and the fourth
    // step starts again at 60.
    const auto notes = v.buildChordNotes (60, 0.0, 2.0);
    ASSERT_EQ (notes.size(), 5u);  // four steps and the bass
    EXPECT_EQ (pitches (notes), (std::vector<int> { 60, 64, 67, 60, 48 }));
    EXPECT_DOUBLE_EQ (notes.back().start, 0.0);
    EXPECT_DOUBLE_EQ (notes.back().len, 2.0);
    EXPECT_DOUBLE_EQ (notes[1].start, 0.5);
    EXPECT_NEAR (notes[1].len, 0.4, 1e-9);  // gate 0.8

    // Now the bass is the first step of the pattern instead of a held note: four tones fill the
    // four steps and no fifth note is added.
    sel.chordArpIncludesBass = true;
    const auto withBass = v.buildChordNotes (60, 0.0, 2.0);
    EXPECT_EQ (pitches (withBass), (std::vector<int> { 48, 60, 64, 67 }));
}

TEST_F (VoicingTest, ArpIsActiveUnlessTheRootIsABassLeftOutOfIt)
{
    struct Case { int family; bool arp, bass, below, includes, active; };
    // Single never arpeggiates. With the root as bass, the arpeggio runs only if it includes the
    // bass; with the bass below, the root is still an ordinary chord tone, so it runs either way.
    const Case cases[] = {
        { 2, true, false, true, false, true },  { 2, false, false, true, false, false },
        { 0, true, false, true, false, false }, { 2, true, true, false, false, false },
        { 2, true, true, false, true, true },   { 2, true, true, true, false, true },
    };
    for (const auto& c : cases)
    {
        pick (c.family, 0);
        sel.chordArpEnabled = c.arp;
        sel.chordBassEnabled = c.bass;
        sel.chordBassBelow = c.below;
        sel.chordArpIncludesBass = c.includes;
        EXPECT_EQ (v.isChordArpActive(), c.active) << c.family << c.arp << c.bass << c.below << c.includes;
    }
}

TEST_F (VoicingTest, AroundANoteAddsTheMissingTonesAsUnassignedCopies)
{
    NoteData src;
    src.nn = 60;
    src.mp = 0.3;
    src.id = 7;
    src.sgrp = 4;
    src.vel = 77;
    src.start = 3.0;
    src.len = 2.0;
    src.PP = { PitchPoint { 0.0, 0.5 }, PitchPoint { 1.0, -0.5 } };
    pick (2, 0);
    auto out = v.chordNotesAroundNote (src);
    // The source already sounds 60, so only the other two tones are returned; the caller keeps the
    // source note itself.
    EXPECT_EQ (pitches (out), (std::vector<int> { 64, 67 }));
    for (const auto& n : out)
    {
        // A copy must not carry the source's id or group, so both are reset along with mp, while
        // velocity, start and PP are taken over.
        EXPECT_EQ (n.id, -1);
        EXPECT_EQ (n.sgrp, 0);
        EXPECT_DOUBLE_EQ (n.mp, 0.0);
        EXPECT_EQ (n.vel, 77);
        EXPECT_EQ (n.PP.size(), 2u);
        EXPECT_DOUBLE_EQ (n.start, 3.0);
    }
    // Octave with an inversion: both tones equal the source, nothing is added.
    pick (1, 1, 1);
    EXPECT_TRUE (v.chordNotesAroundNote (src).empty());
    // Bass below adds the bass; root is bass makes the source the bass.
    pick (2, 0);
    sel.chordBassEnabled = true;
    EXPECT_EQ (pitches (v.chordNotesAroundNote (src)), (std::vector<int> { 64, 67, 48 }));
    sel.chordBassBelow = false;
    // The source at 60 serves as the bass and is not repeated; the three tones move up an octave
    // around it.
    EXPECT_EQ (pitches (v.chordNotesAroundNote (src)), (std::vector<int> { 72, 76, 79 }));
    // The arpeggio includes the source's own pitch and drops expression LFOs.
    sel.chordBassEnabled = false;
    sel.chordArpEnabled = true;
    src.ExprLFO.push_back ({});
    out = v.chordNotesAroundNote (src);
    ASSERT_FALSE (out.empty());
    EXPECT_EQ (out.front().nn, 60);
    for (const auto& n : out)
        EXPECT_TRUE (n.ExprLFO.empty());
}

TEST_F (VoicingTest, CyclingWrapsAndNeverLandsOnAnEmptyFamily)
{
    pick (5, 3, 0);
    // The first argument picks what is cycled: 0 the family, 1 the chord, 2 the inversion. A new
    // family starts at its first chord, so index 3 does not carry over.
    v.cycleChordSelection (0, 1);  // Special -> (Custom empty) -> Single
    EXPECT_EQ (sel.chordFamilyIndex, 0);
    EXPECT_EQ (sel.chordIndex, 0);
    EXPECT_TRUE (sel.chordSelectionChanged);
    v.cycleChordSelection (0, -1);
    EXPECT_EQ (sel.chordFamilyIndex, 5);
    custom.push_back ({ "Mine", { 0, 5 } });
    v.cycleChordSelection (0, 1);
    EXPECT_EQ (sel.chordFamilyIndex, 6);

    pick (2, 0, 0);
    v.cycleChordSelection (1, -1);
    // Family 2 holds six chords, so one step back from 0 wraps to 5.
    EXPECT_EQ (sel.chordIndex, 5);
    v.cycleChordSelection (1, 1);
    EXPECT_EQ (sel.chordIndex, 0);
    v.cycleChordSelection (2, -1);  // three tones: inversions wrap over 0..2
    EXPECT_EQ (sel.chordInversion, 2);
    pick (4, 1, 3);                  // Maj9, five tones: the count is capped at four
    v.cycleChordSelection (2, 1);
    EXPECT_EQ (sel.chordInversion, 0);
    pick (3, 0, 3);                  // Dom7 in 3rd inversion, then a triad
    // Set directly, so the inversion of 3 survives the change of family. The next cycling step
    // then limits it to 2, the highest a triad has.
    sel.chordFamilyIndex = 2;
    v.cycleChordSelection (1, 1);
    EXPECT_EQ (sel.chordInversion, 2);
}

} // namespace
} // namespace tq
