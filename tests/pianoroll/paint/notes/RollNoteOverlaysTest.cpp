// The decorations of the note pass painted into an image at two zooms, two skins and UI scales
// 1 and 2: stacked-note hatching, mono-bend glide bands, point markers and handles, LFO tags,
// quantize outlines, live takes, the Reveal clip and the long-press ring.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "app/Theme.h"
#include "model/NoteEditsFixtures.h"
#include "processor/recording/LiveTakeTable.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq::test
{
namespace
{

// Paints the note pass into an image and reads single pixels back at positions worked out from the
// roll's own beat and pitch mapping, so the checks hold at each zoom, skin and UI scale. Most
// tests fill the sequence, call setZoom for two zooms, paint, and compare alpha or colour where a
// decoration must or must not appear. The roll, the sequence, the stepped clock and the
// AppSettings singleton are shared state: SetUp hands the clock to the roll and switches pitch
// points on, TearDown puts the setting back. Tests that start playback or change another global
// setting undo it themselves before they end.
class RollNoteOverlaysTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        auto& s = AppSettings::getInstance();
        // AppSettings is a singleton that outlives the test, so the old value is kept before it is
        // overwritten; otherwise later tests would inherit it.
        savedShowPoints = s.showPitchPoints;
        s.showPitchPoints = true;
        // The roll keeps the address of the fixture's clock, so the long-press test can move time
        // by exact steps instead of waiting.
        roll->clock = &clock;
        // The scroll must keep the probed rows, such as pitches 60 to 67, inside the image, or the
        // alpha checks would read outside what is painted.
        roll->scrollRows = 55.0f;
    }

    void TearDown() override
    {
        // A test that needs a processor owns it as a local of its body, which is already destroyed
        // here; the pointer has to go before the base teardown touches the roll.
        roll->processor = nullptr;
        AppSettings::getInstance().showPitchPoints = savedShowPoints;
        RollSkinScaleTest::TearDown();
    }

    // The two zooms change the axes in opposite directions: z = 0 has wide beats and low rows, z =
    // 1 half the beat width and twice the row height. A decoration that scales with the wrong axis
    // misses its probe in one of them.
    void setZoom (int z)
    {
        roll->zoomX = z == 0 ? 1.0f : 0.5f;
        roll->zoomY = z == 0 ? 4.0f : 8.0f;
    }

    static juce::Colour at (const juce::Image& img, float x, float y) { return pixelAt (img, x, y); }

    // pitchToY gives the top of a row, hence the added half row. Fractional pitches and rows
    // without a note work as well.
    float rowCentre (double pitch) const { return roll->pitchToY (pitch) + roll->getRowHeight() / 2.0f; }

    SteppedRollClock clock;
    bool savedShowPoints = true;
};

// Points are given as a fraction of the note's length and an offset in rows from its pitch: { 0.5,
// 2.0 } on pitch 60 lies halfway through, on row 62.
NoteData curveNote (int pitch, double start, double len, PitchPointList points)
{
    return tq::testing::noteWith (pitch, start, len, std::move (points));
}

TEST_P (RollNoteOverlaysTest, CoveredDuplicateIsHatchedAndTheCoverOutlined)
{
    // The first two notes agree in pitch, start and length, so insertion order alone decides which
    // is under and which is over. The third has the same times on another row and gives the
    // unhatched reference.
    const int under = seq.addNote (60, 1.0, 2.0);
    const int over = seq.addNote (60, 1.0, 2.0);
    const int alone = seq.addNote (64, 1.0, 2.0);
    roll->setCleanUi (true);
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        const auto img = paintNotes();
        // The two id sets are read after the paint, since the note pass fills them while it runs.
        EXPECT_EQ (roll->notePass.stackedUnderIds, std::set<int> { under });
        EXPECT_EQ (roll->notePass.stackedOverIds, std::set<int> { over });

        // Along the body's centre line the hatching leaves dark stripes; the lone note has none
        // (names are off: they would cover the line at the smaller zoom).
        const auto spread = [&] (double pitch) {
            float lo = 1.0f, hi = 0.0f;
            // Sampling from 1.3 to 2.7 stays well inside the body, which spans beats 1 to 3; its
            // outline and rounded ends would otherwise add contrast of their own.
            for (float x = roll->beatToX (1.3); x < roll->beatToX (2.7); x += 1.0f)
            {
                const float b = at (img, x, rowCentre (pitch)).getPerceivedBrightness();
                lo = std::min (lo, b);
                hi = std::max (hi, b);
            }
            return hi - lo;
        };
        // The gap between the two limits keeps a skin's plain body shading from being taken for
        // hatching.
        EXPECT_GT (spread (60.0), 0.15f);
        EXPECT_LT (spread (64.0), 0.05f);
        // The cover's double outline: the white line lies on the body's left edge.
        const auto edge = at (img, roll->beatToX (1.0), rowCentre (60.0));
        EXPECT_GT (edge.getAlpha(), 150);
    }
    (void) alone;
}

TEST_P (RollNoteOverlaysTest, GlideBandOnlyWhereTheHeardBendDiffers)
{
    TonquillAudioProcessor processor;
    roll->processor = &processor;
    // The long flat note covers beats 1 to 5 on row 60, the other beats 2 to 3 on row 65 (64 bent
    // by 1). Neither body touches row 61, so paint found there belongs to the glide band.
    seq.addNoteCopy (curveNote (60, 1.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } }));
    seq.addNoteCopy (curveNote (64, 2.0, 1.0, { PitchPoint { 0.0, 1.0 }, PitchPoint { 1.0, 1.0 } }));
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        // While the later note sounds, the long note's channel bends by +1: a band one row up.
        const float x = roll->beatToX (2.5), y = rowCentre (61.0);
        // Mode 1 lets the later note's bend act on the long one; with mode 0 below, the same pixel
        // must be empty again, which shows that the band depends on the mode and not just on the
        // overlap.
        processor.midiOutputMode.store (1);
        EXPECT_GT (at (paintNotes(), x, y).getAlpha(), 0);
        // Where only the long note sounds, the heard bend is its own: its own row only.
        EXPECT_EQ (at (paintNotes(), roll->beatToX (4.0), y).getAlpha(), 0);
        processor.midiOutputMode.store (0);
        EXPECT_EQ (at (paintNotes(), x, y).getAlpha(), 0);
    }

    // Identical curves show no band.
    seq.clear();
    // Both curves hold +0.5, so the bend heard during the overlap equals the long note's own. Its
    // line runs half a row below the probed centre of row 61 and does not reach it.
    seq.addNoteCopy (curveNote (60, 1.0, 4.0, { PitchPoint { 0.0, 0.5 }, PitchPoint { 1.0, 0.5 } }));
    seq.addNoteCopy (curveNote (64, 2.0, 1.0, { PitchPoint { 0.0, 0.5 }, PitchPoint { 1.0, 0.5 } }));
    processor.midiOutputMode.store (1);
    setZoom (0);
    EXPECT_EQ (at (paintNotes(), roll->beatToX (2.5), rowCentre (61.0)).getAlpha(), 0);
}

TEST_P (RollNoteOverlaysTest, SelectedPointShowsItsMarkerAndHandlesForThePointTools)
{
    auto n = curveNote (60, 1.0, 8.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 2.0 }, PitchPoint { 1.0, 0.0 } });
    // Handle offsets are relative to their point: x as a fraction of the note's length, y in rows.
    // An in-handle therefore has a negative x.
    n.PP[1].hox = 0.25;  // out-handle a quarter of the note to the right
    n.PP[1].hix = -0.25;
    n.PP[1].hiy = 1.0;   // in-handle one row up
    const int id = seq.addNoteCopy (n);
    // Entries are pairs of note id and point index; index 1 is the middle point, the one that
    // carries the handles.
    roll->selectedPoints = { { id, 1 } };
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        const float x = roll->beatToX (1.0), w = 8.0f * roll->getPixelsPerBeat();
        // The note runs from beat 1 to 9, so the point is at beat 5 on row 62, the out-handle's
        // tip at beat 7 on the same row, and the in-handle's tip at beat 3 on row 63.
        const juce::Point<float> point (x + 0.5f * w, rowCentre (62.0));
        const juce::Point<float> outTip (point.x + 0.25f * w, point.y);
        const juce::Point<float> inTip (point.x - 0.25f * w, point.y - roll->getRowHeight());

        const auto orange = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 160 && c.getBlue() < 80; };
        roll->setTool (kToolPoint);
        auto img = paintNotes();
        const auto marker = at (img, point.x, point.y);
        EXPECT_GT (marker.getRed(), 200);   // amber
        EXPECT_GT (marker.getGreen(), 150);
        EXPECT_LT (marker.getBlue(), 120);
        EXPECT_TRUE (orange (at (img, outTip.x, outTip.y)));
        EXPECT_TRUE (orange (at (img, inTip.x, inTip.y)));

        roll->setTool (kToolSelect);  // no handles for the Highlight tool
        img = paintNotes();
        EXPECT_FALSE (orange (at (img, inTip.x, inTip.y)));

        AppSettings::getInstance().showPitchPoints = false;  // selected points are not drawn either
        roll->setTool (kToolPoint);
        img = paintNotes();
        // The test is for a different colour and not for an empty pixel, because the note's own
        // curve still passes through the point once the marker is gone.
        EXPECT_NE (at (img, point.x, point.y), marker);
        // Switched on again inside the loop, since the second zoom expects the marker first.
        AppSettings::getInstance().showPitchPoints = true;
    }
}

TEST_P (RollNoteOverlaysTest, HandlesOfAChoppedNoteAndNoneOfAHiddenGhost)
{
    // The curve is flat on row 60, so orange on row 62 has to come from the handle. The slice cut
    // at 0.5 falls on the very point that carries it.
    auto n = curveNote (60, 1.0, 8.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 0.0 }, PitchPoint { 1.0, 0.0 } });
    n.PP[1].hoy = 2.0;  // out-handle two rows up
    n.chop = true;
    n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    const int id = seq.addNoteCopy (n);
    roll->selectedPoints = { { id, 1 } };
    roll->setTool (kToolPoint);
    const auto orange = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 160 && c.getBlue() < 80; };
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        // With no x offset given to the handle, its tip stands straight above the middle point:
        // beat 1 + 4 = 5.
        const float x = roll->beatToX (1.0) + 4.0f * roll->getPixelsPerBeat();
        EXPECT_TRUE (orange (at (paintNotes(), x, rowCentre (62.0))));
    }

    // A ghost hidden during playback leaves no handle either.
    auto& settings = AppSettings::getInstance();
    // The fixture restores showPitchPoints alone, so this setting is saved and put back here.
    const bool savedHide = settings.hideGhostsDuringPlayback;
    settings.hideGhostsDuringPlayback = true;
    seq.clear();
    // Chop is switched off again so that the ghost flag is what hides the handle; the selection is
    // then renewed with the new note's id.
    n.chop = false;
    n.ghosted = true;
    const int ghost = seq.addNoteCopy (n);
    roll->selectedPoints = { { ghost, 1 } };
    // Hiding needs both the setting and a running playback, so the roll has to be playing before
    // the paint.
    roll->setPlaying (true);
    setZoom (0);
    EXPECT_FALSE (orange (at (paintNotes(), roll->beatToX (1.0) + 4.0f * roll->getPixelsPerBeat(), rowCentre (62.0))));
    roll->setPlaying (false);
    settings.hideGhostsDuringPlayback = savedHide;
}

TEST_P (RollNoteOverlaysTest, FocusedCurveNoteGetsItsLfoTag)
{
    const int id = seq.addNoteCopy (curveNote (60, 1.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } }));
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        // The tag is a square two pixels taller than the row, up to 24: a row of 14 px gives 16
        // and a probe 7.5 px in, rows of 22 px or more give 24 and 11.25 px.
        const float side = std::min (roll->getRowHeight() + 2.0f, 24.0f);
        // The chevron's body at (15, 15) of 32 units, right of the note's end, at the curve's end height.
        const float x = roll->beatToX (3.0) + 12.0f + side * 15.0f / 32.0f;
        const float y = rowCentre (62.0) - side / 2.0f + side * 15.0f / 32.0f;
        // The unfocused paint comes first: it proves the pixel is empty without a tag, so the
        // alpha found later is the tag's own.
        roll->focusedNoteId = -1;
        EXPECT_EQ (at (paintNotes(), x, y).getAlpha(), 0);
        roll->focusedNoteId = id;
        const int quiet = at (paintNotes(), x, y).getAlpha();
        EXPECT_GT (quiet, 60);
        // Hovering takes the flag and the note id together. The same pixel must then be more
        // opaque than in the quiet state.
        roll->notePass.lfoTagHover = true;
        roll->notePass.lfoTagHoverNoteId = id;
        EXPECT_GT (at (paintNotes(), x, y).getAlpha(), quiet);
        // The pass keeps its hover state between paints, so it is cleared before the next zoom
        // measures the quiet tag.
        roll->notePass.lfoTagHover = false;
    }
}

TEST_P (RollNoteOverlaysTest, QuietLfoTagsOfASelectionStampedAsTheyAreDrawn)
{
    // Ends and bends that put the tags at several places within a pixel.
    std::set<int> ids;
    // Note i ends at beat 1.9 + 0.5 i with a final pitch of 58 + 1.3 i, so the tags fall on
    // differing fractions of a pixel in height and do not cover one another.
    for (int i = 0; i < 6; ++i)
        ids.insert (seq.addNoteCopy (curveNote (58 + i, 1.0 + 0.37 * i, 0.9 + 0.13 * i,
                                                { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.3 * i } })));
    roll->refreshNoteCache();
    roll->selectedNoteIds = ids;
    roll->focusedNoteId = *ids.begin();
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        roll->notePass.lfoTagStampsOn = false;
        paintNotes();  // the note images built: the paints below differ in their tags only
        const auto drawn = paintNotes();
        roll->notePass.lfoTagStampsOn = true;
        const auto stamped = paintNotes();
        // Six tags must have been painted in this pass; two images without tags would match
        // perfectly and prove nothing.
        EXPECT_EQ (roll->notePass.lfoTagsDrawn, 6);
        // The same tags: an edge moves by an eighth of a pixel at most (premultiplied values:
        // a colour under an alpha of 1 is not seen).
        int worst = 0;
        // Colour is weighted by alpha before comparing: a red of 255 under an alpha of 1 counts as
        // 1 here, not as a difference of 255.
        const auto premultiplied = [] (juce::Colour c) {
            const int a = c.getAlpha();
            return std::array<int, 4> { c.getRed() * a / 255, c.getGreen() * a / 255, c.getBlue() * a / 255, a };
        };
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const auto a = premultiplied (drawn.getPixelAt (x, y)), b = premultiplied (stamped.getPixelAt (x, y));
                for (size_t k = 0; k < 4; ++k)
                    worst = std::max (worst, std::abs (a[k] - b[k]));
            }
        // An edge shifted by an eighth of a pixel changes coverage by about 255 / 8 = 32 levels;
        // 48 leaves some room for rounding and blending.
        EXPECT_LE (worst, 48);
        for (const auto& n : roll->noteCache)
        {
            // The probe uses the roll's own tag square, at the chevron's place 15/32 in, so each
            // note's tag is proved present and not only equal in both images.
            const auto square = roll->getLfoTagSquare (n);
            const float side = square.getWidth();
            EXPECT_GT (at (stamped, square.getX() + side * 15.0f / 32.0f, square.getY() + side * 15.0f / 32.0f).getAlpha(), 60)
                << n.id;
        }
    }
}

TEST_P (RollNoteOverlaysTest, QuantizePreviewOutlinesOnlyMovedNotes)
{
    const int moved = seq.addNote (60, 2.0, 1.0);
    const int kept = seq.addNote (64, 2.0, 1.0);
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        // The cache is copied by hand on the next line, before a paint could bring it up to date.
        // Entry 0 is the note on 60, entry 1 the one on 64.
        roll->refreshNoteCache();
        roll->quantizeSnapshot = { roll->noteCache[0], roll->noteCache[1] };
        roll->quantizeSnapshot[0].start = 4.5;  // where the note was before quantizing
        const auto img = paintNotes();
        EXPECT_GT (at (img, roll->beatToX (4.5), rowCentre (60.0)).getAlpha(), 0);
        // The second note is in the snapshot too, but with an unchanged start, so it gets no
        // outline.
        EXPECT_EQ (at (img, roll->beatToX (4.5), rowCentre (64.0)).getAlpha(), 0);
        roll->quantizeSnapshot.clear();
        EXPECT_EQ (at (paintNotes(), roll->beatToX (4.5), rowCentre (60.0)).getAlpha(), 0);
    }
    (void) moved;
    (void) kept;
}

TEST_P (RollNoteOverlaysTest, LiveTakesAreDrawnWhileRecordingFromTheirCopy)
{
    TonquillAudioProcessor processor;
    roll->processor = &processor;
    // The takes are filled in a private table and handed over in one call together with the
    // counter. The paint reads the published copy, so changes to the staged table after that call
    // would not show.
    auto staged = std::make_unique<LiveRecordingTable>();
    auto& take = (*staged)[0];
    take.active = true;
    take.note = 67;
    take.startBeat = 1.0;
    take.currentBeat = 3.0;
    auto& blip = (*staged)[1];  // too short to draw
    blip.active = true;
    blip.note = 55;
    blip.startBeat = 1.0;
    blip.currentBeat = 1.005;
    publishLiveTakes (processor.liveRecordingNotes, processor.liveRecordingCounter, *staged);

    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        const float x = roll->beatToX (2.0);
        // Recording is switched off first in each round: a published take that is still active
        // must stay invisible until the flag is set.
        processor.isRecording.store (false);
        EXPECT_EQ (at (paintNotes(), x, rowCentre (67.0)).getAlpha(), 0);
        processor.isRecording.store (true);
        const auto img = paintNotes();
        EXPECT_GT (at (img, x, rowCentre (67.0)).getAlpha(), 60);
        // The blip is 0.005 beats long, a fraction of a pixel, so the probe sits 0.2 px after its
        // start, where a sliver would show if it were drawn.
        EXPECT_EQ (at (img, roll->beatToX (1.0) + 0.2f, rowCentre (55.0)).getAlpha(), 0);

        // The roll shows another pattern than the one the take lands in: no take over it.
        NoteSequence elsewhere;
        roll->notePass.liveTakeTarget = &elsewhere;
        EXPECT_EQ (at (paintNotes(), x, rowCentre (67.0)).getAlpha(), 0);
        roll->notePass.liveTakeTarget = roll->getSequence();
        EXPECT_GT (at (paintNotes(), x, rowCentre (67.0)).getAlpha(), 60);
        // Reset before the local sequence goes out of scope, as the pass would otherwise keep its
        // address. The second zoom then shows that takes are drawn with no target set.
        roll->notePass.liveTakeTarget = nullptr;
    }
}

TEST_P (RollNoteOverlaysTest, RevealClipsNotesRightOfThePlayhead)
{
    seq.addNote (60, 1.0, 2.0);
    roll->uiReveal = true;
    roll->setPlaying (true);
    // The playhead halves the note, which spans beats 1 to 3: beat 1.5 is already revealed, beat
    // 2.5 still hidden.
    roll->setPlayheadBeat (2.0);
    for (int z = 0; z < 2; ++z)
    {
        setZoom (z);
        SCOPED_TRACE (z);
        const auto img = paintNotes();
        EXPECT_GT (at (img, roll->beatToX (1.5), rowCentre (60.0)).getAlpha(), 200);
        EXPECT_EQ (at (img, roll->beatToX (2.5), rowCentre (60.0)).getAlpha(), 0);
    }
    roll->setPlaying (false);
    // Reveal is still on here, so the full note shows that the clip applies during playback only.
    EXPECT_GT (at (paintNotes(), roll->beatToX (2.5), rowCentre (60.0)).getAlpha(), 200);
    roll->uiReveal = false;
}

TEST_P (RollNoteOverlaysTest, LongPressRingSweepsFrom120To400Ms)
{
    auto n = curveNote (60, 1.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 0.0 }, PitchPoint { 1.0, 0.0 } });
    n.PP[1].hox = 0.25;
    const int id = seq.addNoteCopy (n);
    roll->setTool (kToolPoint);
    setZoom (0);
    // No paint has run yet in this test, so the cache is brought up to date by hand before the
    // press refers to the new note by id.
    roll->refreshNoteCache();
    const auto now = juce::Time::getCurrentTime();
    // Builds a press that differs only in modifiers and click count, the two things the refusals
    // below turn on.
    const auto press = [&] (juce::ModifierKeys mods, int clicks) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                                 now, { 10.0f, 10.0f }, now, clicks, false);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    roll->startEditFlash (1, id, 1, false, 10.0f, 10.0f, press (left, 1));
    // An assertion that ends the test, since the ring probes below mean nothing without a running
    // flash.
    ASSERT_EQ (roll->editFlashKind, 1);

    const float w = 2.0f * roll->getPixelsPerBeat();
    // The point lies at 0.5 of the note and its out-handle 0.25 further, so the tip is at 0.75 of
    // two beats: beat 2.5.
    const juce::Point<float> tip (roll->beatToX (1.0) + 0.75f * w, rowCentre (60.0));
    // The ring's radius grows with the UI scale apart from a fixed part: 11.2 px at scale 1, 17.2
    // px at scale 2.
    const float radius = 6.0f * roll->uiScale() + 5.2f;
    // Draws the flash alone into a cleared image, so any alpha found belongs to the ring and not
    // to the note beneath it.
    const auto ringAt = [&] (float dx, float dy) {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->drawEditFlash (g, 0);
        return at (image, tip.x + dx, tip.y + dy).getAlpha();
    };
    clock.advance (100.0);
    EXPECT_EQ (ringAt (radius, 0.0f), 0);
    // (260 - 120) / (400 - 120) = 0.5 of the turn. Nine o'clock would be reached at three
    // quarters, after 330 ms, so the left probe is still empty.
    clock.advance (160.0);  // 260 ms: half closed, through three o'clock to six
    EXPECT_GT (ringAt (radius, 0.0f), 100);
    EXPECT_EQ (ringAt (-radius, 0.0f), 0);
    roll->editFlash.held = true;  // fired: the full ring
    EXPECT_GT (ringAt (-radius, 0.0f), 100);

    // Refused: a modifier, another button, a double click, a point kind, a negative index.
    roll->startEditFlash (1, id, 1, false, 10.0f, 10.0f, press (left.withFlags (juce::ModifierKeys::shiftModifier), 1));
    EXPECT_EQ (roll->editFlashKind, 0);
    roll->startEditFlash (1, id, 1, false, 10.0f, 10.0f, press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1));
    EXPECT_EQ (roll->editFlashKind, 0);
    roll->startEditFlash (1, id, 1, false, 10.0f, 10.0f, press (left, 2));
    EXPECT_EQ (roll->editFlashKind, 0);
    // Kind 3 is accepted and leaves a flash running, which gives the kind 2 press after it
    // something to clear.
    roll->startEditFlash (3, id, 1, false, 10.0f, 10.0f, press (left, 1));
    EXPECT_EQ (roll->editFlashKind, 3);
    roll->startEditFlash (2, id, 1, false, 10.0f, 10.0f, press (left, 1));  // a point press clears it
    EXPECT_EQ (roll->editFlashKind, 0);
    roll->startEditFlash (1, id, -1, false, 10.0f, 10.0f, press (left, 1));
    EXPECT_EQ (roll->editFlashKind, 0);
}

TEST_P (RollNoteOverlaysTest, BadInputDrawsNothingAndNeverAsserts)
{
    NoteData zero;
    // A length of zero is the divisor wherever a time is turned into a fraction of the note.
    zero.len = 0.0;
    zero.PP = { PitchPoint { 0.0, 1.0 } };
    seq.addNoteCopy (zero);
    seq.addNoteCopy (curveNote (62, 1.0, 1.0, { PitchPoint { 0.5, 1.0 } }));  // a single point
    auto lfo = curveNote (64, 2.0, 1.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
    NoteLfo backwards;
    // The segment ends before it starts, so its span is negative.
    backwards.t0 = 0.8;
    backwards.t1 = 0.2;
    backwards.GP = { CCPoint { 0.2, 1.0 } };
    lfo.LFO = { backwards };
    seq.addNoteCopy (lfo);
    auto chopped = curveNote (66, 3.0, 1.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 1.0 } });
    chopped.chop = true;
    chopped.chopSettings.rs = 0.6;
    chopped.chopSettings.re = 0.6;  // empty range
    const int chopId = seq.addNoteCopy (chopped);
    roll->focusedNoteId = chopId;
    // The note has two points, so index 7 is out of range and must be skipped, not read.
    roll->selectedPoints = { { chopId, 0 }, { chopId, 7 } };
    roll->quantizeSnapshot = { zero };
    for (const float zoomY : { 4.0f, 0.5f, 0.05f })  // rows down to under 1 px
    {
        roll->zoomX = 1.0f;
        roll->zoomY = zoomY;
        paintNotes();
    }
    // Nothing is compared: reaching this line without a crash or a failed assertion is the result.
    SUCCEED();
}

// Runs each test above once for every combination of skin and UI scale from the base fixture,
// named by paramName.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollNoteOverlaysTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
