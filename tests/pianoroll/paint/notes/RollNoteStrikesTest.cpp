// Strike flashes: snapshot resolution, edge outline and look over time, and the flashes a roll
// keeps for struck notes (stagger, cap, follow-on-scroll, retirement, drawing).

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"
#include "pianoroll/paint/notes/RollNoteStrikes.h"

#include <cmath>

namespace tq::test
{
namespace
{

// The resolution is a linear scale, the smaller of two limits: the context scale held between 1
// and 3, and the square root of the pixels allowed per note over the snapshot's w * h. The root is
// there because a scale acts on both sides: 4000 x 2000 is 8,000,000 pixels, and halving that area
// takes about 0.707 per side.
TEST (NoteStrikeShapes, ResolutionKeepsThePixelBudgetAndTheContextScale)
{
    struct Case { int notes, w, h; float scale; double expected; };
    // With 64 notes each gets 8,000,000 / 64 = 125,000 pixels, so a 1000 x 1000 note comes to
    // about 0.354 even though the context scale is 2.
    const Case cases[] = {
        { 1, 100, 20, 1.0f, 1.0 },                          // capped by the context scale
        { 1, 100, 20, 2.0f, 2.0 },
        { 1, 100, 20, 5.0f, 3.0 },                          // the scale is capped at 3
        { 1, 100, 20, 0.5f, 1.0 },                          // and never below 1
        { 1, 4000, 2000, 1.0f, std::sqrt (0.5) },           // 4,000,000 pixels at most
        { 64, 1000, 1000, 2.0f, std::sqrt (125000.0 / 1.0e6) },  // 8,000,000 / 64 each
        { 64, 4000, 2000, 1.0f, std::sqrt (125000.0 / 8.0e6) },  // under 0.5: not struck
    };
    for (const auto& c : cases)
        EXPECT_NEAR (noteStrikeResolution (c.notes, c.w, c.h, c.scale), c.expected, 1e-9) << c.notes << " " << c.w;
    // No notes or an empty side gives exactly 0 instead of a division by zero.
    EXPECT_EQ (noteStrikeResolution (0, 10, 10, 1.0f), 0.0);
    EXPECT_EQ (noteStrikeResolution (1, 0, 10, 1.0f), 0.0);
}

// Inside is decided by a pixel's alpha, and an inside pixel is marked when an outside pixel or the
// image border lies within the given thickness. The result has the snapshot's size and is white on
// transparent, whatever the note's colour.
TEST (NoteStrikeShapes, OutlineMarksTheInsideEdgePixels)
{
    juce::Image snap (juce::Image::ARGB, 12, 8, true, juce::SoftwareImageType());
    {
        juce::Graphics g (snap);
        g.setColour (juce::Colours::red);
        g.fillRect (2, 2, 8, 4);                  // inside: x 2..9, y 2..5
        // Alpha 0.3 is about 77 of 255, so a check for any alpha above zero would wrongly count
        // this pixel as inside and mark it.
        g.setColour (juce::Colours::red.withAlpha (0.3f));
        g.fillRect (0, 0, 1, 1);                  // faint: outside
    }
    const auto one = noteStrikeOutline (snap, 1);
    ASSERT_EQ (one.getWidth(), 12);
    EXPECT_EQ (one.getPixelAt (2, 3), juce::Colours::white);   // left edge
    EXPECT_EQ (one.getPixelAt (5, 2), juce::Colours::white);   // top edge
    EXPECT_EQ (one.getPixelAt (9, 5), juce::Colours::white);   // corner
    EXPECT_EQ (one.getPixelAt (4, 3).getAlpha(), 0);           // interior
    EXPECT_EQ (one.getPixelAt (0, 0).getAlpha(), 0);           // faint pixel is outside
    EXPECT_EQ (one.getPixelAt (1, 3).getAlpha(), 0);

    const auto two = noteStrikeOutline (snap, 2);
    EXPECT_EQ (two.getPixelAt (3, 3), juce::Colours::white);   // two pixels from the edge
    // At thickness 2, rows 2 and 3 are marked from the top and rows 4 and 5 from the bottom, so
    // the bar has no interior row left.
    EXPECT_EQ (two.getPixelAt (5, 4).getAlpha(), 255);         // rows are only 4 high
    // A pixel touching the image border is an edge pixel.
    juce::Image full (juce::Image::ARGB, 3, 3, false, juce::SoftwareImageType());
    // The image was created without clearing, so this fill is what defines its pixels. None is
    // transparent, which leaves the image border as the sole source of an edge.
    full.clear (full.getBounds(), juce::Colours::blue);
    const auto border = noteStrikeOutline (full, 1);
    EXPECT_EQ (border.getPixelAt (0, 1), juce::Colours::white);
    EXPECT_EQ (border.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (NoteStrikeShapes, LookPopsThenFades)
{
    struct Case { double ms; float opacity, pop, glowScale, glowAlpha; };
    // Progress F is the age over 240 ms, held to 0..1. At 96 ms F is 0.4: opacity is 0.6 cubed =
    // 0.216, the glow has grown by 1 - 0.6 squared = 0.64 of its 0.1, and its alpha has fallen to
    // 0.36 of 0.9. The pop stays at 1.05 once reached.
    const Case cases[] = {
        { -12.0, 1.0f, 1.0f, 1.02f, 0.0f },   // staggered: not begun, no glow
        { 0.0, 1.0f, 1.0f, 1.02f, 0.9f },
        { 96.0, 0.216f, 1.05f, 1.02f + 0.1f * 0.64f, 0.9f * 0.36f },  // F 0.4: full pop
        { 240.0, 0.0f, 1.05f, 1.12f, 0.0f },
        { 500.0, 0.0f, 1.05f, 1.12f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto look = noteStrikeLookAt (c.ms, 1.0f);
        SCOPED_TRACE (c.ms);
        EXPECT_NEAR (look.opacity, c.opacity, 1e-4f);
        EXPECT_NEAR (look.popScale, c.pop, 1e-4f);
        EXPECT_NEAR (look.glowScale, c.glowScale, 1e-4f);
        EXPECT_NEAR (look.glowAlpha, c.glowAlpha, 1e-4f);
    }
    // The intensity multiplies the opacity, so at age 0 the opacity is the intensity itself.
    EXPECT_NEAR (noteStrikeLookAt (0.0, 0.28f).opacity, 0.28f, 1e-6f);

    // Dark accents are brightened for the glow; bright ones are kept.
    EXPECT_EQ (noteStrikeGlowColour (juce::Colour (0xFF000000)), juce::Colour (0xFF555555));
    EXPECT_EQ (noteStrikeGlowColour (juce::Colour (0xFFFFFF00)), juce::Colour (0xFFFFFF00));
}

// Runs the roll on a stepped clock, so flash ages are exact and nothing depends on real time.
class RollNoteStrikesTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        savedAnimation = AppSettings::getInstance().deleteAnimation;
        // Strikes are refused while this setting is off, so the tests need it on whatever its
        // value was before.
        AppSettings::getInstance().deleteAnimation = true;
        roll->clock = &clock;
        // The view is pinned because the tests compare rectangles and pixels; the zoom test
        // doubles this 1.0.
        roll->zoomX = 1.0f;
        roll->zoomY = 4.0f;
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = 55.0f;
    }

    void TearDown() override
    {
        roll->clearNoteStrikes();
        // The settings are one shared instance, so a changed value would carry over into later
        // tests.
        AppSettings::getInstance().deleteAnimation = savedAnimation;
        RollTest::TearDown();
    }

    // Paints the flash slot alone, so an alpha read from the image comes from a flash and not from
    // the note beneath.
    juce::Image paintFlashes() { return paintSlot (PaintSlot::noteStrikeImages); }

    SteppedRollClock clock;
    bool savedAnimation = true;
};

TEST_F (RollNoteStrikesTest, StruckNotesFlashOneAfterAnotherByStartThenPitch)
{
    const int a = seq.addNote (64, 2.0, 1.0);
    const int b = seq.addNote (60, 2.0, 1.0);
    const int c = seq.addNote (67, 0.5, 1.0);
    const int d = seq.addNote (62, 4.0, 1.0);
    const int e = seq.addNote (65, 3.0, 1.0);
    roll->refreshNoteCache();
    roll->strikeNotesById ({ a, b, c, d, e });

    ASSERT_EQ (roll->noteStrikes.size(), 5u);
    // The order is c, b, a, e, d: a and b both start at 2.0, and the lower pitch, 60, goes first.
    const double starts[] = { 0.5, 2.0, 2.0, 3.0, 4.0 };
    const double pitches[] = { 67, 60, 64, 65, 62 };
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& s = roll->noteStrikes[i];
        // Each flash begins 12 ms after the one before, the fifth 48 ms from now. Until then its
        // age is negative, the "not begun" case of the look.
        EXPECT_DOUBLE_EQ (s.startTime, clock.nowMs + 12.0 * static_cast<double> (i));
        EXPECT_DOUBLE_EQ (s.startBeat, starts[i]);
        EXPECT_DOUBLE_EQ (s.pitch, pitches[i]);
        EXPECT_TRUE (s.snapshot.isValid());
        EXPECT_EQ (s.outline.getBounds(), s.snapshot.getBounds());
        EXPECT_FLOAT_EQ (s.intensity, 1.0f);
    }
    EXPECT_TRUE (roll->deleteFxTimer.isTimerRunning());
}

TEST_F (RollNoteStrikesTest, NothingIsStruckWhenOffOrForTooManyOrUnknownIds)
{
    // One id more than 64; the whole call is refused rather than cut down to the first 64.
    std::set<int> ids;
    for (int i = 0; i < 65; ++i)
        ids.insert (seq.addNote (40 + i % 40, i * 0.25, 0.25));
    roll->refreshNoteCache();
    roll->strikeNotesById (ids);
    EXPECT_TRUE (roll->noteStrikes.empty());

    roll->strikeNotesById ({ 9999 });
    EXPECT_TRUE (roll->noteStrikes.empty());

    clock.showing = false;  // a roll off screen strikes nothing
    // A single known id, so neither the count nor a missing note can be the reason for the
    // refusal.
    roll->strikeNote (*ids.begin());
    EXPECT_TRUE (roll->noteStrikes.empty());
    clock.showing = true;

    AppSettings::getInstance().deleteAnimation = false;
    roll->strikeNote (*ids.begin());
    EXPECT_TRUE (roll->noteStrikes.empty());
    EXPECT_FALSE (roll->deleteFxTimer.isTimerRunning());
}

TEST_F (RollNoteStrikesTest, TheListKeeps128AndDropsTheOldest)
{
    const int first = seq.addNote (60, 1.0, 1.0);
    const int second = seq.addNote (62, 1.0, 1.0);
    roll->refreshNoteCache();
    // Striking the same note again adds another entry. The 1 ms steps give each entry its own
    // start time, which lets the oldest be told apart.
    for (int i = 0; i < 128; ++i)
    {
        roll->strikeNote (first);
        clock.advance (1.0);
    }
    ASSERT_EQ (roll->noteStrikes.size(), 128u);
    const double secondOldest = roll->noteStrikes[1].startTime;
    roll->strikeNote (second);
    ASSERT_EQ (roll->noteStrikes.size(), 128u);
    EXPECT_DOUBLE_EQ (roll->noteStrikes.front().startTime, secondOldest);
    EXPECT_DOUBLE_EQ (roll->noteStrikes.back().pitch, 62.0);
}

TEST_F (RollNoteStrikesTest, AFlashFollowsScrollingAndZoomAndDimsUnderSolo)
{
    auto soloed = NoteData();
    soloed.nn = 70;
    soloed.start = 6.0;
    soloed.solo = true;
    // Another note being soloed is what dims the struck one to 0.28.
    seq.addNoteCopy (soloed);
    const int id = seq.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->strikeNote (id);
    ASSERT_EQ (roll->noteStrikes.size(), 1u);
    const auto& s = roll->noteStrikes.front();
    EXPECT_FLOAT_EQ (s.intensity, 0.28f);

    const auto before = roll->getNoteStrikeRect (s);
    // In the view of the strike, the computed rectangle starts where the stored one does; after
    // that it is worked out anew from the current view.
    EXPECT_NEAR (before.getX(), static_cast<float> (s.lastRect.getX()), 1e-3f);
    roll->viewStartBeat = 1.0f;
    const auto scrolled = roll->getNoteStrikeRect (s);
    EXPECT_NEAR (scrolled.getX(), before.getX() - roll->getPixelsPerBeat(), 1e-3f);
    EXPECT_NEAR (scrolled.getWidth(), before.getWidth(), 1e-3f);

    roll->viewStartBeat = 0.0f;
    roll->zoomX = 2.0f;  // twice the pixels per beat
    const auto zoomed = roll->getNoteStrikeRect (s);
    EXPECT_NEAR (zoomed.getWidth(), 2.0f * before.getWidth(), 1e-3f);
    // The height does not follow zoomX, so a change of horizontal zoom stretches the flash in
    // width alone.
    EXPECT_NEAR (zoomed.getHeight(), before.getHeight(), 1e-3f);
}

TEST_F (RollNoteStrikesTest, FlashIsDrawnThenRetiredAfter240Ms)
{
    const int id = seq.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->strikeNote (id);
    ASSERT_EQ (roll->noteStrikes.size(), 1u);
    const auto r = roll->getNoteStrikeRect (roll->noteStrikes.front());
    const float rowTop = roll->pitchToY (60.0);
    // The middle of the note: half of its one beat after the start at 2.0, and half a row below
    // the row's top.
    const int cx = juce::roundToInt (roll->beatToX (2.5)), cy = juce::roundToInt (rowTop + roll->getRowHeight() / 2.0f);
    ASSERT_TRUE (r.contains (static_cast<float> (cx), static_cast<float> (cy)));

    EXPECT_GT (paintFlashes().getPixelAt (cx, cy).getAlpha(), 200);
    // Half of the 240 ms: the opacity is down to 0.5 cubed = 0.125, well under the 200 limit yet
    // still visible.
    clock.advance (120.0);
    const auto midway = paintFlashes().getPixelAt (cx, cy).getAlpha();
    EXPECT_GT (midway, 0);
    EXPECT_LT (midway, 200);

    roll->tickNoteStrikes();
    EXPECT_EQ (roll->noteStrikes.size(), 1u);
    // The age is now exactly 240 ms, which already counts as finished; the tick that removes the
    // last flash also stops the timer.
    clock.advance (120.0);
    roll->tickNoteStrikes();
    EXPECT_TRUE (roll->noteStrikes.empty());
    EXPECT_FALSE (roll->deleteFxTimer.isTimerRunning());
    EXPECT_EQ (paintFlashes().getPixelAt (cx, cy).getAlpha(), 0);
}

TEST_F (RollNoteStrikesTest, ClearingEmptiesTheListAndStopsTheTimer)
{
    const int id = seq.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->strikeNote (id);
    // The clock has not moved, so this flash is at age 0: clearing drops unfinished flashes too,
    // where a tick would keep them.
    roll->clearNoteStrikes();
    EXPECT_TRUE (roll->noteStrikes.empty());
    EXPECT_FALSE (roll->deleteFxTimer.isTimerRunning());
}

} // namespace
} // namespace tq::test
