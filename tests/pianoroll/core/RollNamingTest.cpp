// Note, pitch, chord and key names.

#include "RollFixture.h"
#include "pianoroll/core/RollNaming.h"

namespace tq::test
{
namespace
{

// Checks the text made from pitches, chords and key estimates. A key is built through
// analyseScale, while a default ScaleInfo serves as no key, and most routines get it as an
// argument. recogniseChord instead reads the global readoutKeyInfo, so the case that sets it must
// clear it again. The cases on RollTest go through the roll, whose own options choose between
// names, frequencies and chord bass.
ScaleInfo keyOf (int root, int scale, bool flats)
{
    ScaleSettings s;
    s.root = root;
    s.rootFlat = flats;
    // The index picks a row of the scale table; the cases here use 0 for major and 1 for minor.
    s.mask = pitchClassMaskFromFlags (ScaleTable[static_cast<size_t> (scale)]);
    s.enabled = true;
    return analyseScale (s);
}

struct NameCase
{
    int note;
    int octaveOffset;
    bool preferFlats;
    const char* expected;
};

class NoteNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (NoteNames, SpellsOutsideTheKeyBySharpsOrFlats)
{
    const auto c = GetParam();
    ScaleInfo plain;  // no key: every pitch class spelled by itself
    plain.preferFlats = c.preferFlats;
    EXPECT_EQ (noteNameInKey (plain, c.note, c.octaveOffset), c.expected);
}

// The octave is the note divided by 12, plus the offset: 60 gives 5, or 4 with -1, and 127 gives
// 10 - 1 = 9. Note 11 is the last one in octave 0.
INSTANTIATE_TEST_SUITE_P (Table, NoteNames,
                          ::testing::Values (NameCase { 60, 0, false, "C5" }, NameCase { 60, -1, false, "C4" },
                                             NameCase { 70, 0, false, "A#5" }, NameCase { 70, 0, true, "Bb5" },
                                             NameCase { 61, -1, true, "Db4" }, NameCase { 0, 0, false, "C0" },
                                             NameCase { 127, -1, false, "G9" }, NameCase { 11, 0, false, "B0" }));

TEST (RollNaming, OctaveBelongsToTheLetter)
{
    ScaleInfo key;
    // Letters count from C as 0 to B as 6. Note 60 lies in octave 5, but as B# it belongs to the B
    // below and reads B#4; 71, spelled Cb, belongs to the C above and reads Cb6.
    key.letters[0] = 6;  // B#
    key.accidentals[0] = 1;
    key.letters[11] = 0;  // Cb
    key.accidentals[11] = -1;
    EXPECT_EQ (noteNameInKey (key, 60, 0), "B#4");
    EXPECT_EQ (noteNameInKey (key, 71, 0), "Cb6");
    EXPECT_EQ (noteNameInKeyShort (key, 0), "B#");
}

TEST (RollNaming, SpellsInTheKey)
{
    // Flats are not asked for, yet 70 reads Bb because the key itself spells that degree. Pitch
    // class 10 is outside C major, so there the sharp preference decides.
    const auto fMajor = keyOf (5, 0, false);
    EXPECT_EQ (noteNameInKey (fMajor, 70, 0), "Bb5");
    const auto cMajor = keyOf (0, 0, false);
    EXPECT_EQ (noteNameInKeyShort (cMajor, 10), "A#");
}

TEST (RollNaming, EdoDegreeNames)
{
    EXPECT_EQ (edoPitchLabel (60.0, 24), "C5");
    // One step of 24 is half a semitone, shown by ^ for up or v for down. 61.5 is named downwards
    // from D, not upwards from C#.
    EXPECT_EQ (edoPitchLabel (60.5, 24), "^C5");
    EXPECT_EQ (edoPitchLabel (61.0, 24), "C#5");
    EXPECT_EQ (edoPitchLabel (61.5, 24), "vD5");
    EXPECT_EQ (edoPitchLabel (61.0, 12), "C#5");
    EXPECT_EQ (edoPitchLabel (59.0, 12), "B4");
    // A step of 19 is 12/19 of a semitone, and C# and Db are different pitches: the first and
    // second step above C.
    EXPECT_EQ (edoPitchLabel (60.0 + 12.0 / 19.0, 19), "C#5");
    EXPECT_EQ (edoPitchLabel (60.0 + 2.0 * 12.0 / 19.0, 19), "Db5");
    EXPECT_EQ (edoPitchLabel (60.0, 0), "");
    EXPECT_EQ (formatEdoDegreeName ({ 3, -2, -2 }), "vvFbb");
}

TEST_F (RollTest, PitchOrFrequencyLabels)
{
    EXPECT_EQ (roll->formatPitchOrFrequency (60.004), "C5");
    // The nearest note is 60, and 59.88 lies 0.12 semitones, or 12 cents, below it. The 0.4 cents
    // of 60.004 round to nothing and are not shown.
    EXPECT_EQ (roll->formatPitchOrFrequency (59.88), "C5 -12c");
    EXPECT_EQ (roll->formatPitchOrFrequency (60.12), "C5 +12c");
    roll->showFrequency = true;
    EXPECT_EQ (roll->formatPitchOrFrequency (36.0), "65.4 Hz");
    EXPECT_EQ (roll->formatPitchOrFrequency (69.0), "440 Hz");
    roll->edoDivisions = 24;
    // formatPitchLabel still gives a name here, although showFrequency is on.
    EXPECT_EQ (roll->formatPitchLabel (60.5), "^C5");
}

struct ChordCase
{
    std::set<int> pitchClasses;
    const char* name;
    int root;
};

class Chords : public ::testing::TestWithParam<ChordCase>
{
};

TEST_P (Chords, AreNamedFromTheTable)
{
    const auto c = GetParam();
    // No case expects -2, so a root of -1 must have been written by the call.
    int root = -2;
    EXPECT_EQ (recogniseChord (c.pitchClasses, &root), c.name);
    EXPECT_EQ (root, c.root);
}

// The set sorts its members: { 9, 0, 4 } arrives as 0, 4, 9, so the root has to come from the
// intervals and not from the order. Where no chord is found the plain names are listed and the
// root is -1.
INSTANTIATE_TEST_SUITE_P (Table, Chords,
                          ::testing::Values (ChordCase { { 0, 4, 7 }, "Cmaj", 0 }, ChordCase { { 9, 0, 4 }, "Amin", 9 },
                                             ChordCase { { 0, 4, 7, 2 }, "Cadd9", 0 }, ChordCase { { 0, 2 }, "C D", -1 },
                                             ChordCase { { 7, 11, 2, 5 }, "G7", 7 }, ChordCase { { 0, 7 }, "C5", 0 },
                                             ChordCase { { 9, 0, 4, 7 }, "Amin7", 9 }, ChordCase { { 5 }, "F", -1 },
                                             ChordCase { {}, "", -1 }));

TEST (RollNaming, ChordReadoutNamesSlashChords)
{
    const auto name = [] (int n) { return noteNameInKey (ScaleInfo(), n, -1); };
    // The lowest note, 52, is E and not the root C, which adds the "/E". The two Cs of the next
    // line are one pitch class and make no chord.
    EXPECT_EQ (buildChordReadout ({ 52, 60, 67 }, name), "Chord: Cmaj/E  |  Notes: E3 C4 G4");
    EXPECT_EQ (buildChordReadout ({ 60, 72 }, name), "Notes: C4 C5");
    EXPECT_EQ (buildChordReadout ({ 61 }, name), "Note: C#4");
    EXPECT_EQ (buildChordReadout ({}, name), "");
}

TEST (RollNaming, KeyEstimateRanksByFitThenTonic)
{
    std::array<int, 12> w {};
    EXPECT_TRUE (rankKeyCandidates (w).empty());
    w[0] = 2;
    w[4] = 1;
    w[7] = 1;
    const auto keys = rankKeyCandidates (w);
    ASSERT_EQ (keys.size(), 3u);
    // All three scales hold C, E and G and fit fully, so the tonic's weight decides: C has 2, G
    // and E have 1 each. Equal weights leave G maj ahead of E min.
    EXPECT_EQ (keys[0].name, "C maj");
    EXPECT_EQ (keys[1].name, "G maj");
    EXPECT_EQ (keys[2].name, "E min");
    EXPECT_FLOAT_EQ (keys[0].fit, 100.0f);
}

TEST (RollNaming, PlaybackReadoutAtABeat)
{
    std::vector<NoteData> notes;
    for (const int nn : { 48, 52, 55, 60 })
    {
        NoteData n;
        n.nn = nn;
        n.start = 0.0;
        n.len = 4.0;
        notes.push_back (n);
    }
    EXPECT_EQ (buildPlaybackReadout (notes, 1.0), "Chord: Cmaj  |  Key: C maj 100%  G maj 100%  E min 100%");

    notes[1].ghosted = true;  // E no longer sounds
    EXPECT_TRUE (buildPlaybackReadout (notes, 1.0).startsWith ("Chord: C5  |  Key: "));
    // Nothing sounds at beat 5, so the chord part is gone, but the key is still estimated from the
    // notes. The ghosted E does not count, which lets C min fit too.
    EXPECT_EQ (buildPlaybackReadout (notes, 5.0), "Key: C maj 100%  C min 100%  G maj 100%");
}

TEST (RollNaming, ReadoutSpellsWithTheReadoutKey)
{
    const auto fMinor = keyOf (5, 1, true);
    // Points at a local, so it must be null again before the case returns.
    readoutKeyInfo = &fMinor;
    EXPECT_EQ (recogniseChord ({ 8, 0, 3 }, nullptr), "Abmaj");
    readoutKeyInfo = nullptr;
    EXPECT_EQ (recogniseChord ({ 8, 0, 3 }, nullptr), "G#maj");
}

TEST_F (RollTest, ChordBassOptions)
{
    int root = 0, bass = 0;
    // With the option off the root comes back unchanged and -1 stands for no bass.
    roll->splitChordBass (60, 3, &root, &bass);
    EXPECT_EQ (root, 60);
    EXPECT_EQ (bass, -1);
    roll->chordSelection.chordBassEnabled = true;
    roll->chordSelection.chordBassBelow = true;
    roll->splitChordBass (60, 3, &root, &bass);
    // Below, the bass is the root less an octave, 60 - 12. Otherwise the bass takes 60 and the
    // root moves up to 72.
    EXPECT_EQ (bass, 48);
    roll->chordSelection.chordBassBelow = false;
    roll->splitChordBass (60, 3, &root, &bass);
    EXPECT_EQ (bass, 60);
    EXPECT_EQ (root, 72);
    // A count of 1 gets no bass, even with the option on.
    roll->splitChordBass (60, 1, &root, &bass);
    EXPECT_EQ (bass, -1);
}

} // namespace
} // namespace tq::test
