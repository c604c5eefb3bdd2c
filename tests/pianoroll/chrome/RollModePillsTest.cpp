// Mode pill texts and rectangles, trigger-voice positions and the playback cursor phase.

#include "pianoroll/paint/RollPhaseFixture.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace tq::test
{
namespace
{

// The first two are fed in through baseInputs and looked for again in the pills; the grey is the
// colour expected of a dimmed pill.
const juce::Colour kPlay (0xff22c55e), kAccent (0xff38bdf8), kGrey (100, 116, 139);

// Sets only what has no useful default. The "defaults" case below thereby pins the rest: 12
// divisions, both snaps on and points shown.
ModePillInputs baseInputs()
{
    ModePillInputs in;
    in.gridDivisionLabel = "1/16";
    in.play = kPlay;
    in.accent = kAccent;
    return in;
}

// Flattens the pills into one string that is easy to compare, with "~" after a dimmed one: a
// dimmed grid pill reads "1/16~".
juce::String texts (const std::vector<ModePill>& pills)
{
    juce::StringArray out;
    for (const auto& p : pills)
        out.add (p.text + (p.dimmed ? "~" : ""));
    return out.joinIntoString ("|");
}

// One row of the table: change edits a fresh set of inputs, and expected is in the form that
// texts() returns.
struct PillCase
{
    const char* name;
    std::function<void (ModePillInputs&)> change;
    const char* expected;
};

// Holding Alt or Ctrl gives the same pills as switching the time or pitch snap off. The tuning
// pill needs both a loaded tuning and its snap, and the scale lock pill needs the highlight as
// well.
TEST (RollModePillList, TextsAndDimming)
{
    const PillCase cases[] = {
        { "defaults", [] (ModePillInputs&) {}, "12-TET|Time Snap|1/16|Pitch Snap|Points" },
        { "19 EDO", [] (ModePillInputs& in) { in.edoDivisions = 19; }, "19-EDO|Time Snap|1/16|Pitch Snap|Points" },
        { "Alt held", [] (ModePillInputs& in) { in.altHeld = true; }, "12-TET|Time Snap OFF~|1/16~|Pitch Snap|Points" },
        { "Ctrl held", [] (ModePillInputs& in) { in.ctrlHeld = true; }, "12-TET|Time Snap|1/16|Pitch Snap OFF~|Points" },
        { "snaps off", [] (ModePillInputs& in) { in.timeSnap = in.pitchSnap = false; },
          "12-TET|Time Snap OFF~|1/16~|Pitch Snap OFF~|Points" },
        { "points off", [] (ModePillInputs& in) { in.showPoints = false; }, "12-TET|Time Snap|1/16|Pitch Snap|Points OFF~" },
        { "tuning loaded, no snap", [] (ModePillInputs& in) { in.tuningLoaded = true; in.tuningName = "Werck"; },
          "12-TET|Time Snap|1/16|Pitch Snap|Points" },
        { "tuning with snap",
          [] (ModePillInputs& in) { in.tuningLoaded = in.tuningSnap = true; in.tuningName = "Werckmeister III"; },
          "12-TET|Time Snap|1/16|Pitch Snap|Points|\u266b Werckmeister III" },
        { "scale lock needs highlight", [] (ModePillInputs& in) { in.scaleLock = true; }, "12-TET|Time Snap|1/16|Pitch Snap|Points" },
        { "scale lock", [] (ModePillInputs& in) { in.scaleLock = in.scaleHighlight = true; },
          "12-TET|Time Snap|1/16|Pitch Snap|Points|Scale Lock" },
    };
    for (const auto& c : cases)
    {
        // Built anew for each row, so one row's change cannot leak into the next.
        auto in = baseInputs();
        c.change (in);
        // The expected text holds a music note sign, so its bytes must be read as UTF-8; a plain
        // char pointer would be taken as ASCII.
        EXPECT_EQ (texts (buildModePills (in)), juce::CharPointer_UTF8 (c.expected)) << c.name;
    }
}

// Switches on every optional pill at once to check the order of the full row, the colours, and how
// a long tuning name is cut.
TEST (RollModePillList, IdsColoursAndLongTuningNames)
{
    auto in = baseInputs();
    in.altHeld = true;
    in.tuningLoaded = in.tuningSnap = true;
    in.scaleHighlight = in.scaleLock = true;
    in.tuningName = "A very long tuning name indeed";  // 30 characters
    const auto pills = buildModePills (in);
    // The checks below index up to pills[6], so the test stops here if there are fewer.
    ASSERT_EQ (pills.size(), 7u);
    const int ids[] = { kPillEdo, kPillTimeSnap, kPillGridDivision, kPillPitchSnap, kPillPoints, kPillTuning, kPillScaleLock };
    for (size_t i = 0; i < pills.size(); ++i)
        EXPECT_EQ (pills[i].id, ids[i]);
    EXPECT_EQ (pills[0].colour, kAccent);
    // Alt turns time snap off, which greys its own pill and the grid pill that depends on it.
    // Pitch snap keeps the play colour.
    EXPECT_EQ (pills[1].colour, kGrey);
    EXPECT_EQ (pills[2].colour, kGrey);
    EXPECT_EQ (pills[3].colour, kPlay);
    // The 30-character name comes out as its first 18 characters and an ellipsis.
    EXPECT_EQ (pills[5].text, juce::String (juce::CharPointer_UTF8 ("\u266b A very long tuning\u2026")));
    EXPECT_EQ (pills[5].colour, juce::Colour (0xfffbbf24));
    EXPECT_EQ (pills[6].colour, juce::Colour (0xfffbbf24));

    // Twenty characters still fit, so this name keeps its full length and gets no ellipsis.
    in.tuningName = "Exactly twenty chars";
    EXPECT_EQ (buildModePills (in)[5].text, juce::String (juce::CharPointer_UTF8 ("\u266b Exactly twenty chars")));
}

// The voice's values are, in order, whether it is active, its start, its place in the sketch, its
// length and its loop start; the last one is 0 throughout.
struct VoiceCase
{
    const char* name;
    TriggerVoiceView voice;
    double playhead;
    bool loopOn;
    std::optional<double> expected;
};

// Unlike triggerVoiceLocalBeat, this function also ends a voice at its length when looping is off.
// In the "wrapped" row 5 beats have passed, 1 beyond the length of 4. The loop from 1 to 4 is 3
// long, so the voice is at 8 + 1 + 1 = 10. Just after the wrap, at 4.05, it is held a hair before
// the end at 12.
TEST (RollTriggerVoices, BeatOfEachVoice)
{
    const VoiceCase cases[] = {
        { "inactive", { false, 0.0, 0.0, 4.0, 0.0, 0 }, 2.0, true, std::nullopt },
        { "not started", { true, 3.0, 0.0, 4.0, 0.0, 0 }, 2.0, true, std::nullopt },
        { "inside the loop", { true, 1.0, 8.0, 4.0, 0.0, 0 }, 2.5, true, 9.5 },
        { "past the end, loop off", { true, 0.0, 8.0, 4.0, 0.0, 0 }, 5.0, false, std::nullopt },
        { "wrapped", { true, 0.0, 8.0, 4.0, 1.0, 0 }, 5.0, true, 10.0 },          // r = 1 of 3
        { "just wrapped: held at the end", { true, 0.0, 8.0, 4.0, 1.0, 0 }, 4.05, true, 12.0 - 1.0e-4 },
        { "loop start past the length", { true, 0.0, 8.0, 4.0, 6.0, 0 }, 5.5, true, 9.5 },  // F = C, from the offset
        { "no length plays on", { true, 2.0, 1.0, 0.0, 0.0, 0 }, 102.0, false, 101.0 },
        { "before the sketch", { true, 0.0, -3.0, 0.0, 0.0, 0 }, 1.0, true, std::nullopt },
        { "NaN playhead", { true, 0.0, 0.0, 4.0, 0.0, 0 }, std::nan (""), true, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto got = triggerVoiceBeat (c.voice, c.playhead, c.loopOn);
        ASSERT_EQ (got.has_value(), c.expected.has_value()) << c.name;
        if (got)
        {
            // A small tolerance, since values such as 12 - 0.0001 have no exact binary form.
            EXPECT_NEAR (*got, *c.expected, 1.0e-9) << c.name;
        }
    }
}

// Eight colours repeat: 9 gives the second one, and -1 gives the last, the same as 7. The
// remainder of a negative number is negative in C++, so -1 is worth its own check.
TEST (RollTriggerVoices, PaletteWraps)
{
    EXPECT_EQ (triggerCueColour (0), juce::Colour (0xff22d3ee));
    EXPECT_EQ (triggerCueColour (7), juce::Colour (0xfffb923c));
    EXPECT_EQ (triggerCueColour (9), juce::Colour (0xfff59e0b));
    EXPECT_EQ (triggerCueColour (-1), juce::Colour (0xfffb923c));
}

// Paints the pill row and reads the rectangles it stores. The pencil is chosen first because the
// Perform tool hides the pills.
class RollModePillsPaintTest : public RollPhaseTest
{
protected:
    void SetUp() override
    {
        RollPhaseTest::SetUp();
        roll->setTool (kToolPencil);
    }

    juce::Image paint() { return paintPhase (&PianoRollEditor::drawModePills); }
    // Pill ids start at 1 and the array at 0, so the id must be at least 1.
    juce::Rectangle<float> rect (int id) const { return roll->pills.rects[static_cast<size_t> (id - 1)]; }
};

// Only the five standing pills are expected here. The tuning and scale lock pills must store empty
// rectangles and not merely go undrawn.
TEST_P (RollModePillsPaintTest, PillsSitInARowAboveThePanel)
{
    const auto image = paint();
    const float s = AppSettings::getInstance().getUiScale();
    // A pill is 16 units high and sits 4 above the panel. The stored rectangle adds 4 on each
    // side, which makes the 24 checked below.
    const float y0 = roll->getExpressionPanelTop() - 4.0f * s - 16.0f * s;
    float lastRight = 0.0f;
    for (const int id : { kPillEdo, kPillTimeSnap, kPillGridDivision, kPillPitchSnap, kPillPoints })
    {
        const auto r = rect (id);
        ASSERT_FALSE (r.isEmpty()) << id;
        EXPECT_FLOAT_EQ (r.getY(), y0 - 4.0f * s);
        EXPECT_FLOAT_EQ (r.getHeight(), 24.0f * s);
        // Two neighbours may overlap by that margin on both sides, 8 units in all, so the order is
        // checked with this allowance.
        EXPECT_GT (r.getX(), lastRight - 8.0f * s);  // in order, left to right
        lastRight = r.getRight();
    }
    EXPECT_TRUE (rect (kPillTuning).isEmpty());
    EXPECT_TRUE (rect (kPillScaleLock).isEmpty());
    EXPECT_LT (lastRight, roll->getRollContentArea().getRight());
    // The dark backdrop behind them.
    const auto edo = rect (kPillEdo);
    // One pixel to the left of the first rectangle, where only the backdrop shows. An alpha of 217
    // out of 255 is about 85 percent.
    const auto px = image.getPixelAt (static_cast<int> (edo.getX()) - 1, static_cast<int> (edo.getBottom()) - 2);
    EXPECT_NEAR (px.getAlpha(), 217, 10);
    EXPECT_LT (px.getBrightness(), 0.1f);
}

// The modifiers are changed between paints with no key event sent, so a new text can only come
// from reading them during the paint. The widths stand in for the text, as "OFF" makes a pill
// wider.
TEST_P (RollModePillsPaintTest, ModifiersReadAtPaintTime)
{
    roll->timeSnapping = roll->pitchSnapping = true;
    paint();
    const float timeWidth = rect (kPillTimeSnap).getWidth();
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    paint();
    EXPECT_GT (rect (kPillTimeSnap).getWidth(), timeWidth);  // "Time Snap OFF"
    const float pitchWidth = rect (kPillPitchSnap).getWidth();
    // This replaces Alt with Ctrl, so the time pill must also fall back to its first width.
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    paint();
    EXPECT_GT (rect (kPillPitchSnap).getWidth(), pitchWidth);
    EXPECT_FLOAT_EQ (rect (kPillTimeSnap).getWidth(), timeWidth);
}

// After an 8-beat note was drawn (and deleted), a Pencil click draws 8 beats: the grid pill,
// which read "Auto 1/4" alone, says so beside the grid; at one grid step it reads the grid
// alone again.
TEST_P (RollModePillsPaintTest, TheGridPillSaysTheLengthAClickDrawsWhenItIsNotOneGridStep)
{
    roll->timeSnapping = true;
    // One grid step in beats, for example 0.25 with four divisions to the beat.
    roll->setNewNoteLength (1.0 / roll->gridDivisionsPerBeat());
    paint();
    const float gridOnly = rect (kPillGridDivision).getWidth();

    roll->setNewNoteLength (8.0);  // what drawing an 8-beat note leaves, deleted or not
    paint();
    // The margin of 20 px asks for real extra text and not a rounding difference.
    EXPECT_GT (rect (kPillGridDivision).getWidth(), gridOnly + 20.0f) << "the pill does not say the length a click draws";

    roll->setNewNoteLength (1.0 / roll->gridDivisionsPerBeat());
    paint();
    // The same text gives the same width again, so nothing of the 8-beat length is left over.
    EXPECT_FLOAT_EQ (rect (kPillGridDivision).getWidth(), gridOnly);
}

// Each way of hiding the pills must also clear the stored rectangles. Every check starts from a
// paint that filled them, so that leftovers would be noticed.
TEST_P (RollModePillsPaintTest, PerformToolAndOpenPanelsHideThePills)
{
    paint();
    ASSERT_FALSE (rect (kPillEdo).isEmpty());
    roll->setTool (kToolPerform);
    auto image = paint();
    for (const auto& r : roll->pills.rects)
        EXPECT_TRUE (r.isEmpty());
    roll->setTool (kToolPencil);
    // The four flags are reached through member pointers, so one loop body serves them all.
    for (bool PianoRollEditor::* flag : { &PianoRollEditor::helpStripOpen, &PianoRollEditor::designModalOpen,
                                          &PianoRollEditor::exportModalOpen, &PianoRollEditor::expressionPanelOpen })
    {
        // Painted with the flag still off, which fills the rectangles again after the previous
        // round emptied them.
        paint();
        (*roll).*flag = true;
        paint();
        for (const auto& r : roll->pills.rects)
            EXPECT_TRUE (r.isEmpty());
        (*roll).*flag = false;
    }
}

TEST_P (RollModePillsPaintTest, ZeroSizedRollStoresNothing)
{
    // Fills the rectangles first; without this paint they would be empty from the start and the
    // check would prove nothing.
    paint();
    roll->setSize (0, 0);
    paint();
    for (const auto& r : roll->pills.rects)
        EXPECT_TRUE (r.isEmpty());
}

TEST_P (RollModePillsPaintTest, TuningAndScaleLockPills)
{
    roll->tuning.loaded = true;
    roll->tuneSnapOn = true;
    // The pill asks for the name through this callback while it paints.
    roll->pills.tuningName = [] { return juce::String ("Meantone"); };
    roll->scaleHighlight = roll->scaleLock = true;
    paint();
    EXPECT_FALSE (rect (kPillTuning).isEmpty());
    EXPECT_FALSE (rect (kPillScaleLock).isEmpty());
    // The scale lock pill comes last, the same order as in the list that buildModePills returns.
    EXPECT_GT (rect (kPillScaleLock).getX(), rect (kPillTuning).getX());
}

INSTANTIATE_TEST_SUITE_P (Skins, RollModePillsPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

// Paints only the cursor phase, with the line set to opaque red and 2 px wide so that the expected
// pixel values can be worked out. The stop-line setting is shared, so it is saved and put back.
class RollPlaybackCursorTest : public RollPhaseTest
{
protected:
    void SetUp() override
    {
        RollPhaseTest::SetUp();
        savedStopLine = AppSettings::getInstance().showStopLine2;
        roll->playheadColor = 0xffff0000;
        roll->playheadOpacity = 1.0f;
        roll->playheadThickness = 2.0f;
    }
    void TearDown() override
    {
        AppSettings::getInstance().showStopLine2 = savedStopLine;
        RollPhaseTest::TearDown();
    }
    juce::Image paint() { return paintPhase (&PianoRollEditor::drawPlaybackCursor); }
    // Half way down the content, well away from the header and its marker.
    int midY() const { return static_cast<int> (roll->getRollContentArea().getCentreY()); }

    bool savedStopLine = false;
};

// Checks the line, its glow and the marker at two zooms, then the opacity, and last a playhead
// beyond the notes.
TEST_P (RollPlaybackCursorTest, LineGlowAndMarkerWhilePlaying)
{
    roll->setPlaying (true);
    roll->setPlayheadBeat (8.0);
    for (const float zoom : { 2.0f, 4.0f })
    {
        roll->zoomX = zoom;
        const auto image = paint();
        const int x = static_cast<int> (roll->beatToX (8.0));
        const auto line = image.getPixelAt (x, midY());
        EXPECT_GT (line.getRed(), 200);
        // The line has 90 percent alpha over a glow of 15 percent: 229.5 plus a tenth of 38.25 is
        // about 233.
        EXPECT_NEAR (line.getAlpha(), 0.9f * 255.0f + 0.1f * 0.15f * 255.0f, 8.0f);
        // Two pixels to the side is past the line but still in the glow; at eight pixels the glow
        // has ended.
        const auto glow = image.getPixelAt (x + 2, midY());
        EXPECT_NEAR (glow.getAlpha(), 0.15f * 255.0f, 6.0f);
        EXPECT_EQ (image.getPixelAt (x + 8, midY()).getAlpha(), 0);
        // The marker triangle ends at the header's bottom.
        EXPECT_EQ (image.getPixelAt (x, roll->headerHeight - 3), juce::Colour (0xffff0000));
    }
    roll->zoomX = 2.0f;
    // Painting while playing records the beat, which the stop line needs later.
    EXPECT_DOUBLE_EQ (roll->playbackCursor.lastPlayingBeat, 8.0);

    // Half opacity halves every alpha.
    roll->playheadOpacity = 0.5f;
    const int x = static_cast<int> (roll->beatToX (8.0));
    // Half of the glow's 15 percent is 7.5 percent, about 19 out of 255.
    EXPECT_NEAR (paint().getPixelAt (x + 2, midY()).getAlpha(), 0.075f * 255.0f, 4.0f);
    roll->playheadOpacity = 1.0f;

    roll->setPlayheadBeat (100000.0);  // past the last note end: nothing
    EXPECT_EQ (paint().getPixelAt (x, midY()).getAlpha(), 0);
}

TEST_P (RollPlaybackCursorTest, PictureReplacesTheMarker)
{
    auto& settings = AppSettings::getInstance();
    // These four settings are shared as well; the tie at the end writes them back in the same
    // order.
    const auto saved = std::make_tuple (settings.playheadImageSize, settings.playheadImageAnchorX,
                                        settings.playheadImageAnchorY, settings.playheadImageTint);
    settings.playheadImageSize = 28.0f;
    settings.playheadImageAnchorX = 0.5f;
    settings.playheadImageAnchorY = 0.0f;
    // Without the tint the picture keeps its own green, which tells it apart from the red playhead
    // colour.
    settings.playheadImageTint = false;
    ASSERT_TRUE (roll->playheadPicture.loadSvgText (
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
        "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>"));
    roll->setPlaying (true);
    roll->setPlayheadBeat (8.0);
    const auto image = paint();
    const int x = static_cast<int> (roll->beatToX (8.0));
    // Hung from the header's bottom, centred on the line: no triangle above it.
    const auto picture = image.getPixelAt (x - 10, roll->headerHeight + 10);
    EXPECT_GT (picture.getGreen(), 200);
    EXPECT_LT (picture.getRed(), 60);
    EXPECT_EQ (image.getPixelAt (x, roll->headerHeight - 3).getAlpha(), 0);
    roll->playheadPicture.clear();
    std::tie (settings.playheadImageSize, settings.playheadImageAnchorX, settings.playheadImageAnchorY,
              settings.playheadImageTint) = saved;
}

// The stop line depends on what an earlier paint left behind: the paint while playing records beat
// 6, and the first paint after the stop moves it to stopBeat and resets the record to -1.
TEST_P (RollPlaybackCursorTest, StandaloneStopLeavesADashedLine)
{
    AppSettings::getInstance().showStopLine2 = true;
    roll->setPlaying (true);
    roll->setPlayheadBeat (6.0);
    // This paint must come before the stop, since it is what records the beat.
    paint();
    roll->setPlaying (false);
    const auto image = paint();
    EXPECT_DOUBLE_EQ (roll->playbackCursor.stopBeat, 6.0);
    EXPECT_DOUBLE_EQ (roll->playbackCursor.lastPlayingBeat, -1.0);
    const int x = static_cast<int> (roll->beatToX (6.0));
    int dashed = 0, gaps = 0;
    const auto top = static_cast<int> (roll->getRollContentArea().getY());
    // Counts painted and empty pixels down 90 rows. Needing plenty of both rules out a solid line
    // as well as a missing one.
    for (int y = top; y < top + 90; ++y)
        (image.getPixelAt (x, y).getAlpha() > 0 ? dashed : gaps)++;
    EXPECT_GT (dashed, 30);
    EXPECT_GT (gaps, 20);

    // The setting is read when painting, so the line goes although the stop beat has not changed.
    AppSettings::getInstance().showStopLine2 = false;
    EXPECT_EQ (paint().getPixelAt (x, top + 2).getAlpha(), 0);
}

TEST_P (RollPlaybackCursorTest, PanelsAreLeftOut)
{
    roll->setPlaying (true);
    roll->setPlayheadBeat (8.0);
    const float x = roll->beatToX (8.0);
    // A box 40 by 20 px centred on the line. Inside it the line must be missing, while 40 px
    // further down it is drawn as usual.
    roll->playbackCursor.stampPanelRect = { x - 20.0f, static_cast<float> (midY()) - 10.0f, 40.0f, 20.0f };
    const auto image = paint();
    EXPECT_EQ (image.getPixelAt (static_cast<int> (x), midY()).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (static_cast<int> (x), midY() + 40).getAlpha(), 200);
}

// A negative beat and one that is not a number must leave the content blank, and a roll without
// any size must get through the call.
TEST_P (RollPlaybackCursorTest, DegenerateInputDrawsNothing)
{
    roll->setPlaying (true);
    for (const double beat : { -1.0, std::nan ("") })
    {
        roll->setPlayheadBeat (beat);
        const auto image = paint();
        EXPECT_EQ (image.getPixelAt (roll->keyboardWidth + 1, midY()).getAlpha(), 0);
    }
    roll->setSize (0, 0);
    // The roll has no size now, so the image gets a small one of its own.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    roll->drawPlaybackCursor (g);
}

INSTANTIATE_TEST_SUITE_P (Skins, RollPlaybackCursorTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
