// The navigation overview: its pitch range, the miniature's curve sampling and render
// throttle, the viewport and the popup, painted into images.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "model/CurveEval.h"
#include "pianoroll/chrome/RollNavBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// A short curve is evaluated exactly, handles included. A curve of 32 points is joined by straight
// lines, which is close enough in a miniature.
TEST (RollNavCurve, ManyPointsAreJoinedByStraightLines)
{
    PitchPointList few { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 4.0, 0.0, 0.0, 0.2, 3.0 }, PitchPoint { 1.0, 0.0 } };
    for (const double u : { 0.1, 0.3, 0.6, 0.9 })
        EXPECT_DOUBLE_EQ (navCurveValue (few, u), evaluatePitchCurve (few, u));

    PitchPointList many;
    // The values alternate between 0 and 2 at steps of 1/31, so the results can be read off: half
    // way along the first step is 1, and a quarter of the way down the second is 1.5.
    for (int i = 0; i < 32; ++i)
        many.push_back (PitchPoint { i / 31.0, (i % 2) * 2.0, 0.0, 0.0, 0.01, 5.0 });  // handles are ignored
    EXPECT_DOUBLE_EQ (navCurveValue (many, 0.5 / 31.0), 1.0);
    EXPECT_DOUBLE_EQ (navCurveValue (many, 1.25 / 31.0), 1.5);
    // The last point has index 31, which is odd, so the value held after the end is 2.
    EXPECT_DOUBLE_EQ (navCurveValue (many, 2.0), 2.0 * (31 % 2));  // past the end: the last value
}

// Adds nothing to its base; it gives the range tests a suite name of their own.
class RollNavRangeTest : public RollTest
{
};

// The pointValues are offsets in semitones from nn; lowest and highest are the rows the overview
// should end up showing.
struct RangeCase
{
    const char* what;
    int nn;
    std::vector<double> pointValues;
    int lowest, highest;
};

// The range takes the outermost pitches in whole rows and adds 3 on each side. For the curve on
// 60, the low end 57.5 becomes 57 and then 54, and the high end 65.2 becomes 66 and then 69. The
// notes 124 and 3 bring the margin exactly to rows 127 and 0.
TEST_F (RollNavRangeTest, RangeFollowsTheNotesAndTheirCurves)
{
    const RangeCase cases[] = {
        { "one flat note", 60, {}, 57, 63 },
        { "a curve widens both ends", 60, { -2.5, 5.2 }, 54, 69 },
        { "near the top", 124, {}, 121, 127 },
        { "near the bottom", 3, {}, 0, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A note left from the previous row would widen this one's range.
        seq.clear();
        const int id = seq.addNote (c.nn, 0.0, 1.0);
        NoteData n = *seq.findNote (id);
        double t = 0.1;
        for (const double v : c.pointValues)
            n.PP.push_back (PitchPoint { t += 0.2, v });
        seq.replaceNote (id, n);
        roll->refreshNoteCache();
        roll->updateNavPitchRange();
        EXPECT_EQ (roll->nav.lowestRow, c.lowest);
        EXPECT_EQ (roll->nav.highestRow, c.highest);
    }
}

// Without notes the visible rows are used, 2 wider at each end. Scrolled by 55 with 25 rows in
// view, they run from 127 - 55 = 72 down to 47, which gives 74 and 45.
TEST_F (RollNavRangeTest, EmptySequenceShowsTheVisibleRowsWidenedAndGhostsAreIgnored)
{
    roll->scrollRows = 55.0f;
    roll->zoomY = 5.12f;  // 25 visible rows
    roll->refreshNoteCache();
    roll->updateNavPitchRange();
    EXPECT_EQ (roll->nav.lowestRow, 125 - 80);
    EXPECT_EQ (roll->nav.highestRow, 129 - 55);

    // Recomputed only after a committed edit.
    roll->scrollRows = 10.0f;
    // Scrolling is not an edit, so the old 74 stays; a fresh calculation would give 129 - 10 =
    // 119.
    roll->updateNavPitchRange();
    EXPECT_EQ (roll->nav.highestRow, 74);

    const int ghost = seq.addNote (100, 0.0, 1.0);
    NoteData n = *seq.findNote (ghost);
    // Had the ghost on row 100 been counted, the top would be 103. Only the note on 40 matters,
    // giving 37 to 43.
    n.ghosted = true;
    seq.replaceNote (ghost, n);
    seq.addNote (40, 0.0, 1.0);
    roll->refreshNoteCache();
    roll->updateNavPitchRange();
    EXPECT_EQ (roll->nav.highestRow, 43);
    EXPECT_EQ (roll->nav.lowestRow, 37);
}

// ---- painted -------------------------------------------------------------------------------------

class RollNavPaintTest : public RollSkinScaleTest
{
protected:
    // The layout is updated after the two flags, because the strip's height depends on whether the
    // bar is shown and docked.
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        roll->clock = &clock;
        roll->navBarVisible = true;
        roll->navFloating = false;
        roll->updateHeaderLayout();
    }

    juce::Image paintBar()
    {
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        roll->drawNavBar (g);
        return image;
    }

    juce::Image paintPopup()
    {
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        roll->drawNavPopup (g);
        return image;
    }

    // Repeats the strip's layout on its own: an 18 px button at each end to the right of the
    // keyboard, and a 1 px inset above and below.
    juce::Rectangle<float> overviewArea() const
    {
        const float kw = static_cast<float> (roll->keyboardWidth);
        return { kw + 18.0f, static_cast<float> (roll->toolbarH) + 1.0f,
                 static_cast<float> (roll->getWidth()) - kw - 36.0f, static_cast<float> (roll->stripH) - 2.0f };
    }

    // Moves only when a test advances it, so the quarter-second limit can be tested without
    // waiting.
    SteppedRollClock clock;
};

// The rectangles are the same at both zooms, but the viewport narrows as the zoom grows. The view
// starts at beat 16, so its left edge must also be placed correctly inside the overview.
TEST_P (RollNavPaintTest, StripStoresItsRectanglesAndMarksTheViewAtTwoZooms)
{
    seq.addNote (60, 0.0, 8.0);
    roll->refreshNoteCache();
    for (const float zoom : { 2.0f, 8.0f })
    {
        SCOPED_TRACE (zoom);
        roll->zoomX = zoom;
        roll->viewStartBeat = 16.0f;
        const auto image = paintBar();
        const float kw = static_cast<float> (roll->keyboardWidth);
        const float th = static_cast<float> (roll->toolbarH);
        const float w = static_cast<float> (roll->getWidth());
        EXPECT_EQ (roll->stripH, 22);
        EXPECT_EQ (roll->nav.stripRect, juce::Rectangle<float> (kw, th, w - kw, 22.0f));
        EXPECT_EQ (roll->nav.popOutRect, juce::Rectangle<float> (0.0f, th, kw, 22.0f));
        EXPECT_EQ (roll->nav.leftButtonRect, juce::Rectangle<float> (kw, th, 18.0f, 22.0f));
        EXPECT_EQ (roll->nav.rightButtonRect, juce::Rectangle<float> (w - 18.0f, th, 18.0f, 22.0f));

        const auto a = overviewArea();
        const double length = roll->getTimelineLengthBeats();
        // Pixels per beat when the whole timeline is fitted into the overview.
        const double px = a.getWidth() / length;
        const auto& v = roll->nav.viewportRect;
        EXPECT_NEAR (v.getX(), a.getX() + 16.0 * px, 1.0e-3);
        EXPECT_NEAR (v.getWidth(), roll->getVisibleBeats() * px, 1.0e-3);
        EXPECT_EQ (v.getY(), a.getY());
        EXPECT_EQ (v.getHeight(), a.getHeight());

        // Outside the viewport the overview is shaded, inside it the accent tints it.
        const auto accent = getTheme().getAccentColour();
        const auto edge = image.getPixelAt (static_cast<int> (v.getX()), static_cast<int> (v.getCentreY()));
        // A wide tolerance, since the accent is blended with what lies under it.
        EXPECT_NEAR (edge.getRed(), accent.getRed(), 90);
        // Just to the right of the viewport. It may be as dark as the background or darker, but
        // not brighter.
        const auto shade = image.getPixelAt (static_cast<int> (v.getRight()) + 6, static_cast<int> (v.getCentreY()));
        const auto background = image.getPixelAt (static_cast<int> (kw) + 40, static_cast<int> (th) + 2).getBrightness();
        EXPECT_LE (shade.getBrightness(), background + 0.01f);
    }
}

// The miniature is kept as an image and counted each time it is rendered. An edit has to wait for
// the time limit, while a new size or accent makes the kept image wrong at once and does not wait.
TEST_P (RollNavPaintTest, MiniatureRendersOnceAndEditsAtMostEveryQuarterSecond)
{
    const int id = seq.addNote (60, 0.0, 4.0);
    roll->refreshNoteCache();
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 1);
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 1);

    // Edits: the first re-render waits until 250 ms passed since the last.
    const auto edit = [this, id] (double start)
    {
        NoteData n = *seq.findNote (id);
        n.start = start;  // the pitch range stays
        seq.replaceNote (id, n);
        roll->refreshNoteCache();
    };
    clock.advance (100.0);
    edit (2.0);
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 1);
    // Together with the 100 ms before, exactly 250 ms have passed since the first render, and that
    // is already enough.
    clock.advance (150.0);
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 2);

    // Size and accent changes re-render at once.
    roll->setSize (roll->getWidth() - 100, roll->getHeight());
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 3);
    auto& theme = getTheme();
    const int skin = theme.current;
    const auto accent = theme.getAccentColour();
    // Skins can share an accent, so this tries them in turn until the colour really differs.
    for (int i = 0; i <= theme.getLastSkinIndex() && theme.getAccentColour() == accent; ++i)
        theme.setSkinIndex (i);
    ASSERT_NE (theme.getAccentColour(), accent);
    paintBar();
    EXPECT_EQ (roll->nav.overviewRenders, 4);
    // The theme is shared with the other tests, so the skin is set back.
    theme.setSkinIndex (skin);
}

TEST_P (RollNavPaintTest, MiniatureDrawsNotesInTheAccent)
{
    seq.addNote (60, 0.0, 16.0);
    roll->refreshNoteCache();
    roll->viewStartBeat = 40.0f;  // keep the viewport away from the note
    const auto image = paintBar();
    const auto a = overviewArea();
    const auto& nav = roll->nav;
    const double py = a.getHeight() / (nav.highestRow - nav.lowestRow + 1);
    // Rows are counted up from the bottom. With a range of 57 to 63 the centre of row 60 is 3.5 of
    // 7 rows up, the middle of the overview.
    const float y = a.getY() + static_cast<float> (a.getHeight() - (60 - nav.lowestRow + 0.5) * py);
    const auto px = image.getPixelAt (static_cast<int> (a.getX()) + 3, static_cast<int> (y));
    const auto accent = getTheme().getAccentColour();
    // The same height at the far right end, beyond the 16-beat note, gives the empty background to
    // compare with.
    const auto plain = image.getPixelAt (static_cast<int> (a.getRight()) - 3, static_cast<int> (y));
    EXPECT_NE (px, plain);
    // Only the hue is compared, because blending changes the brightness.
    EXPECT_NEAR (px.getHue(), accent.getHue(), 0.08f);
}

// The popup starts far out to the right and above the top. Painting moves the stored bounds
// themselves, and the dock and content rectangles follow from the corrected position.
TEST_P (RollNavPaintTest, PopupClampsItselfAndStoresDockAndContent)
{
    roll->navFloating = true;
    roll->updateHeaderLayout();
    EXPECT_EQ (roll->stripH, 0);
    const float s = AppSettings::getInstance().getUiScale();
    roll->navPopupBounds = { 5000, -40, 360, 240 };
    paintPopup();
    const auto& b = roll->navPopupBounds;
    // In a roll 1046 px wide at scale 1 this comes to 1046 - 360 - 52 = 634.
    EXPECT_EQ (b.getX(), static_cast<int> (roll->getWidth() - 360 - 52.0f * s));
    EXPECT_EQ (b.getY(), 0);
    const auto x = static_cast<float> (b.getX());
    EXPECT_EQ (roll->nav.dockRect, juce::Rectangle<float> (x + 360.0f - 56.0f * s, 5.0f * s, 50.0f * s, 16.0f * s));
    EXPECT_EQ (roll->nav.popupContentRect, juce::Rectangle<float> (x + 6.0f * s, 24.0f * s, 360.0f - 12.0f * s, 240.0f - 26.0f * s));
    // Only the popup was painted, so the strip must not claim an area.
    EXPECT_TRUE (roll->nav.stripRect.isEmpty());
    // The viewport spans the visible rows inside the content.
    EXPECT_FALSE (roll->nav.viewportRect.isEmpty());
    EXPECT_LT (roll->nav.viewportRect.getHeight(), roll->nav.popupContentRect.getHeight());
}

// The viewport is called directly with an overview that begins long after the view, one that is
// almost no beats long, and one whose lowest row is above its highest. Each must store an empty
// rectangle.
TEST_P (RollNavPaintTest, ViewportOutsideTheOverviewIsZeroAndBadInputDrawsNothing)
{
    {
        juce::Image image (juce::Image::ARGB, 200, 50, true);
        juce::Graphics g (image);
        roll->viewStartBeat = 0.0f;
        roll->drawNavViewport (g, { 10.0f, 10.0f, 180.0f, 20.0f }, 500.0, 600.0, 0, 127, false);
        EXPECT_TRUE (roll->nav.viewportRect.isEmpty());
        roll->drawNavViewport (g, { 10.0f, 10.0f, 180.0f, 20.0f }, 0.0, 0.001, 0, 127, false);
        EXPECT_TRUE (roll->nav.viewportRect.isEmpty());
        roll->drawNavViewport (g, { 10.0f, 10.0f, 180.0f, 20.0f }, 0.0, 64.0, 10, 5, false);
        EXPECT_TRUE (roll->nav.viewportRect.isEmpty());
    }
    // No size at all, and then a roll just as wide as the keyboard, which leaves the strip a width
    // of 0.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (roll->keyboardWidth, 300) })
    {
        roll->setSize (size.x, size.y);
        EXPECT_NO_FATAL_FAILURE (paintBar());
        EXPECT_NO_FATAL_FAILURE (paintPopup());
    }
    roll->setSize (1046, 600);
    for (const float zoom : { 1.0e-6f, 1.0e6f })
    {
        roll->zoomX = zoom;
        EXPECT_NO_FATAL_FAILURE (paintBar());
    }
}

// The same cue is painted twice, and only the trigger mode differs between the two.
TEST_P (RollNavPaintTest, TriggerCuesShowOnlyInTriggerMode)
{
    const auto a = overviewArea();
    roll->nav.triggerCues = [] { return std::vector<RollNavCue> { { 8.0, 60, false, juce::Colour (0xFF00FF00u) } }; };
    // Keeps the viewport and its tint away from the cue at beat 8.
    roll->viewStartBeat = 40.0f;
    auto image = paintBar();
    // Uses the timeline length stored with the rendered miniature, so it has to be read after the
    // first paint.
    const int cueX = static_cast<int> (a.getX() + 8.0 * a.getWidth() / roll->nav.overviewKey.length);
    EXPECT_LT (image.getPixelAt (cueX, static_cast<int> (a.getCentreY())).getGreen(), 200);  // not in trigger mode
    roll->status.triggerMode = [] { return true; };
    image = paintBar();
    const auto cue = image.getPixelAt (cueX, static_cast<int> (a.getCentreY()));
    // The cue is blended with the background, so green is measured against red and not against a
    // fixed value.
    EXPECT_GT (cue.getGreen(), cue.getRed() + 60);
}

// In the popup a cue has a filled tag at the top of the content and a line running down from it;
// one pixel is taken from each.
TEST_P (RollNavPaintTest, PopupTagsCuesWithTheirRowLabel)
{
    roll->navFloating = true;
    roll->updateHeaderLayout();
    roll->status.triggerMode = [] { return true; };
    roll->nav.triggerCues = [] { return std::vector<RollNavCue> { { 8.0, 60, false, juce::Colour (0xFF00FF00u) } }; };
    roll->navPopupBounds = { 300, 200, 360, 240 };
    roll->viewStartBeat = 40.0f;
    const auto image = paintPopup();
    const auto c = roll->nav.popupContentRect;
    const float s = AppSettings::getInstance().getUiScale();
    const float x = c.getX() + static_cast<float> (8.0 * c.getWidth() / roll->getTimelineLengthBeats());
    // The tag's fill beside its text, and the line below it.
    const auto tag = image.getPixelAt (static_cast<int> (x), static_cast<int> (c.getY() + 1.5f * s));
    EXPECT_GT (tag.getGreen(), 120);
    // Close to the bottom, far below the tag, so only the line can be the source of the green.
    const auto line = image.getPixelAt (static_cast<int> (x), static_cast<int> (c.getBottom() - 4.0f));
    EXPECT_GT (line.getGreen(), line.getRed() + 40);
}

// Goes through the editor's whole paint, which decides for itself whether the strip appears, and
// then calls the strip alone with a clip that misses it.
TEST_P (RollNavPaintTest, WholePaintDrawsTheStripOnlyWhenShownAndDocked)
{
    const auto paintAll = [this]
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    };
    roll->navBarVisible = false;
    roll->updateHeaderLayout();
    EXPECT_EQ (roll->stripH, 0);
    paintAll();
    EXPECT_TRUE (roll->nav.stripRect.isEmpty());
    EXPECT_TRUE (roll->nav.dockRect.isEmpty());

    roll->navBarVisible = true;
    roll->updateHeaderLayout();
    paintAll();
    EXPECT_FALSE (roll->nav.stripRect.isEmpty());
    EXPECT_EQ (roll->nav.overviewRenders, 1);

    // A repaint that does not reach the strip stores only the pop-out box and renders nothing.
    roll->nav.leftButtonRect = {};
    // The new width would normally force a render, so an unchanged count shows that the clip
    // prevented it.
    roll->setSize (roll->getWidth() + 10, roll->getHeight());
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    juce::Graphics g (image);
    // The clip begins 50 px below the header, so no part of the strip is inside it.
    g.reduceClipRegion (0, roll->headerHeight + 50, roll->getWidth(), 100);
    roll->drawNavBar (g);
    EXPECT_FALSE (roll->nav.popOutRect.isEmpty());
    EXPECT_TRUE (roll->nav.leftButtonRect.isEmpty());
    EXPECT_EQ (roll->nav.overviewRenders, 1);
}

// The painted tests run for each skin and scale pair; the curve and range tests above do not
// depend on either and run once.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollNavPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
