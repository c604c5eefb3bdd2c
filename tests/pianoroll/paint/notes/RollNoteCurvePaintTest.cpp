// Curve notes, labels, LFO base curves and gradient designs painted by "drawNotes" at two zooms,
// under a light and a dark skin and at UI scales 1 and 2.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "files/NoteFixtures.h"

#include <cmath>
#include <limits>

namespace tq::test
{
namespace
{

// Builds a few notes in an empty sequence, paints them into an image and reads single pixels back,
// judging them by alpha, colour or brightness. Each pixel test runs the same path: startCase
// empties the sequence and sets the zoom, notes are added, paintNotes renders, and positions from
// beatToX and pitchToY say where to look. Those positions depend on the zoom, so they are computed
// after startCase. Shading and width options live in the one AppSettings instance, which outlasts
// a test, so they are saved and put back. The tests at the end use a plainer fixture to check the
// cache of chop slices and to draw extreme notes directly.
struct Zoom { float x, y; };
constexpr Zoom kZooms[] = { { 1.0f, 4.0f }, { 2.0f, 8.0f } };

// SetUp copies four shared settings and TearDown writes them back, so tests may change these
// freely, even ones that leave early through an ASSERT. Other changed settings, such as
// hideGhostsDuringPlayback, and the selection are not covered and must be restored by the test
// itself.
class RollNoteCurvePaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The values fill Saved by position. The first two are both int, so swapping them would
        // still compile and would restore each setting into the other.
        saved = { s.noteShading, s.bentNoteShading, s.noteShadingDepth, s.assignWidthSource };
        roll->scrollRows = 55.0f;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.noteShading = saved.shading;
        s.bentNoteShading = saved.bent;
        s.noteShadingDepth = saved.depth;
        s.assignWidthSource = saved.widthSource;
        // The clean and playing states are reset here as well, because a failed ASSERT skips the
        // rest of a test body, including its own resets.
        roll->setCleanUi (false);
        roll->setPlaying (false);
        RollSkinScaleTest::TearDown();
    }

    // Coordinates are rounded to the nearest pixel. getPixelAt gives transparent black outside the
    // image, so a probe that misses the image would satisfy a check for alpha 0 without testing
    // anything; keep probed rows and beats in view.
    static juce::Colour at (const juce::Image& img, float x, float y)
    {
        return img.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    }

    // An empty sequence at the given zoom.
    void startCase (Zoom z)
    {
        // Only the notes and the zoom are reset. Selection, clean mode and playback carry over
        // from the previous pass of a loop, so a test that changes them inside the loop has to
        // undo it there.
        seq.clear();
        roll->zoomX = z.x;
        roll->zoomY = z.y;
    }

    // pitchToY gives the top edge of a row, and y shrinks as pitch grows: centreY (62) lies two
    // row heights above centreY (60).
    float centreY (double pitch) const { return roll->pitchToY (pitch) + roll->getRowHeight() * 0.5f; }

    // Builds every curve on base pitch 60. Point times run from 0 to 1 over the note's length and
    // their pitches are offsets from the base, so a point { 1.0, 2.0 } ends the curve on row 62.
    static NoteData curveNote (double start, double len, PitchPointList points)
    {
        auto n = makeNote (60, start, len);
        n.PP = std::move (points);
        return n;
    }

    struct Saved { int shading, bent; float depth; int widthSource; } saved {};
};

TEST_P (RollNoteCurvePaintTest, CurveCoversItsCurveButNotTheRowAbove)
{
    roll->setCleanUi (true);  // no base-pitch dashes on the row
    // The probes are the same for all three values: the choice of bent shading may change how the
    // curve looks, but not which rows it covers.
    for (const int bent : { 0, 1, 2 })
        for (const auto z : kZooms)
        {
            startCase (z);
            AppSettings::getInstance().bentNoteShading = bent;
            seq.addNoteCopy (curveNote (1.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 0.0 }, PitchPoint { 1.0, 2.0 } }));
            const auto img = paintNotes();
            const float x = roll->beatToX (1.0), w = 2.0f * roll->getPixelsPerBeat(), rowH = roll->getRowHeight();
            SCOPED_TRACE (::testing::Message() << "bent " << bent << " zoom " << z.x << "x" << z.y);
            // A quarter of the way along is in the level first half, where the curve must still be
            // on row 60. The next two probes look one pixel above that row's top edge and at the
            // centre of the row above.
            EXPECT_GT (at (img, x + 0.25f * w, centreY (60)).getAlpha(), 200);
            EXPECT_EQ (at (img, x + 0.25f * w, roll->pitchToY (60) - 1.0f).getAlpha(), 0);
            EXPECT_EQ (at (img, x + 0.25f * w, centreY (60) - rowH).getAlpha(), 0);
            // The rising half reaches two rows up at the end, and is not left behind on the base row.
            EXPECT_GT (at (img, x + w - 3.0f, centreY (62)).getAlpha(), 150);
            // Three pixels before the end the curve is almost at its last point, two rows up, so a
            // body still filled on the base row would show here.
            EXPECT_EQ (at (img, x + w - 3.0f, centreY (60)).getAlpha(), 0);
        }
}

TEST_P (RollNoteCurvePaintTest, CurveThicknessFollowsTheWidthSource)
{
    struct Case { int source; int list; };
    // The two numberings differ by one: width source 1 reads expression list 0, and source 0 means
    // no source at all.
    const Case cases[] = { { 1, 0 }, { 2, 1 }, { 3, 2 } };  // pressure, slide, pan
    for (const auto& c : cases)
        for (const auto z : kZooms)
        {
            startCase (z);
            auto n = curveNote (1.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
            // On a straight line between these points the value is about 0.12 at a tenth of the
            // note and 0.90 at nine tenths, the two places probed below. The flag set next belongs
            // to the same list.
            n.expressionList (c.list) = { CCPoint { 0.0, 0.02 }, CCPoint { 1.0, 1.0 } };
            (c.list == 0 ? n.prEd : c.list == 1 ? n.slEd : n.paEd) = true;
            seq.addNoteCopy (n);
            const float x = roll->beatToX (1.0), w = 4.0f * roll->getPixelsPerBeat(), rowH = roll->getRowHeight();
            // The line is centred on the row, so it reaches this probe only where it is thicker
            // than about 0.34 of a row.
            const float probe = centreY (60) - 0.17f * rowH;  // inside only where the line is thick
            SCOPED_TRACE (::testing::Message() << "source " << c.source << " zoom " << z.x << "x" << z.y);

            auto& s = AppSettings::getInstance();
            s.assignWidthSource = c.source;
            auto img = paintNotes();
            EXPECT_GT (at (img, x + 0.9f * w, probe).getAlpha(), 150);
            EXPECT_EQ (at (img, x + 0.1f * w, probe).getAlpha(), 0);
            // The thin end must still be drawn; without this check a line that vanished at low
            // values would pass.
            EXPECT_GT (at (img, x + 0.1f * w, centreY (60)).getAlpha(), 0);

            s.assignWidthSource = 0;  // no source: the even line of the default width
            img = paintNotes();
            // Comparing the two ends with each other, not with a fixed alpha, keeps the check
            // valid whether or not the default width reaches the probe.
            EXPECT_EQ (at (img, x + 0.9f * w, probe).getAlpha(), at (img, x + 0.1f * w, probe).getAlpha());
        }
}

TEST_P (RollNoteCurvePaintTest, LabelNamesTheNoteUnlessCleanOrCramped)
{
    const float scale = static_cast<float> (GetParam().scalePercent) / 100.0f;
    for (const auto z : kZooms)
    {
        startCase (z);
        seq.addNote (60, 1.0, 8.0);
        seq.addNote (64, 12.0, 0.25);  // too short for a label
        const auto body = [&] (double start, double len, int pitch) {
            return juce::Rectangle<float> (roll->beatToX (start), roll->pitchToY (pitch) + 2.0f,
                                           roll->getPixelsPerBeat() * static_cast<float> (len), roll->getRowHeight() - 4.0f)
                .toNearestInt();
        };
        // Counts the pixels that differ within a rectangle. The same notes are painted with and
        // without clean mode, so the difference isolates the label from the body beneath it.
        const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r) {
            int n = 0;
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            return n;
        };
        const auto labelled = paintNotes();
        roll->setCleanUi (true);
        const auto clean = paintNotes();
        roll->setCleanUi (false);
        SCOPED_TRACE (::testing::Message() << z.x << "x" << z.y);
        const auto longBody = body (1.0, 8.0, 60);
        // The region starts 8 pixels into the body, and its width grows with the UI scale as the
        // text does: 40 pixels at scale 1, 80 at scale 2.
        const auto box = longBody.withTrimmedLeft (8).withWidth (static_cast<int> (40.0f * scale));
        // Works out to min (13 * scale, row height - 2) >= 7. At both scales a 9 pixel row just
        // fits a label, while an 8 pixel row leaves 6 and gets none.
        const bool fits = scale * std::min (13.0f, (roll->getRowHeight() - 2.0f) / scale) >= 7.0f;
        // Checks both directions: more than 5 changed pixels where a label fits, and at most 5
        // where it does not.
        EXPECT_EQ (differing (labelled, clean, box) > 5, fits);
        EXPECT_EQ (differing (labelled, clean, longBody.withTrimmedLeft (static_cast<int> (120.0f * scale))), 0);
        EXPECT_EQ (differing (labelled, clean, body (12.0, 0.25, 64)), 0);
    }
}

TEST_P (RollNoteCurvePaintTest, LfoBaseCurveShowsOnlyWhileStopped)
{
    roll->setCleanUi (true);  // no base-pitch dashes on the row
    for (const auto z : kZooms)
    {
        startCase (z);
        auto n = curveNote (1.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
        NoteLfo lfo;
        lfo.t0 = 0.25;
        lfo.t1 = 0.75;
        lfo.GP = { CCPoint { 0.25, 4.0 }, CCPoint { 0.75, 4.0 } };  // lifted four rows over the span
        n.LFO = { lfo };
        const int id = seq.addNoteCopy (n);
        const float x = roll->beatToX (1.0), w = 4.0f * roll->getPixelsPerBeat();
        SCOPED_TRACE (::testing::Message() << z.x << "x" << z.y);

        auto img = paintNotes();
        EXPECT_GT (at (img, x + 0.5f * w, centreY (64)).getAlpha(), 150);  // the drawn curve
        // The base line has to be visible yet clearly weaker than the curve, hence a lower and an
        // upper bound on its alpha.
        const auto base = at (img, x + 0.5f * w, centreY (60));
        EXPECT_GT (base.getAlpha(), 40);  // the faint base line under the segment
        EXPECT_LT (base.getAlpha(), 120);

        // Its top is kept for the LFO handles.
        const auto top = roll->noteDraw.lfoBandTop.find (RollNoteDrawState::lfoBandKey (id, 0));
        // An ASSERT, because the lines below dereference the iterator and must not run on end().
        ASSERT_NE (top, roll->noteDraw.lfoBandTop.end());
        // Smaller y is higher up: the stored top lies above the centre of row 64, but less than
        // one row above that row's upper edge.
        EXPECT_LT (top->second, centreY (64));
        EXPECT_GT (top->second, roll->pitchToY (64) - roll->getRowHeight());

        roll->setPlaying (true);
        img = paintNotes();
        EXPECT_EQ (at (img, x + 0.5f * w, centreY (60)).getAlpha(), 0);
        // Playback has to stop before the next case, or the base line would be missing because of
        // playing and the generator check would prove nothing.
        roll->setPlaying (false);

        roll->noteDraw.lfoGeneratorNoteId = id;  // the segment open in the generator shows none
        roll->noteDraw.lfoGeneratorSegment = 0;
        img = paintNotes();
        EXPECT_EQ (at (img, x + 0.5f * w, centreY (60)).getAlpha(), 0);
        // Closes the generator again, since the first paint at the next zoom expects the base line
        // to show.
        roll->noteDraw.lfoGeneratorNoteId = -1;
    }
}

TEST_P (RollNoteCurvePaintTest, GradientDesignColoursTheBody)
{
    roll->setCleanUi (true);
    for (const auto z : kZooms)
    {
        startCase (z);
        auto hot = makeNote (60, 1.0, 2.0);
        hot.exprCol = 1;  // velocity, "Cool -> Hot"
        // Velocities 127 and 0 take the two ends of the gradient, so the bodies probed at beats 2
        // and 5 should be plainly red and plainly blue.
        hot.vel = 127;
        NoteData cold = hot;
        cold.start = 4.0;
        cold.vel = 0;
        NoteData rising = hot;  // pressure rises along the note: blue to red
        rising.start = 8.0;
        rising.len = 4.0;
        // The copy still carries velocity 127, but design 4 takes its colour from pressure, so the
        // velocity must not tint this note red throughout.
        rising.exprCol = 4;
        rising.PressP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
        for (const auto& n : { hot, cold, rising })
            seq.addNoteCopy (n);
        const auto img = paintNotes();
        const float yc = centreY (60), ppb = roll->getPixelsPerBeat();
        SCOPED_TRACE (::testing::Message() << z.x << "x" << z.y);
        const auto red = at (img, roll->beatToX (2.0), yc), blue = at (img, roll->beatToX (5.0), yc);
        EXPECT_GT (red.getRed(), red.getBlue() + 60);
        EXPECT_GT (blue.getBlue(), blue.getRed() + 60);
        // A twentieth of four beats is 0.2, so the probes sit at beats 8.2 and 11.8. The colours
        // there are slightly short of the gradient's ends, which is why only their order is
        // compared, with no margin of 60.
        const auto start = at (img, roll->beatToX (8.0) + 0.05f * 4.0f * ppb, yc);
        const auto end = at (img, roll->beatToX (12.0) - 0.05f * 4.0f * ppb, yc);
        EXPECT_GT (start.getBlue(), start.getRed());
        EXPECT_GT (end.getRed(), end.getBlue());
    }
}

TEST_P (RollNoteCurvePaintTest, PlainBodyGlowAndShadingAtEveryScale)
{
    roll->setCleanUi (true);
    auto& s = AppSettings::getInstance();
    s.noteShading = 1;
    s.noteShadingDepth = 1.0f;
    for (const auto z : kZooms)
    {
        startCase (z);
        seq.addNote (60, 1.0, 2.0);
        const int chosen = seq.addNote (64, 4.0, 2.0);
        roll->selectedNoteIds = { chosen };
        const auto img = paintNotes();
        const float rowH = roll->getRowHeight();
        const float x = roll->beatToX (2.0), xs = roll->beatToX (5.0);
        // A plain body is inset 2 pixels from its row at top and bottom; the strip and glow probes
        // are measured from these edges.
        const float top = roll->pitchToY (60) + 2.0f, bottom = roll->pitchToY (60) + rowH - 2.0f;
        SCOPED_TRACE (::testing::Message() << z.x << "x" << z.y);
        const auto mid = at (img, x, 0.5f * (top + bottom));
        EXPECT_GT (mid.getAlpha(), 200);
        // Lit top strip, darker bottom strip.
        EXPECT_GT (at (img, x, top + 1.5f).getPerceivedBrightness(), mid.getPerceivedBrightness());
        EXPECT_LT (at (img, x, bottom - 1.5f).getPerceivedBrightness(), mid.getPerceivedBrightness());
        // The selected note glows 2 px past its body; the other has nothing above it.
        EXPECT_GT (at (img, xs, roll->pitchToY (64) + 2.0f - 1.5f).getAlpha(), 20);
        EXPECT_EQ (at (img, x, top - 1.5f).getAlpha(), 0);
    }
    // TearDown does not clear the selection.
    roll->selectedNoteIds.clear();
}

TEST_P (RollNoteCurvePaintTest, RibbonChopSoloAndGhostAtEveryScale)
{
    roll->setCleanUi (true);
    auto& s = AppSettings::getInstance();
    s.assignWidthSource = 1;
    const bool savedHide = s.hideGhostsDuringPlayback;
    s.hideGhostsDuringPlayback = true;
    for (const auto z : kZooms)
    {
        startCase (z);
        // The four notes share the same beats on rows 66, 64, 62 and 60. The empty row between
        // neighbours keeps one note's pixels out of another's probes.
        auto ribbon = makeNote (66, 1.0, 4.0);
        ribbon.PressP = { CCPoint { 0.0, 0.05 }, CCPoint { 1.0, 1.0 } };
        ribbon.prEd = true;
        NoteData chopped = ribbon;
        chopped.nn = 64;
        // Without its pressure curve the copy is an ordinary body and no ribbon, so the gaps
        // probed below come from chopping alone.
        chopped.PressP.clear();
        chopped.prEd = false;
        chopped.chop = true;
        // Five boundaries over four beats make four slices of one beat each. With a gap of 0.5,
        // slice i is filled from i to i + 0.5, so the probe at i + 0.25 hits it and the one at i +
        // 0.85 falls in the gap.
        chopped.chopSettings.CSlice = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        chopped.chopSettings.gap = 0.5;
        NoteData ghost = chopped;
        ghost.nn = 62;
        ghost.chop = false;
        ghost.ghosted = true;
        NoteData soloed = ghost;
        soloed.nn = 60;
        soloed.ghosted = false;
        soloed.solo = true;
        for (const auto& n : { ribbon, chopped, ghost, soloed })
            seq.addNoteCopy (n);

        const float x = roll->beatToX (1.0), beat = roll->getPixelsPerBeat(), rowH = roll->getRowHeight();
        SCOPED_TRACE (::testing::Message() << z.x << "x" << z.y);
        auto img = paintNotes();
        // The ribbon is thick where the pressure is high and thin where it is low (dimmed by the solo).
        const float probe = centreY (66) - 0.4f * ribbonThickness (rowH, 0.9f);
        EXPECT_GT (at (img, x + 3.8f * beat, probe).getAlpha(), 20);
        EXPECT_EQ (at (img, x + 0.2f * beat, probe).getAlpha(), 0);
        // Each slice keeps its first half; its second half is a gap.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_GT (at (img, x + beat * (static_cast<float> (i) + 0.25f), centreY (64)).getAlpha(), 20) << i;
            EXPECT_EQ (at (img, x + beat * (static_cast<float> (i) + 0.85f), centreY (64)).getAlpha(), 0) << i;
        }
        // Solo: the soloed note at full strength, the others dimmed to about 0.28.
        EXPECT_GT (at (img, x + 2.0f * beat, centreY (60)).getAlpha(), 200);
        // Full alpha dimmed to 0.28 is about 71, which leaves room below the limit of 100.
        EXPECT_LT (at (img, x + 0.25f * beat, centreY (64)).getAlpha(), 100);
        EXPECT_GT (at (img, x + 2.0f * beat, centreY (62)).getAlpha(), 0);

        roll->setPlaying (true);  // the ghost leaves no trace while playing
        img = paintNotes();
        EXPECT_EQ (at (img, x + 2.0f * beat, centreY (62)).getAlpha(), 0);
        roll->setPlaying (false);
    }
    // The checks above are all EXPECTs, which do not leave the test on failure, so this line is
    // reached even then.
    s.hideGhostsDuringPlayback = savedHide;
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollNoteCurvePaintTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

// Unlike the fixture above, this one saves no settings, so a test that changes one restores it
// itself.
class RollNoteDrawStateTest : public RollTest
{
};

TEST_F (RollNoteDrawStateTest, ChopSlicesAreCachedPerNoteAndZoom)
{
    auto n = makeNote (60, 1.0, 4.0);
    n.chop = true;
    n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    n.chopSettings.gap = 0.0;
    const int id = seq.addNoteCopy (n);
    roll->refreshNoteCache();
    const NoteData cachedNote = cached (id);

    const auto* first = &roll->getChopSlices (cachedNote);
    ASSERT_EQ (first->size(), 2u);
    const double firstStart = (*first)[0].start;
    // The same address on a second call shows that the stored list was returned and not built
    // anew.
    EXPECT_EQ (&roll->getChopSlices (cachedNote), first);
    EXPECT_EQ ((*first)[0].start, firstStart);

    // A moved copy with the same id (a preview) gets slices at its own place.
    NoteData moved = cachedNote;
    moved.start = 9.0;
    // The id alone is not enough to reuse slices: the start must count too, or this call would
    // return those at beat 1. The next line checks that the original note gets its own slices back
    // after the copy was served.
    EXPECT_DOUBLE_EQ (roll->getChopSlices (moved)[0].start, 9.0);
    EXPECT_DOUBLE_EQ (roll->getChopSlices (cachedNote)[0].start, 1.0);

    // A zoom change clears the cache.
    roll->zoomX *= 2.0f;
    roll->getChopSlices (cachedNote);
    // A single entry means the slices made at the old zoom were dropped, not kept beside the new
    // ones.
    EXPECT_EQ (roll->noteDraw.slices.size(), 1u);
    EXPECT_EQ (roll->noteDraw.slicesPpb, roll->getPixelsPerBeat());
}

TEST_F (RollNoteDrawStateTest, OddCurvesWithWidthSourcesDrawWithoutFaults)
{
    auto& s = AppSettings::getInstance();
    const int savedSource = s.assignWidthSource;
    s.assignWidthSource = 1;
    roll->zoomX = 1.0f;
    roll->zoomY = 4.0f;
    roll->scrollRows = 55.0f;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    auto base = makeNote (60, 1.0, 1.0);
    base.PressP = { CCPoint { 0.0, 0.2 }, CCPoint { 1.0, 0.9 } };
    base.prEd = true;
    auto single = base;
    // A point at 0.4 of a one-beat note starting at beat 1 lies at beat 1.4. The probe at the end
    // of the test, at beat 1.7 on row 61, falls between it and the note's end at beat 2.
    single.PP = { PitchPoint { 0.4, 1.0 } };
    auto backwards = base;
    backwards.PP = { PitchPoint { 0.0, 0.0 } };
    NoteLfo seg;
    seg.t0 = 0.8;
    seg.t1 = 0.2;
    seg.cy = 8.0;
    seg.GP = { CCPoint { 0.3, 2.0 } };
    backwards.LFO = { seg };
    auto nanPoints = base;
    nanPoints.PP = { PitchPoint { 0.0, nan }, PitchPoint { nan, 2.0 }, PitchPoint { 1.0, 0.0 } };
    auto noCycles = backwards;
    // Puts t0 and t1 back in rising order, so that the zero cy is tried apart from the reversed
    // range.
    noCycles.LFO[0].t0 = 0.2;
    noCycles.LFO[0].t1 = 0.8;
    noCycles.LFO[0].cy = 0.0;
    auto tiny = single;
    tiny.len = 1.0e-6;
    auto huge = single;  // wider than a float holds
    huge.len = 1.0e300;
    // The same extreme length without any pitch points, so the note is also tried as a straight
    // body with a pressure curve.
    auto hugePlain = base;
    hugePlain.len = 1.0e300;

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // For most of these shapes the test is only that drawing them returns normally, selected or
    // not. They all go onto one image, and just one place on it is checked afterwards.
    for (const auto& n : { single, backwards, nanPoints, noCycles, tiny, huge, hugePlain })
        for (const bool sel : { false, true })
            roll->drawNoteBody (g, n, sel);
    // The single point is drawn from its time to the note's end, a row up.
    EXPECT_GT (image.getPixelAt (juce::roundToInt (roll->beatToX (1.7)),
                                 juce::roundToInt (roll->pitchToY (61) + roll->getRowHeight() / 2.0f)).getAlpha(), 100);
    s.assignWidthSource = savedSource;
}

} // namespace
} // namespace tq::test
