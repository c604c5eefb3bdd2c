// Playback pitch labels (motion, texts, placement, drawing) and the pitches sounding now.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/core/RollSkinScaleFixture.h"

#include "pianoroll/paint/notes/RollStrikeLabels.h"
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Checks the playback labels in two stages: first the pure rules for motion and text, then a real
// roll that places and draws labels at several skins and scales. A stepped clock replaces the
// roll's own, so label ages come from the numbers a test chooses and not from real time. The later
// fixtures drive collectSoundingPitches through its sources: the notes under the playhead, the
// selection or focused note when stopped, and live input channels once a processor is bound.
TEST (RollStrikeLabelRules, RiseAndFade)
{
    struct Case { double age, fade; float s, rise, opacity; };
    // Rise is 22 units eased out over 220 ms plus 0.009 per ms of age, so at 1000 ms it is 22 + 9
    // = 31. A fade adds 0.022 per ms: 275 x 0.022 = 6.05. Opacity is 1 minus the square of the
    // fade's share of 550 ms, so half way gives 0.75. A negative fade means none has begun, and
    // the scale multiplies the rise only.
    const Case cases[] = {
        { 0.0, -1.0, 1.0f, 0.0f, 1.0f },
        { -50.0, -1.0, 1.0f, 0.0f, 1.0f },                              // a clock step back counts as 0
        { 110.0, -1.0, 1.0f, 0.875f * 22.0f + 0.99f, 1.0f },           // ease-out: (1 - 0.5^3) x 22
        { 220.0, -1.0, 1.0f, 22.0f + 1.98f, 1.0f },
        { 1000.0, 0.0, 1.0f, 31.0f, 1.0f },
        { 1000.0, 275.0, 1.0f, 31.0f + 6.05f, 0.75f },                 // half way through the fade
        { 1000.0, 550.0, 2.0f, 2.0f * (31.0f + 12.1f), 0.0f },
        { 1000.0, 900.0, 1.0f, 31.0f + 19.8f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto m = noteStrikeLabelMotion (c.age, c.fade, c.s);
        EXPECT_NEAR (m.rise, c.rise, 1.0e-3f) << c.age << " " << c.fade;
        EXPECT_NEAR (m.opacity, c.opacity, 1.0e-5f) << c.age << " " << c.fade;
    }
}

TEST (RollStrikeLabelRules, NoteAndCents)
{
    struct Case { double pitch; int note; const char* cents; };
    // The nearest note is named, so 59.8 reads as 60 with -20. The note stops at 127 while the
    // cents go on counting from there, which makes 130.0 read +300. At 64.004 the offset rounds to
    // 0 cents and leaves no text, and a NaN pitch gives note 0 without text.
    const Case cases[] = {
        { 60.25, 60, "+25" }, { 59.8, 60, "-20" }, { 60.0, 60, "" }, { 64.004, 64, "" },
        { 127.9, 127, "+90" }, { 130.0, 127, "+300" }, { std::nan (""), 0, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (noteStrikeLabelNote (c.pitch), c.note) << c.pitch;
        const juce::String expected = juce::String (c.cents).isEmpty() ? juce::String() : juce::String (c.cents) + centSign();
        EXPECT_EQ (noteStrikeCentText (c.pitch), expected) << c.pitch;
    }
}

class RollStrikeLabelPaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        // The base builds the roll, so it has to run before the clock can be replaced.
        RollSkinScaleTest::SetUp();
        roll->clock = &clock;
    }
    void TearDown() override
    {
        // The roll holds a plain pointer to the fixture's clock, so the system clock goes back in
        // before the base takes the roll down.
        roll->clock = &RollClock::system();
        RollSkinScaleTest::TearDown();
    }

    NoteStrikeLabel label (double start, double pitch) const
    {
        NoteStrikeLabel l;
        l.start = start;
        l.end = start + 1.0;
        l.pitch = pitch;
        l.noteNumber = static_cast<int> (pitch);
        // Born at the current clock time, so the label has age 0 when painted; nothing in these
        // tests advances the clock.
        l.born = clock.nowMs;
        return l;
    }

    juce::Image paint()
    {
        // Starts fully transparent, so a pixel with some alpha must come from a label.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawNoteStrikes (g);
        return image;
    }

    static int opaquePixels (const juce::Image& image, juce::Rectangle<float> area)
    {
        int n = 0;
        // Widens the area to whole pixels, so soft edges count too, and cuts it to the image.
        const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    SteppedRollClock clock;
};

TEST_P (RollStrikeLabelPaintTest, PlacedAboveTheNoteAndRising)
{
    const float s = roll->uiScale();
    const auto l = label (4.0, 60.25);
    auto placed = roll->noteStrikeLabelBounds (l, clock.nowMs);
    // Offsets and size are in units times the scale: at scale 2 the label sits 4 px right of the
    // beat, 36 px above the note's y, and measures 128 x 30.
    EXPECT_FLOAT_EQ (placed.bounds.getX(), roll->beatToX (4.0) + 2.0f * s);
    EXPECT_FLOAT_EQ (placed.bounds.getY(), roll->noteNumberToY (60) - 18.0f * s);
    EXPECT_FLOAT_EQ (placed.bounds.getWidth(), 64.0f * s);
    EXPECT_FLOAT_EQ (placed.bounds.getHeight(), 15.0f * s);
    EXPECT_FLOAT_EQ (placed.opacity, 1.0f);

    auto fading = l;
    fading.fadeStart = clock.nowMs + 1000.0;
    // At age 1275 and 275 ms into the fade the opacity is 0.75. The rise is already 31 units at
    // age 1000 and the fade adds more, so the label must be over 31 units above its first place.
    placed = roll->noteStrikeLabelBounds (fading, clock.nowMs + 1275.0);
    EXPECT_NEAR (placed.opacity, 0.75f, 1.0e-5f);
    EXPECT_LT (placed.bounds.getY(), roll->noteNumberToY (60) - 18.0f * s - 31.0f * s);
}

TEST_P (RollStrikeLabelPaintTest, DrawsLiveLabelsOnly)
{
    EXPECT_EQ (opaquePixels (paint(), roll->getLocalBounds().toFloat()), 0);  // no labels

    roll->noteStrikeLabels = { label (4.0, 60.25) };
    const auto box = roll->noteStrikeLabelBounds (roll->noteStrikeLabels[0], clock.nowMs).bounds;
    auto image = paint();
    EXPECT_GT (opaquePixels (image, box), 10);
    // Nothing may be drawn from 2 px below the label's box downwards.
    EXPECT_EQ (opaquePixels (image, roll->getLocalBounds().toFloat().withTrimmedTop (box.getBottom() + 2.0f)), 0);

    // Faded out, or scrolled far left of the note area: nothing.
    roll->noteStrikeLabels[0].fadeStart = clock.nowMs - 600.0;
    EXPECT_EQ (opaquePixels (paint(), roll->getLocalBounds().toFloat()), 0);
    roll->noteStrikeLabels = { label (-20.0, 60.0) };
    roll->viewStartBeat = 0.0f;
    EXPECT_EQ (opaquePixels (paint(), roll->getLocalBounds().toFloat()), 0);
}

class RollSoundingPitchTest : public RollTest
{
protected:
    NoteData note (int pitch, double start, double len) const
    {
        NoteData n;
        n.nn = pitch;
        n.start = start;
        n.len = len;
        return n;
    }
};

TEST_F (RollSoundingPitchTest, WhilePlayingTheEightLowestSoundingNotes)
{
    // Added from 80 down to 62, so an ascending result shows that the list was sorted.
    for (int i = 0; i < 10; ++i)
        seq.addNoteCopy (note (80 - 2 * i, 0.0, 4.0));
    auto ghost = note (10, 0.0, 4.0);
    // At pitch 10 this would be the lowest note of all if ghosted notes were counted.
    ghost.ghosted = true;
    seq.addNoteCopy (ghost);
    auto bent = note (30, 0.0, 4.0);
    bent.mp = 0.5;
    seq.addNoteCopy (bent);
    seq.addNoteCopy (note (20, 5.0, 1.0));  // not under the playhead
    roll->refreshNoteCache();
    roll->setPlayheadBeat (2.0);
    roll->setPlaying (true);
    const auto pitches = roll->collectSoundingPitches();
    // Stopped before the assertions, so a failing ASSERT does not leave the roll playing.
    roll->setPlaying (false);

    ASSERT_EQ (pitches.size(), 8u);
    EXPECT_DOUBLE_EQ (pitches[0].pitch, 30.5);
    for (size_t i = 1; i < pitches.size(); ++i)
    {
        // After 30.5 come 62, 64 and so on up to 74; the limit of eight drops 76, 78 and 80.
        EXPECT_DOUBLE_EQ (pitches[i].pitch, 62.0 + 2.0 * static_cast<double> (i - 1));
        EXPECT_DOUBLE_EQ (pitches[i].beat, 2.0);
        EXPECT_FALSE (pitches[i].fromSelection);
        EXPECT_GE (pitches[i].noteId, 0);
    }
}

TEST_F (RollSoundingPitchTest, StoppedTheSelectionOrTheFocusedNote)
{
    const int a = seq.addNoteCopy (note (64, 0.0, 2.0));
    const int b = seq.addNoteCopy (note (60, 4.0, 1.0));
    auto curved = note (67, 8.0, 2.0);
    // A flat curve two semitones up, so the note on key 67 sounds at 69.
    curved.PP = { { 0.0, 2.0 }, { 1.0, 2.0 } };
    const int c = seq.addNoteCopy (curved);
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->collectSoundingPitches().empty());

    roll->selectedNoteIds = { a, b };
    auto pitches = roll->collectSoundingPitches();
    ASSERT_EQ (pitches.size(), 2u);
    // The results are ordered by pitch, not by time: b at 60 comes before a at 64 although it
    // starts later.
    EXPECT_EQ (pitches[0].noteId, b);
    EXPECT_DOUBLE_EQ (pitches[0].beat, 5.0);  // the note's end
    EXPECT_TRUE (pitches[0].fromSelection);
    EXPECT_DOUBLE_EQ (pitches[1].pitch, 64.0);

    roll->selectedNoteIds.clear();
    // The focused note counts only because the selection was cleared just before.
    roll->focusedNoteId = c;
    pitches = roll->collectSoundingPitches();
    ASSERT_EQ (pitches.size(), 1u);
    EXPECT_NEAR (pitches[0].pitch, 69.0, 1.0e-9);  // its curve value at the start

    // The focus is still set here, so the empty result shows that playing does not fall back to
    // it.
    roll->setPlayheadBeat (100.0);  // playing with nothing under the playhead gives nothing
    roll->setPlaying (true);
    EXPECT_TRUE (roll->collectSoundingPitches().empty());
    roll->setPlaying (false);
}

class RollSoundingLiveTest : public RollProcessorTest
{
};

TEST_F (RollSoundingLiveTest, LiveInputChannelsJoinWithAProcessor)
{
    // Bits 0 and 2 are set, so channels 0 and 2 are sounding. Channel 2 comes first in the result
    // because 40.0 is below 50.5, and live pitches carry note id -1.
    roll->liveInputChannelMask = [] { return static_cast<std::uint16_t> (0b101); };
    roll->liveInputChannelPitch = [] (int ch) { return ch == 0 ? 50.5f : 40.0f; };
    EXPECT_TRUE (roll->collectSoundingPitches().empty());  // no processor yet
    bind();
    const auto pitches = roll->collectSoundingPitches();
    ASSERT_EQ (pitches.size(), 2u);
    EXPECT_DOUBLE_EQ (pitches[0].pitch, 40.0);
    EXPECT_EQ (pitches[0].noteId, -1);
    EXPECT_DOUBLE_EQ (pitches[1].pitch, 50.5);
}

// The TEST_P cases above run only through this line, once for each skin and scale it lists.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollStrikeLabelPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
