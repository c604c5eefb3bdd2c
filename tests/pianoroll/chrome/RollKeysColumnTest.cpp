// The keyboard column: its label and trigger-voice rules, the tuning root, and the column
// painted into an image under each skin and UI scale.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/core/RollSkinScaleFixture.h"

#include "app/Theme.h"
#include "ui/RollColours.h"
#include "pianoroll/chrome/RollKeysColumn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tq::test
{
namespace
{

// Each row is a playhead and a voice. The result is the offset plus the time since the start,
// folded back into the loop once it reaches the length. With start 4, length 4 and loop back to 1,
// a playhead of 11 gives 7, which is 3 past the end; 3 mod 3 is 0, so the voice is at beat 1.
TEST (RollKeysRules, TriggerVoiceLocalBeat)
{
    struct Case { double playhead, start, offset, length, loopBack; std::optional<double> expected; };
    const Case cases[] = {
        { 5.0, 6.0, 0.0, 4.0, 0.0, std::nullopt },  // not started
        { 6.0, 4.0, 1.0, 0.0, 0.0, 3.0 },           // no length: runs on
        { 6.0, 4.0, 1.0, 4.0, 1.0, 3.0 },           // inside the first pass
        { 10.0, 4.0, 0.0, 4.0, 1.0, 3.0 },          // loops back to 1: 1 + (2 mod 3)
        { 11.0, 4.0, 0.0, 4.0, 1.0, 1.0 },
        { 10.0, 4.0, 0.0, 4.0, 4.0, 2.0 },          // L - B = 0: the whole length loops
        { 10.0, 4.0, 0.0, 4.0, 6.0, 2.0 },
        { std::nan (""), 4.0, 0.0, 4.0, 0.0, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto got = triggerVoiceLocalBeat (c.playhead, c.start, c.offset, c.length, c.loopBack);
        // Presence is compared first and ends the test on a mismatch, so the dereferences below
        // run only when both sides hold a value.
        ASSERT_EQ (got.has_value(), c.expected.has_value()) << c.playhead;
        if (got)
        {
            EXPECT_DOUBLE_EQ (*got, *c.expected) << c.playhead;
        }
    }
}

// Twelve ascending offsets in cents from the root, one per degree. The tests lean on degree 7
// (701.96, close to 3/2) and degree 4 (386.31, close to 5/4).
std::vector<double> justCents()
{
    return { 0.0, 111.73, 203.91, 315.64, 386.31, 498.04, 590.22, 701.96, 813.69, 884.36, 1017.6, 1088.27 };
}

// Covers where a degree's name comes from: a full list of names first, then the nearest just
// interval to the degree's cents, and an empty string when there is no such degree.
TEST (RollKeysRules, DegreeIntervalNames)
{
    const auto just = Tuning::fromDegreeCents ("Just", "Test", justCents(), {});
    EXPECT_EQ (tuningDegreeIntervalName (just, 7), juce::String ("3/2"));
    EXPECT_EQ (tuningDegreeIntervalName (just, 4), juce::String ("5/4"));
    EXPECT_EQ (tuningDegreeIntervalName (just, 0), nearestJustIntervalName (0.0));
    // Degrees run from 0 to 11 here, so 12 is one past the end. It gives an empty name and does
    // not wrap round to the root.
    EXPECT_TRUE (tuningDegreeIntervalName (just, 12).isEmpty());

    // A name for every degree wins; a list of another length is ignored.
    juce::StringArray names;
    for (int i = 0; i < 12; ++i)
        names.add ("d" + juce::String (i));
    auto named = Tuning::fromDegreeCents ("Named", "Test", justCents(), names);
    EXPECT_EQ (tuningDegreeIntervalName (named, 7), juce::String ("d7"));
    auto edo = Tuning::equalDivision (19);
    edo.degreeNames = names;  // 12 names for 19 degrees
    // Offsets are counted from 100-cent steps, so degree 11 lies at 1100 plus its own offset, in a
    // 19-step tuning too.
    EXPECT_EQ (tuningDegreeIntervalName (edo, 11), nearestJustIntervalName (1100.0 + edo.centOffsets[11]));
    edo.centOffsets.resize (5);  // degrees past the offsets divide the octave evenly
    // Only offsets 0 to 4 are left, so degree 11 takes its even share of the octave: 11 * 1200 /
    // 19, about 694.7 cents.
    EXPECT_EQ (tuningDegreeIntervalName (edo, 11), nearestJustIntervalName (11 * 1200.0 / 19));

    Tuning plain;
    // With no offsets at all there is no degree to name, so even the ordinary degree 7 comes back
    // empty.
    plain.centOffsets.clear();
    EXPECT_TRUE (tuningDegreeIntervalName (plain, 7).isEmpty());
}

// The octave number goes and the double space becomes one, for negative and two-digit octaves as
// well. "Kick" has no octave to lose, and "C5" has no interval after it and stays as it is.
TEST (RollKeysRules, ShortenedTuningLabels)
{
    struct Case { const char* in; const char* out; };
    for (const auto& c : { Case { "C#5  5/4", "C# 5/4" }, Case { "B-1  7/4", "B 7/4" }, Case { "Ab10  11/8", "Ab 11/8" },
                           Case { "Kick  3/2", "Kick 3/2" }, Case { "C5", "C5" } })
        EXPECT_EQ (shortenTuningKeyLabel (c.in), juce::String (c.out)) << c.in;
}

// Puts the roll in tuning-label mode with a just tuning, so each test changes only the source of
// the root.
class RollTuningRootTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->tuneSnapOn = true;
        roll->tuning.loaded = true;
        roll->tuningView.tuning = Tuning::fromDegreeCents ("Just", "Test", justCents(), {});
        roll->tuningView.valid = true;
        roll->tuneRootSrc = 0;
        // The fallback root is 9 because no note in these tests has that pitch class (they give 4,
        // 0, 2 and 7), so a 9 can only mean that the scale root was used.
        roll->scaleRoot = 9;
    }

    // Refreshes the note cache after the insertion, so that the next root query already counts the
    // new note.
    int add (int pitch, double start, double len = 1.0)
    {
        const int id = seq.addNote (pitch, start, len);
        roll->refreshNoteCache();
        return id;
    }
};

// Walks through the root sources one after another. Notes added early stay in the sequence, so
// each later position is chosen to fall inside just the notes that step is about.
TEST_F (RollTuningRootTest, RootComesFromTheKeyTheFocusedNoteOrThePosition)
{
    ASSERT_TRUE (roll->isTuningLabelMode());
    EXPECT_EQ (roll->getTuningLabelRoot(), 9);  // nothing sounds: the scale root

    roll->tuneRootSrc = 1;  // the bass follows the key
    // A root outside one octave is folded back: 14 mod 12 is 2.
    roll->scaleRoot = 14;
    EXPECT_EQ (roll->getTuningLabelRoot(), 2);
    roll->tuneRootSrc = 0;
    roll->scaleRoot = 9;

    const int e = add (64, 8.0);
    roll->focusedNoteId = e;
    EXPECT_EQ (roll->getTuningLabelRoot(), 4);  // alone at its start
    // This C lasts from beat 7 to 9, so it still sounds where the focused E starts at 8. Being
    // lower, it becomes the root: 60 mod 12 is 0.
    add (60, 7.0, 2.0);
    EXPECT_EQ (roll->getTuningLabelRoot(), 0);  // the lowest sounding there

    roll->focusedNoteId = -1;
    roll->selectedNoteIds = { e };
    EXPECT_EQ (roll->getTuningLabelRoot(), 0);  // the first selected note stands in

    roll->selectedNoteIds.clear();
    // The D sounds from 20 to 21, so a cursor at 20.5 finds it, while 40 lies beyond the notes
    // added so far and falls back to the scale root.
    add (62, 20.0);
    roll->ruler.pastePosition = 20.5;
    EXPECT_EQ (roll->getTuningLabelRoot(), 2);  // the ruler cursor
    roll->ruler.pastePosition = 40.0;
    EXPECT_EQ (roll->getTuningLabelRoot(), 9);

    add (67, 30.0);
    // The ruler cursor is still at 40, where nothing sounds, so the 7 (67 mod 12) has to come from
    // the playhead.
    roll->setPlayheadBeat (30.5);
    roll->setPlaying (true);
    EXPECT_EQ (roll->getTuningLabelRoot(), 7);  // the play position while playing
    roll->setPlaying (false);
}

// The second argument is the root's pitch class. The interval is the key's distance above it
// within the octave: key 71 has pitch class 11, and 11 - 7 is degree 4, hence 5/4.
TEST_F (RollTuningRootTest, KeyLabelsCarryTheIntervalFromTheRoot)
{
    EXPECT_EQ (roll->getPianoKeyLabel (67, 0), roll->getPitchRowLabel (67) + "  3/2");
    EXPECT_EQ (roll->getPianoKeyLabel (71, 7), roll->getPitchRowLabel (71) + "  5/4");
    EXPECT_EQ (roll->getPianoKeyLabel (55, 7), roll->getPitchRowLabel (55) + "  " + nearestJustIntervalName (0.0));

    // Tuning snap and a valid tuning view are both needed. Taking either away ends the label mode,
    // and without snap the label is the bare row name.
    roll->tuneSnapOn = false;
    EXPECT_FALSE (roll->isTuningLabelMode());
    EXPECT_EQ (roll->getPianoKeyLabel (67, 0), roll->getPitchRowLabel (67));
    roll->tuneSnapOn = true;
    roll->tuningView.valid = false;
    EXPECT_FALSE (roll->isTuningLabelMode());
}

// Paints the keyboard column into an image and reads pixels back. The realistic-keys setting is
// switched on for each test and the row height is fixed, so the sample points land in known parts
// of a key.
class RollKeysPaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        // The settings object is shared by the whole test program, so the old value is kept here
        // and put back in TearDown.
        savedRealistic = AppSettings::getInstance().realisticPianoKeys;
        AppSettings::getInstance().realisticPianoKeys = true;
        roll->zoomY = 5.12f;  // 20.48 px rows
        roll->scrollRows = 55.0f;
    }
    void TearDown() override
    {
        AppSettings::getInstance().realisticPianoKeys = savedRealistic;
        RollSkinScaleTest::TearDown();
    }

    juce::Image paintKeys()
    {
        // At least 1 by 1, because one test paints a roll of size 0 by 0. The image starts
        // cleared, so a pixel nobody paints stays transparent.
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        roll->drawPianoKeys (g);
        return image;
    }

    // The vertical centre of a note's row, cut down to a whole pixel.
    int rowMid (int note) const { return static_cast<int> (roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f); }

    // Pixels in the label area of a row that differ from the key's plain colour at x = 1.
    int labelPixels (const juce::Image& image, int note) const
    {
        // The pixel at x = 1 stands for the bare key, so the count relies on label text starting
        // further right.
        const int y = rowMid (note);
        const auto body = image.getPixelAt (1, y);
        // A quarter row up and down: 5 px for rows of 20.48 px, and 2 px for rows of 10 px.
        const int reach = static_cast<int> (roll->getRowHeight() / 4.0f);  // clear of the key's edge lines
        int n = 0;
        for (int x = 3; x < roll->keyboardWidth - 4; ++x)
            for (int dy = -reach; dy <= reach; ++dy)
                n += image.getPixelAt (x, y + dy) != body ? 1 : 0;
        return n;
    }

    bool savedRealistic = true;
};

// Realistic keys use fixed colours under every skin, while flat keys are shaded from the theme's
// background. Both are checked on C sharp (61) and D (62).
TEST_P (RollKeysPaintTest, RealisticAndFlatKeyBodies)
{
    auto image = paintKeys();
    const int kw = roll->keyboardWidth;
    EXPECT_EQ (image.getPixelAt (1, rowMid (61)), juce::Colour (0xff1b2027u));
    // A realistic black key stops short of the column's right edge, so near that edge the upper
    // part of its row already shows the neighbouring white key.
    const int nearTop = static_cast<int> (roll->noteNumberToY (61)) + 3;  // above the white-key split
    EXPECT_EQ (image.getPixelAt (kw - 5, nearTop), juce::Colour (0xffedf0f4u));  // the white key beside it
    EXPECT_EQ (image.getPixelAt (1, rowMid (62)), juce::Colour (0xffedf0f4u));
    EXPECT_EQ (image.getPixelAt (kw, rowMid (62)), getThemeGridTextColour (getTheme()));  // the column edge

    AppSettings::getInstance().realisticPianoKeys = false;
    image = paintKeys();
    const auto bg = getTheme().getBackgroundColour();
    EXPECT_EQ (image.getPixelAt (1, rowMid (61)), darkenBy (bg, 0.7407407f));
    EXPECT_EQ (image.getPixelAt (1, rowMid (62)), lightenBy (bg, 0.89285713f));
}

TEST_P (RollKeysPaintTest, ScaleTintAndMarks)
{
    // The reference picture, taken before any tint or mark. Later images are compared with it, so
    // the test holds for whatever colours the skin has.
    const auto plain = paintKeys();
    const int kw = roll->keyboardWidth;
    roll->setScaleHighlight (true, 0, 0, false);
    auto image = paintKeys();
    EXPECT_NE (image.getPixelAt (1, rowMid (62)), plain.getPixelAt (1, rowMid (62)));
    EXPECT_EQ (image.getPixelAt (1, rowMid (61)), plain.getPixelAt (1, rowMid (61)));
    // The tint is taken off again, otherwise it would count as a difference when the marks are
    // compared with the plain picture.
    roll->setScaleHighlight (false, 0, 0, false);

    // The mouse-pressed key, a note sounding at the playhead (not a ghost), a held chord, and
    // a computer-keyboard key only while computer-keyboard MIDI is on.
    roll->keysInput.mousePressedKey = 64;
    roll->keysInput.computerKeyboardHeld.set (65);
    roll->keysInput.computerKeyboardHeld.set (62);
    // Keys 65 and 62 are held on the computer keyboard, but with its MIDI switched off they must
    // leave no mark yet.
    roll->canvas.keyboardMidiActive = false;
    const int sounding = seq.addNote (67, 0.0, 4.0);
    NoteData ghost;
    ghost.nn = 69;
    ghost.len = 4.0;
    ghost.ghosted = true;
    seq.addNoteCopy (ghost);
    roll->refreshNoteCache();
    ASSERT_GE (sounding, 0);
    // Beat 1 lies inside the sounding note, which lasts from 0 to 4.
    roll->setPlayheadBeat (1.0);
    roll->setPlaying (true);
    roll->keysInput.chordBuildNotes = { 72 };
    image = paintKeys();
    roll->setPlaying (false);
    const auto accent = getTheme().getAccentColour();
    // Samples the last pixel column inside the keyboard, where the marks show.
    const auto strip = [&] (const juce::Image& i, int note) { return i.getPixelAt (kw - 1, rowMid (note)); };
    for (const int note : { 64, 67, 72 })
    {
        EXPECT_NE (strip (image, note), strip (plain, note)) << note;
        const auto c = strip (image, note);
        // The marked pixel must be closer to the accent than the plain one, summed over red, green
        // and blue. An exact colour would not do, because the result depends on the key under the
        // mark and on the skin.
        EXPECT_LT (std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen())
                       + std::abs (c.getBlue() - accent.getBlue()),
                   std::abs (strip (plain, note).getRed() - accent.getRed()) + std::abs (strip (plain, note).getGreen() - accent.getGreen())
                       + std::abs (strip (plain, note).getBlue() - accent.getBlue()))
            << note;
    }
    EXPECT_EQ (strip (image, 69), strip (plain, 69));  // ghosts never sound
    EXPECT_EQ (strip (image, 65), strip (plain, 65));
    // Only this flag changes between the two paints that matter here; the held keys were set long
    // before.
    roll->canvas.keyboardMidiActive = true;
    image = paintKeys();
    EXPECT_NE (strip (image, 65), strip (plain, 65));
    EXPECT_NE (strip (image, 62), strip (plain, 62));
}

// Tall rows show a name on D as well as on C. Below 14 px only the C of the two keeps its name,
// unless the other row has a custom label.
TEST_P (RollKeysPaintTest, NamesOnEveryRowOnlyWhenRowsAreTall)
{
    auto image = paintKeys();
    EXPECT_GT (labelPixels (image, 62), 3);
    EXPECT_GT (labelPixels (image, 60), 3);

    roll->zoomY = 2.5f;  // 10 px rows
    roll->scrollRows = 40.0f;
    ASSERT_LT (roll->getRowHeight(), 14.0f);
    image = paintKeys();
    EXPECT_EQ (labelPixels (image, 62), 0);
    EXPECT_GT (labelPixels (image, 60), 3);

    roll->customNoteSettings[62] = { "Snare", true, 0xffff0000 };  // a custom label shows, with its dot
    image = paintKeys();
    EXPECT_GT (labelPixels (image, 62), 3);
    // The dot sits near the right edge, just under the row's top. The top is held at 0 in case the
    // row begins above the image.
    const auto dot = image.getPixelAt (roll->keyboardWidth - 6, static_cast<int> (std::max (roll->noteNumberToY (62), 0.0f)) + 4);
    EXPECT_GT (dot.getRed(), 150);
    EXPECT_LT (dot.getGreen(), 120);
}

// Passing means that painting returns normally with no area at all, with rows far too small or too
// large, and with a zoom that is not a number.
TEST_P (RollKeysPaintTest, BadViewsDrawNothing)
{
    roll->setSize (0, 0);
    EXPECT_NO_FATAL_FAILURE (paintKeys());
    // Back to a real size, so that the zoom values below are what is being tested.
    roll->setSize (1046, 600);
    for (const float zoom : { 1.0e-6f, 1.0e6f, std::nanf ("") })
    {
        roll->zoomY = zoom;
        EXPECT_NO_FATAL_FAILURE (paintKeys());
    }
}

TEST_P (RollKeysPaintTest, TuningRootRowIsMarkedAmber)
{
    const auto plain = paintKeys();
    roll->tuneSnapOn = true;
    roll->tuning.loaded = true;
    roll->tuningView.tuning = Tuning::fromDegreeCents ("Just", "Test", justCents(), {});
    roll->tuningView.valid = true;
    // Pitch class 7 marks key 67. Its neighbour 66 has to look the same as before.
    roll->scaleRoot = 7;  // nothing sounds: the root is G
    const auto image = paintKeys();
    const auto strip = [&] (const juce::Image& i, int note) { return i.getPixelAt (roll->keyboardWidth - 1, rowMid (note)); };
    const auto g = strip (image, 67);
    EXPECT_NE (g, strip (plain, 67));
    // Amber has more red than blue, and this still holds when it is blended over a light or dark
    // key.
    EXPECT_GT (g.getRed(), g.getBlue());  // amber
    EXPECT_EQ (strip (image, 66), strip (plain, 66));
}

// Adds nothing to its base. It runs once, without the skin and scale parameters, since only the
// held-note input is of interest.
class RollKeysHeldInputTest : public RollProcessorTest
{
};

TEST_F (RollKeysHeldInputTest, KeysHeldAtTheProcessorInputAreMarked)
{
    bind();
    const auto paint = [this]
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawPianoKeys (g);
        return image;
    };
    const auto strip = [this] (const juce::Image& i, int note)
    { return i.getPixelAt (roll->keyboardWidth - 1, static_cast<int> (roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f)); };
    const auto plain = paint();
    // Held notes are a bit mask of 64-bit words: note 60 is bit 60 of word 0, and note 70 is bit
    // 70 - 64 = 6 of word 1. One note from each word is set, so a mix-up of the words would show.
    processor->block.heldNoteMask[0].store (std::uint64_t { 1 } << 60);
    processor->block.heldNoteMask[1].store (std::uint64_t { 1 } << (70 - 64));
    const auto held = paint();
    processor->block.heldNoteMask[0].store (0);
    processor->block.heldNoteMask[1].store (0);
    EXPECT_NE (strip (held, 60), strip (plain, 60));
    EXPECT_NE (strip (held, 70), strip (plain, 70));
    EXPECT_EQ (strip (held, 61), strip (plain, 61));
}

// The TEST_P bodies above run once for each skin and scale pair in this list.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollKeysPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
