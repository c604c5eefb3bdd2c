// The note pass painted into an image: bodies, glow, shading, curves, solo and ghosts.

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"
#include "pianoroll/paint/notes/RollNoteShapes.h"

#include <cmath>
#include <limits>

namespace tq::test
{
namespace
{

// Leaves every other field of NoteData at its default; tests that need a curve, chop, solo or
// ghost set it on the returned copy before handing it to the sequence.
NoteData noteAt (int pitch, double start, double len)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    return n;
}

// Shading, ghost hiding, width source and skin live in objects shared by the whole process, so the
// fixture saves them before a test and puts them back after it. The zoom is not set here: a test
// that reads pixels at a given size sets zoomX and zoomY itself, before it asks for coordinates.
class RollNoteBodyTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedShading = s.noteShading;
        savedDepth = s.noteShadingDepth;
        savedHideGhosts = s.hideGhostsDuringPlayback;
        savedSkin = getTheme().current;
        savedWidthSource = s.assignWidthSource;
        // Beat 0 stands at the left edge and the rows around pitch 60 are in view. The tests place
        // their notes from beat 1 on at pitches 60 to 66; with another scroll the probed points
        // could fall outside the image.
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = 55.0f;
    }

    // Runs even when an ASSERT has left the test early, so a setting added to a test here belongs
    // in this save and restore pair rather than at the end of the test.
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.noteShading = savedShading;
        s.noteShadingDepth = savedDepth;
        s.hideGhostsDuringPlayback = savedHideGhosts;
        s.assignWidthSource = savedWidthSource;
        getTheme().setSkinIndex (savedSkin);
        RollTest::TearDown();
    }

    // Adds a note of pitch 60 from beat 1, two beats long, with the given curve, at the zoom most
    // tests use; returns its pixel span.
    std::pair<float, float> addCurveNote (PitchPointList points)
    {
        // The zoom has to be set before the return line, because beatToX and getPixelsPerBeat
        // depend on it. A test that changes the zoom afterwards can no longer use the returned
        // pair.
        roll->zoomX = 1.0f;
        roll->zoomY = 4.0f;
        auto n = noteAt (60, 1.0, 2.0);
        n.PP = std::move (points);
        seq.addNoteCopy (n);
        // The second value is the width, not the right edge: callers find the middle at x + w / 2
        // and the end at x + w.
        return { roll->beatToX (1.0), 2.0f * roll->getPixelsPerBeat() };
    }

    // The plain body box of a note, as drawn.
    juce::Rectangle<float> bodyOf (double start, double len, int pitch) const
    {
        const float x = roll->beatToX (start);
        const float y = roll->pitchToY (pitch);
        // The body is inset by 2 px at the top and bottom of its row: a 20 px row gives a box 16
        // px high that starts 2 px down. The box uses the zoom at the time of the call, so compute
        // it after changing the zoom.
        return { x, y + 2.0f, roll->getPixelsPerBeat() * static_cast<float> (len), roll->getRowHeight() - 4.0f };
    }

    static juce::Colour at (const juce::Image& img, float x, float y)
    {
        // Rounds to the nearest index instead of flooring: 10.7 reads pixel 11, although that
        // point lies within pixel 10. JUCE returns transparent black outside the image, so a check
        // for alpha 0 tells something only while its point is in view.
        return img.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    }

    int savedShading = 0, savedSkin = 0, savedWidthSource = 0;
    float savedDepth = 1.0f;
    bool savedHideGhosts = false;
};

// Returns the first light skin, or -1 when there is none, which the caller has to check. The theme
// answers isLightSkin for its current skin, so the search switches through the skins and sets the
// earlier one again before returning.
int lightSkinIndex()
{
    auto& t = getTheme();
    const int saved = t.current;
    int found = -1;
    for (int i = 0; i <= t.getLastSkinIndex() && found < 0; ++i)
    {
        t.setSkinIndex (i);
        if (t.isLightSkin())
            found = i;
    }
    t.setSkinIndex (saved);
    return found;
}

TEST_F (RollNoteBodyTest, BodyAndSelectedGlowAtTwoZoomsAndSkins)
{
    const int light = lightSkinIndex();
    ASSERT_GE (light, 0);
    struct Case { float zoomX, zoomY; int skin; };
    const Case cases[] = { { 1.0f, 4.0f, 0 }, { 2.0f, 8.0f, 0 }, { 1.0f, 4.0f, light }, { 2.0f, 8.0f, light } };
    // Both notes are added once, before the loop: zoom and skin change how they are painted, not
    // where they lie in beats and pitch, and bodyOf gives new boxes for each case.
    const int plain = seq.addNote (60, 1.0, 1.0);
    const int chosen = seq.addNote (62, 3.0, 1.0);
    roll->selectedNoteIds = { chosen };
    for (const auto& c : cases)
    {
        roll->zoomX = c.zoomX;
        roll->zoomY = c.zoomY;
        getTheme().setSkinIndex (c.skin);
        const auto img = paintNotes();
        const auto a = bodyOf (1.0, 1.0, 60), b = bodyOf (3.0, 1.0, 62);
        SCOPED_TRACE (::testing::Message() << c.zoomX << " " << c.zoomY << " skin " << c.skin);

        EXPECT_GT (at (img, a.getCentreX(), a.getCentreY()).getAlpha(), 200);
        EXPECT_GT (at (img, b.getCentreX(), b.getCentreY()).getAlpha(), 200);
        // The glow reaches 2 px past the selected body; nothing above the unselected one.
        EXPECT_GT (at (img, b.getCentreX(), b.getY() - 1.5f).getAlpha(), 20);
        // The body starts 2 px below the top of its row, so 1.5 px above the body is still inside
        // the note's own row.
        EXPECT_EQ (at (img, a.getCentreX(), a.getY() - 1.5f).getAlpha(), 0);
        // The row above stays clear.
        EXPECT_EQ (at (img, a.getCentreX(), a.getY() - roll->getRowHeight() + 1.0f).getAlpha(), 0);
        // The selected body is drawn in the selection colour, not the default gradient (sampled
        // near its right end, clear of the name label).
        const auto sel = roll->getNoteSelectionColour (roll->noteCache[1]);
        const auto mid = at (img, b.getRight() - 3.0f, b.getCentreY());
        EXPECT_NEAR (mid.getRed(), sel.getRed(), 40);
        EXPECT_NEAR (mid.getGreen(), sel.getGreen(), 40);
        EXPECT_NEAR (mid.getBlue(), sel.getBlue(), 40);
    }
    (void) plain;
}

TEST_F (RollNoteBodyTest, TouchingSelectedNotesShareOneGlowWithoutShadowBetween)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    // The first note ends at beat 2, exactly where the second starts. The lone one on row 64 has
    // nothing to its right and shows what glow and shadow look like when no neighbour follows.
    const int a = seq.addNote (60, 1.0, 1.0);
    const int b = seq.addNote (60, 2.0, 1.0);
    const int lone = seq.addNote (64, 1.0, 1.0);
    roll->selectedNoteIds = { a, b, lone };
    const auto img = paintNotes();
    const auto first = bodyOf (1.0, 1.0, 60), alone = bodyOf (1.0, 1.0, 64);
    // Right of a lone selected note: glow then shadow; where the next note starts: its own body.
    EXPECT_GT (at (img, alone.getRight() + 1.0f, alone.getCentreY()).getAlpha(), 0);
    // Three distances trace the falloff: at 1 px and 5 px something is still painted, at 12 px
    // nothing is.
    EXPECT_GT (at (img, alone.getRight() + 5.0f, alone.getCentreY()).getAlpha(), 0);
    EXPECT_EQ (at (img, alone.getRight() + 12.0f, alone.getCentreY()).getAlpha(), 0);
    // The glow of the first note does not reach over the second one's start.
    const auto seam = at (img, first.getRight() + 0.5f, first.getCentreY());
    const auto inside = at (img, first.getRight() + 6.0f, first.getCentreY());
    // Both points lie in the second note, 0.5 px and 6 px past its start. A glow or shadow
    // spilling over from the first note would change the nearer one and push the two brightnesses
    // more than 0.15 apart.
    EXPECT_NEAR (seam.getBrightness(), inside.getBrightness(), 0.15f);
}

TEST_F (RollNoteBodyTest, ShadingStripsLightTheTopAndDarkenTheBottom)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 8.0f;  // tall rows
    // The checks compare brightness, which depends on the skin's colours, so the skin is fixed.
    getTheme().setSkinIndex (0);
    seq.addNote (60, 1.0, 2.0);
    auto& s = AppSettings::getInstance();
    for (const int mode : { 0, 1, 3 })
    {
        s.noteShading = mode;
        s.noteShadingDepth = 1.0f;
        const auto img = paintNotes();
        const auto b = bodyOf (1.0, 2.0, 60);
        // Near the right end, clear of the name at the left.
        const float x = b.getRight() - 4.0f;
        const auto top = at (img, x, b.getY() + 0.5f);
        const auto mid = at (img, x, b.getCentreY());
        const auto bottom = at (img, x, b.getBottom() - 0.7f);
        SCOPED_TRACE (mode);
        EXPECT_GT (top.getPerceivedBrightness(), mid.getPerceivedBrightness());
        EXPECT_LT (bottom.getPerceivedBrightness(), mid.getPerceivedBrightness());

        // With the depth at 0 the top edge has to match the middle of the shaded paint. This also
        // shows that the strips leave the middle of the body alone, since mid was sampled at full
        // depth.
        s.noteShadingDepth = 0.0f;
        const auto flat = paintNotes();
        EXPECT_NEAR (at (flat, x, b.getY() + 0.5f).getPerceivedBrightness(),
                     mid.getPerceivedBrightness(), 0.06f);
    }
}

TEST_F (RollNoteBodyTest, CurveNoteCoversItsCurveButNotTheRowAbove)
{
    // A pitch point holds a fraction of the note's length and an offset in semitones from its
    // pitch. With every offset at 0 the curve stays on row 60, so anything found in the row above
    // would be spill.
    const auto [x, w] = addCurveNote ({ PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 0.0 }, PitchPoint { 1.0, 0.0 } });
    const auto img = paintNotes();
    const float rowH = roll->getRowHeight();
    const float yc = roll->pitchToY (60) + rowH / 2.0f;
    EXPECT_GT (at (img, x + w / 2.0f, yc).getAlpha(), 200);
    EXPECT_EQ (at (img, x + w / 2.0f, yc - rowH).getAlpha(), 0);
    EXPECT_EQ (at (img, x + w / 2.0f, roll->pitchToY (60) - 1.0f).getAlpha(), 0);
}

TEST_F (RollNoteBodyTest, BasePitchDashesUnderABentCurve)
{
    // The curve starts a quarter into the note and stays four rows up, which leaves the note's own
    // row free for the dashes. The start of the curve, not of the note, is the origin of the dash
    // probes.
    const auto [x, w] = addCurveNote ({ PitchPoint { 0.25, 4.0 }, PitchPoint { 1.0, 4.0 } });  // far above its row
    const float rowH = roll->getRowHeight();
    const float from = x + 0.25f * w;
    const int y = static_cast<int> (std::floor (roll->pitchToY (60) + rowH / 2.0f));

    for (const bool clean : { false, true })
    {
        roll->setCleanUi (clean);
        const auto img = paintNotes();
        SCOPED_TRACE (clean);
        // The probes sit 10 px and 14 px after the curve's start: the first has to be painted
        // unless the clean UI is on, the second is a gap in both modes.
        const auto onDash = img.getPixelAt (juce::roundToInt (from + 8.0f + 2.0f), y);
        const auto inGap = img.getPixelAt (juce::roundToInt (from + 8.0f + 6.0f), y);
        EXPECT_EQ (onDash.getAlpha() > 0, ! clean);
        EXPECT_EQ (inGap.getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (juce::roundToInt (from - 6.0f), y).getAlpha(), 0);  // before the curve starts
    }
    // Set back by hand, as TearDown does not cover it. The loop uses EXPECT, which carries on
    // after a failure; an ASSERT there would skip this line.
    roll->setCleanUi (false);
}

TEST_F (RollNoteBodyTest, CurveFollowsItsBend)
{
    // The curve climbs from the note's row to three rows above. Two pixels before the end it is
    // nearly there: on a 40 px note a straight line would stand at 3 x 38 / 40 = 2.85 semitones.
    const auto [x, w] = addCurveNote ({ PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 3.0 } });
    const auto img = paintNotes();
    const float rowH = roll->getRowHeight();
    const float yEnd = roll->pitchToY (63) + rowH / 2.0f;
    EXPECT_GT (at (img, x + w - 2.0f, yEnd).getAlpha(), 100);
    EXPECT_EQ (at (img, x + w - 2.0f, roll->pitchToY (60) + rowH / 2.0f).getAlpha(), 0);
}

TEST_F (RollNoteBodyTest, RibbonThicknessFollowsPressureAtTwoZooms)
{
    auto n = noteAt (60, 1.0, 4.0);
    n.PressP = { CCPoint { 0.0, 0.1 }, CCPoint { 1.0, 1.0 } };
    n.prEd = true;
    seq.addNoteCopy (n);
    auto& s = AppSettings::getInstance();
    for (const float zoomY : { 4.0f, 8.0f })
    {
        roll->zoomX = 1.0f;
        roll->zoomY = zoomY;
        const float rowH = roll->getRowHeight();
        const float yc = roll->pitchToY (60) + rowH / 2.0f;
        const float x = roll->beatToX (1.0), w = 4.0f * roll->getPixelsPerBeat();
        // Half the thickness would be the ribbon's edge, so 0.4 of it lies inside where the
        // pressure is about 0.9 or more, and outside where it is near 0.1. On a 160 px note, 4 px
        // before the end, the pressure is 0.1 + 0.9 x 156 / 160, about 0.98.
        const float probe = 0.4f * ribbonThickness (rowH, 0.9f);  // inside the end only

        s.assignWidthSource = 1;
        auto img = paintNotes();
        SCOPED_TRACE (zoomY);
        EXPECT_GT (at (img, x + w - 4.0f, yc - probe).getAlpha(), 100);
        EXPECT_EQ (at (img, x + 4.0f, yc - probe).getAlpha(), 0);

        s.assignWidthSource = 0;  // no source: the plain body
        img = paintNotes();
        // This is 3 px below the row's top and so 1 px inside the plain body, at the left end
        // where the ribbon was too thin to reach.
        EXPECT_GT (at (img, x + 4.0f, yc - rowH / 2.0f + 3.0f).getAlpha(), 100);
    }
}

TEST_F (RollNoteBodyTest, ChoppedNoteLeavesGapsBetweenItsSlices)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    auto n = noteAt (60, 1.0, 4.0);
    n.chop = true;
    // The cuts are fractions of the length: over four beats they make four slices of one beat.
    // With the gap at 0.5 the third slice is painted from 2.0 to 2.5 beats into the note, so the
    // probe at 2.25 hits it and the one at 2.85 does not.
    n.chopSettings.CSlice = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    n.chopSettings.gap = 0.5;  // each slice keeps its first half
    seq.addNoteCopy (n);
    const auto img = paintNotes();
    const float x = roll->beatToX (1.0), beat = roll->getPixelsPerBeat();
    const float yc = roll->pitchToY (60) + roll->getRowHeight() / 2.0f;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GT (at (img, x + beat * (static_cast<float> (i) + 0.25f), yc).getAlpha(), 200);  // inside a slice
        EXPECT_EQ (at (img, x + beat * (static_cast<float> (i) + 0.85f), yc).getAlpha(), 0);    // in its gap
    }

    NoteData empty = n;  // a range with no cuts and no head or tail draws nothing
    empty.start = 8.0;
    // The copy still has chop set and covers beats 8 to 12. The first note ends at beat 5, so the
    // probe at beat 10 can only meet paint from this one.
    empty.chopSettings.CSlice.clear();
    seq.addNoteCopy (empty);
    const auto img2 = paintNotes();
    EXPECT_EQ (at (img2, roll->beatToX (10.0), yc).getAlpha(), 0);
}

TEST_F (RollNoteBodyTest, SoloDimsTheOthersAndGlowsAmber)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    seq.addNote (60, 1.0, 1.0);
    // The reference has to be painted before the soloed note is added, since a solo anywhere in
    // the sequence dims the others.
    const auto before = paintNotes();
    const auto a = bodyOf (1.0, 1.0, 60);
    const int plainAlpha = at (before, a.getCentreX(), a.getCentreY()).getAlpha();

    auto soloed = noteAt (66, 4.0, 1.0);
    soloed.solo = true;
    seq.addNoteCopy (soloed);
    const auto img = paintNotes();
    const int dimmed = at (img, a.getCentreX(), a.getCentreY()).getAlpha();
    // For example, a plain alpha of 250 should drop to 250 x 0.28 = 70, and 58 to 82 passes.
    EXPECT_NEAR (dimmed, plainAlpha * 0.28, 12.0);

    const auto s = bodyOf (4.0, 1.0, 66);
    EXPECT_GT (at (img, s.getCentreX(), s.getCentreY()).getAlpha(), 200);
    // Subtracting 2 px goes from the body's top to the row's top, and 6 px more goes into the row
    // above, which holds no note.
    const auto glow = at (img, s.getCentreX(), s.getY() - 2.0f - 6.0f);  // inside the rings, above the row
    EXPECT_GT (glow.getAlpha(), 0);
    EXPECT_GT (glow.getRed(), glow.getBlue());
}

TEST_F (RollNoteBodyTest, GhostHiddenWhilePlayingWhenAsked)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    auto ghost = noteAt (60, 1.0, 1.0);
    ghost.ghosted = true;
    seq.addNoteCopy (ghost);
    const auto b = bodyOf (1.0, 1.0, 60);
    auto& s = AppSettings::getInstance();

    struct Case { bool playing, hide; bool drawn; };
    // Hiding needs both conditions: the setting alone, or playback alone, leaves the ghost drawn.
    const Case cases[] = { { false, true, true }, { true, false, true }, { true, true, false } };
    for (const auto& c : cases)
    {
        s.hideGhostsDuringPlayback = c.hide;
        roll->setPlaying (c.playing);
        const auto img = paintNotes();
        const int alpha = at (img, b.getCentreX(), b.getCentreY()).getAlpha();
        SCOPED_TRACE (::testing::Message() << c.playing << " " << c.hide);
        if (c.drawn)
        {
            EXPECT_GT (alpha, 0);
            EXPECT_LT (alpha, 140);  // ghosts are faint
        }
        else
        {
            EXPECT_EQ (alpha, 0);
        }
    }
    roll->setPlaying (false);
}

// Samples every second pixel in both directions, one in four. Any mark covering two by two whole
// pixels is found, a single pixel at odd coordinates is not. It looks at alpha alone, so the image
// must start out transparent and unfilled.
bool isBlank (const juce::Image& img)
{
    for (int y = 0; y < img.getHeight(); y += 2)
        for (int x = 0; x < img.getWidth(); x += 2)
            if (img.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST_F (RollNoteBodyTest, BadInputDrawsNothing)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    NoteData zero;  zero.start = 1.0; zero.len = 0.0;
    NoteData negative; negative.start = 1.0; negative.len = -2.0;
    NoteData nanStart; nanStart.start = nan; nanStart.len = 1.0;
    NoteData nanPitch; nanPitch.start = 1.0; nanPitch.mp = nan;
    NoteData zeroCurve = zero; zeroCurve.PP = { PitchPoint { 0.5, 2.0 } };
    NoteData nanLen; nanLen.start = 1.0; nanLen.len = nan;
    // The notes go straight to drawNoteBody, not through the sequence and its cache, so the
    // drawing code meets these values as they are written here. Both values of the last argument
    // are tried.
    for (const auto& n : { zero, negative, nanStart, nanPitch, zeroCurve, nanLen })
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll->drawNoteBody (g, n, true);
            roll->drawNoteBody (g, n, false);
            // The empty outline is required for the NaN length alone; for the other notes the
            // second half is already true and their outline is left open.
            EXPECT_TRUE (roll->getNoteOutlinePath (n).isEmpty() || ! std::isnan (n.len));
        }
        EXPECT_TRUE (isBlank (image));
    }

    // Rows under 1 px draw nothing at all.
    seq.addNote (60, 1.0, 1.0);
    roll->zoomY = 0.2f;
    // Checks the premise first: if the row height were held at 1 px or more, the blank image below
    // would not be testing thin rows.
    ASSERT_LT (roll->getRowHeight(), 1.0f);
    EXPECT_TRUE (isBlank (paintNotes()));
}

TEST_F (RollNoteBodyTest, OddCurvesStillDraw)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    // Neither note sets a pitch, and the probes below rely on the default being 60. One point at
    // 0.25 with offset 1 has to hold to the note's end: beat 1.6 is 0.6 into the note, on row 61.
    NoteData single;  single.start = 1.0; single.len = 1.0; single.PP = { PitchPoint { 0.25, 1.0 } };
    NoteData lfoBackwards; lfoBackwards.start = 3.0; lfoBackwards.len = 1.0;
    // The limits are swapped and the segment's point is 5 semitones up, so applying it would show
    // as a shift away from row 60. Beat 3.5 is the middle of the note, between the two swapped
    // limits.
    NoteLfo seg; seg.t0 = 0.8; seg.t1 = 0.2; seg.GP = { CCPoint { 0.3, 5.0 } };
    lfoBackwards.LFO = { seg };
    lfoBackwards.PP = { PitchPoint { 0.0, 0.0 } };
    seq.addNoteCopy (single);
    seq.addNoteCopy (lfoBackwards);
    const auto img = paintNotes();
    const float rowH = roll->getRowHeight();
    EXPECT_GT (at (img, roll->beatToX (1.6), roll->pitchToY (61) + rowH / 2.0f).getAlpha(), 100);
    // A segment with t0 >= t1 covers nothing: the curve stays on its own row.
    EXPECT_GT (at (img, roll->beatToX (3.5), roll->pitchToY (60) + rowH / 2.0f).getAlpha(), 100);
}

TEST_F (RollNoteBodyTest, OutlineOfANoteMatchesItsDrawnBox)
{
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    const int id = seq.addNote (60, 1.0, 1.0);
    // Nothing is painted in this test, so the cache is refreshed by hand before cached() looks the
    // note up.
    roll->refreshNoteCache();
    const auto outline = roll->getNoteOutlinePath (cached (id)).getBounds();
    EXPECT_NEAR (outline.getX(), roll->beatToX (1.0), 0.01f);
    // The outline spans the full row, 2 px more at the top and bottom than the painted body that
    // bodyOf describes.
    EXPECT_NEAR (outline.getY(), roll->pitchToY (60), 0.01f);
    EXPECT_NEAR (outline.getHeight(), roll->getRowHeight(), 0.01f);
}

TEST_F (RollNoteBodyTest, ExpressionPointHitTestsOnTheRoll)
{
    auto n = noteAt (60, 1.0, 1.0);
    n.PressP = { CCPoint { 0.5, 0.5 } };
    n.prEd = true;
    const int id = seq.addNoteCopy (n);
    roll->refreshNoteCache();
    const auto view = roll->getExpressionPointView();
    const auto p = expressionPointPosition (cached (id), cached (id).PressP[0], view);
    // A hit returns the note's id and the point's index in its list. The probe is 8 px off in both
    // directions, about 11 px away, and must still catch the point.
    EXPECT_EQ (roll->hitTestPressureCurvePoint (p.x + 8.0f, p.y - 8.0f), (ExpressionPointHit { id, 0 }));
    // The note has pressure points only, so the slide and pan tests must miss even exactly on the
    // point; a miss is reported as note id -1.
    EXPECT_EQ (roll->hitTestSlideCurvePoint (p.x, p.y).noteId, -1);
    EXPECT_EQ (roll->hitTestPanCurvePoint (p.x, p.y).noteId, -1);
    // y = baseline - 5 rows x value
    EXPECT_NEAR (p.y, roll->pitchToY (60) + roll->getRowHeight() * 0.5f - 2.5f * roll->getRowHeight(), 0.01f);
    // Dragging uses the same scale as drawing: five rows span the values 0 to 1. The distance is
    // negative because y grows downwards and a drag upwards raises the value.
    EXPECT_NEAR (roll->pressureDragToValue (-5.0f * roll->getRowHeight()), 1.0, 1e-6);
}

} // namespace
} // namespace tq::test
