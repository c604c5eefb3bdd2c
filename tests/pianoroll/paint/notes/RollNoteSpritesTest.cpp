// Notes blitted from their cached images, and the whole note layer taken from its cached image,
// paint what drawing them directly paints, after any input of their drawing changes; the sprite
// cache keeps its memory bound.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollImageCompare.h"

#include "app/Theme.h"
#include "files/NoteFixtures.h"
#include "support/SkinChoice.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace tq::test
{
namespace
{

class RollNoteSpritesTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        saved = { s.uiScale, s.noteShading, s.bentNoteShading, s.noteShadingDepth, s.assignWidthSource,
                  s.hideGhostsDuringPlayback, getTheme().current };
        s.autoExpandTimeline = false;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = saved.uiScale;
        s.noteShading = saved.shading;
        s.bentNoteShading = saved.bent;
        s.noteShadingDepth = saved.depth;
        s.assignWidthSource = saved.widthSource;
        s.hideGhostsDuringPlayback = saved.hideGhosts;
        getTheme().setSkinIndex (saved.skin);
        RollTest::TearDown();
    }

    // A fresh roll on notes of every kind: plain, ghosted, translucent, coloured, a curve with an
    // LFO segment, a pressure ribbon, a pitch-gradient design, and two touching notes of one pitch.
    void makeRoll()
    {
        NoteList notes;
        notes.push_back (makeNote (60, 1.0, 1.0));
        auto ghost = makeNote (62, 2.5, 1.0);
        ghost.ghosted = true;
        notes.push_back (ghost);
        auto faint = makeNote (64, 4.0, 1.5);
        faint.opac = 0.5f;
        faint.customCol = true;
        faint.colA = 0xff3b82f6;
        faint.colB = 0xff1d4ed8;
        notes.push_back (faint);
        auto curve = makeNote (57, 6.0, 3.0);
        curve.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.4, 1.0 }, PitchPoint { 1.0, -0.5 } };
        NoteLfo lfo;
        lfo.t0 = 0.5;
        lfo.t1 = 0.9;
        lfo.cy = 3.0;
        for (int k = 0; k <= 24; ++k)
            lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 24.0, 0.5 * std::sin (k * 0.8) });
        curve.LFO.push_back (lfo);
        notes.push_back (curve);
        auto ribbon = makeNote (55, 10.0, 2.0);
        ribbon.PressP = { CCPoint { 0.0, 0.2 }, CCPoint { 0.5, 1.0 }, CCPoint { 1.0, 0.1 } };
        notes.push_back (ribbon);
        auto designed = makeNote (59, 12.5, 1.5);
        designed.exprCol = 3;
        notes.push_back (designed);
        notes.push_back (makeNote (52, 14.0, 1.0));
        notes.push_back (makeNote (52, 15.0, 1.0));
        roll = makeWholePixelRoll (seq, std::move (notes), 55.0f);
        roll->exprPitchGlobal = true;
    }

    // The notes as the cache paints them once its images are drawn.
    juce::Image paintCached()
    {
        roll->noteSprites.enabled = true;
        paintNotes();
        paintNotes();
        return paintNotes();
    }

    juce::Image paintDirect()
    {
        roll->noteSprites.enabled = false;
        auto image = paintNotes();
        roll->noteSprites.enabled = true;
        return image;
    }

    // The layer as a repaint shows it: from its image once it is built (the third paint).
    juce::Image paintLayered()
    {
        roll->noteLayer.enabled = roll->noteSprites.enabled = true;
        paintNotes();
        paintNotes();
        return paintNotes();
    }

    juce::Image paintWithoutCaches()
    {
        roll->noteLayer.enabled = roll->noteSprites.enabled = false;
        auto image = paintNotes();
        roll->noteLayer.enabled = roll->noteSprites.enabled = true;
        return image;
    }

    struct Saved { int uiScale, shading, bent; float depth; int widthSource; bool hideGhosts; int skin; } saved {};
};

// Notes off the quarter-pixel grid are drawn up to an eighth of a pixel away: edge pixels change
// by up to an eighth of their coverage.
constexpr int kEighthPixel = 256 / 8 + kRounding;

TEST_F (RollNoteSpritesTest, CachedPaintMatchesDirectPaintAfterEachInputChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> change;
        int tolerance = kRounding;
    };
    const auto otherSkin = [] (PianoRollEditor&) { test::selectSkinOfLightness (! getTheme().isLightSkin()); };
    auto& s = AppSettings::getInstance();
    const Case cases[] = {
        { "nothing", [] (PianoRollEditor&) {} },
        { "zoom x", [] (PianoRollEditor& r) { r.zoomX = 3.0f; } },
        { "zoom y", [] (PianoRollEditor& r) { r.zoomY = 5.0f; } },
        { "ui scale", [&] (PianoRollEditor&) { s.uiScale = 200; } },
        { "skin", otherSkin },
        { "body shading", [&] (PianoRollEditor&) { s.noteShading = (s.noteShading + 1) % 4; } },
        { "shading depth", [&] (PianoRollEditor&) { s.noteShadingDepth = 2.5f; } },
        { "curve shading", [&] (PianoRollEditor&) { s.bentNoteShading = (s.bentNoteShading + 1) % 3; } },
        { "width source", [&] (PianoRollEditor&) { s.assignWidthSource = s.assignWidthSource == 1 ? 0 : 1; } },
        { "clean ui", [] (PianoRollEditor& r) { r.setCleanUi (true); } },
        { "link tint", [] (PianoRollEditor& r) { r.linkTint = juce::Colour (0xFFEF4444); } },
        { "playing hides ghosts", [&] (PianoRollEditor& r) { s.hideGhostsDuringPlayback = true; r.setPlaying (true); } },
        { "selection", [] (PianoRollEditor& r) { r.selectedNoteIds = { 1, 4, 5 }; } },
        { "focus", [] (PianoRollEditor& r) { r.focusedNoteId = 3; } },
        { "touching selection", [] (PianoRollEditor& r) { r.selectedNoteIds = { 7, 8 }; } },
        // Rows of 19 steps fall between pixels; notes are drawn within an eighth of a pixel.
        { "edo grid", [] (PianoRollEditor& r) { r.edoDivisions = 19; }, kEighthPixel },
        { "line width", [] (PianoRollEditor& r) { r.noteWidthFactor = 0.6f; } },
        { "pitch colour range", [] (PianoRollEditor& r) { r.exprPitchMin = 50.0; r.exprPitchMax = 62.0; } },
        { "lfo generator", [] (PianoRollEditor& r) { r.noteDraw.lfoGeneratorNoteId = 4; r.noteDraw.lfoGeneratorSegment = 0; } },
        { "scroll by a quarter pixel", [] (PianoRollEditor& r) { r.viewStartBeat += 0.25f / r.getPixelsPerBeat(); } },
        { "scroll by pixels", [] (PianoRollEditor& r) { r.viewStartBeat += 7.0f / r.getPixelsPerBeat(); } },
        { "scroll rows", [] (PianoRollEditor& r) { r.scrollRows += 2.0f; } },
        { "note edited", [this] (PianoRollEditor&) {
              auto n = cached (1);
              n.customCol = true;
              n.colA = n.colB = 0xfff97316;
              seq.replaceNote (1, n);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRoll();
        paintCached();
        c.change (*roll);
        const auto cached = paintCached();
        const int blitted = roll->noteSprites.blitted;
        const auto direct = paintDirect();
        EXPECT_LE (maxChannelDifference (cached, direct), c.tolerance);
        // The last cached paint blitted images rather than drawing every note directly.
        EXPECT_GT (blitted, 0);
        TearDown();
        SetUp();
    }
}

TEST_F (RollNoteSpritesTest, NotesDrawnDirectlyWhereImagesCannotStandIn)
{
    makeRoll();
    const auto countBlits = [this] {
        paintCached();
        const int before = roll->noteSprites.blitted;
        paintNotes();
        return roll->noteSprites.blitted - before;
    };
    const int all = countBlits();
    EXPECT_GT (all, 0);

    // A note cut by the left edge of the view.
    roll->viewStartBeat = 1.5f;
    const int fewer = countBlits();
    EXPECT_LT (fewer, all);
    EXPECT_LE (maxChannelDifference (paintCached(), paintDirect()), kRounding);

    // Copies that are not the roll's own notes (previews) are drawn directly, every time.
    const auto copy = cached (1);
    juce::Image image (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const int before = roll->noteSprites.blitted;
    for (int i = 0; i < 3; ++i)
        roll->drawNoteBody (g, copy, false);
    EXPECT_EQ (roll->noteSprites.blitted, before);
}

TEST_F (RollNoteSpritesTest, RelativePitchGradientsAreBlittedAndFollowTheOtherNotes)
{
    // The pitch-gradient note's colours span the pitches of all notes: a change of another
    // note's pitch repaints it in new colours.
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> change;
    };
    const Case cases[] = {
        { "nothing", [] (PianoRollEditor&) {} },
        { "another note widens the range", [this] (PianoRollEditor&) {
              auto n = cached (8);
              n.nn = 79;
              seq.replaceNote (8, n);
          } },
        { "the lowest note goes", [this] (PianoRollEditor&) {
              seq.removeNoteById (7);
              seq.removeNoteById (8);
          } },
        { "global pitch colours", [] (PianoRollEditor& r) { r.exprPitchGlobal = true; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRoll();
        roll->exprPitchGlobal = false;
        roll->refreshNoteCache();
        auto designedNote = cached (6);
        designedNote.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } };
        seq.replaceNote (6, designedNote);  // its point markers take the gradient's colours
        roll->refreshNoteCache();
        paintCached();
        c.change (*roll);
        roll->refreshNoteCache();
        const auto cached = paintCached();
        const auto* designed = roll->findCachedNote (6);
        ASSERT_NE (designed, nullptr);
        ASSERT_EQ (designed->exprCol, 3);
        const auto* entry = roll->noteSprites.find (designed);
        ASSERT_NE (entry, nullptr);
        EXPECT_FALSE (entry->direct);
        EXPECT_TRUE (entry->image.isValid()) << "the gradient note is drawn from its image";
        EXPECT_TRUE (entry->markers.isValid()) << "and its point markers from theirs";
        EXPECT_LE (maxChannelDifference (cached, paintDirect()), kRounding);
        // The whole layer too.
        EXPECT_LE (maxChannelDifference (paintLayered(), paintWithoutCaches()), kRounding);
        TearDown();
        SetUp();
    }
}

// A note that only moved (a drag, a transpose) is blitted from the image drawn before the move,
// which paints what an image drawn afresh at its new place paints; a pitch-coloured design is
// drawn again, and so is a note whose shape changed with the move.
TEST_F (RollNoteSpritesTest, MovedNotesReuseTheirImages)
{
    struct Case
    {
        const char* name;
        double beats;
        int rows;
        std::set<int> selected;
        bool labels = false;    // the pitch names on the notes (a new name draws the note again)
        bool reshaped = false;  // note 4's curve changes with the move
    };
    const Case cases[] = {
        { "later", 2.0, 0, {} },
        { "later, with names", 2.0, 0, {}, true },
        { "up", 0.0, 3, {} },
        { "earlier and down", -0.5, -2, {} },
        { "selected, later and up", 1.0, 1, { 1, 4, 5, 7, 8 } },
        { "a curve reshaped with the move", 2.0, 0, {}, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRoll();
        roll->setCleanUi (! c.labels);
        roll->selectedNoteIds = c.selected;
        paintCached();
        auto& sc = roll->noteSprites;
        const int before = sc.blitted;
        paintNotes();
        const int steady = sc.blitted - before;  // every note but those cut or drawn directly
        ASSERT_GT (steady, 0);

        for (int id = 1; id <= 8; ++id)
        {
            const auto n = cached (id);
            seq.setNotePitchAndStartById (id, n.nn + c.rows, n.start + c.beats);
        }
        if (c.reshaped)
        {
            auto n = cached (4);
            n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.6, 2.0 }, PitchPoint { 1.0, 0.0 } };
            seq.replaceNote (4, n);
        }
        const auto moved = sc.moved;
        const int blitted = sc.blitted;
        const int drawn = sc.drawn;
        paintNotes();
        // The designed note (and the reshaped one) are drawn directly the first time they show,
        // into new images later; the others keep theirs.
        const int redrawn = c.reshaped ? 2 : 1;
        EXPECT_EQ (static_cast<int> (sc.moved - moved), steady - redrawn);
        EXPECT_EQ (sc.blitted - blitted, steady - redrawn);
        const auto reused = paintCached();
        EXPECT_EQ (sc.drawn - drawn, redrawn);

        // The same notes drawn into new images: the renderer's rounding at the other place moves a
        // few edge pixels by a few levels, as it does for an image blitted after a scroll.
        roll->noteSprites.clear();
        const auto afresh = paintCached();
        EXPECT_LE (maxChannelDifference (reused, afresh), kRounding);
        EXPECT_LE (maxChannelDifference (reused, paintDirect()), kRounding);
        TearDown();
        SetUp();
    }
}

// A note dragged back and forth between places of other quarter pixels: at a new one its image is
// drawn at once (it was painted before in that shape), and back at an earlier one it finds the
// image it had there.
TEST_F (RollNoteSpritesTest, MovedNotesFindTheImageOfEachPlaceTheyHad)
{
    makeRoll();
    roll->setCleanUi (true);
    paintCached();
    auto& sc = roll->noteSprites;
    const int before = sc.blitted;
    paintNotes();
    const int steady = sc.blitted - before;
    ASSERT_GT (steady, 0);
    const auto moveAll = [this] (double beats) {
        for (int id = 1; id <= 8; ++id)
        {
            const auto n = cached (id);
            seq.setNotePitchAndStartById (id, n.nn, n.start + beats);
        }
    };
    // Half a pixel later: every note but the designed one gets a new image in the first paint.
    const double halfPixel = 0.5 / roll->getPixelsPerBeat();
    moveAll (halfPixel);
    int drawn = sc.drawn;
    auto moved = sc.moved;
    paintNotes();
    EXPECT_EQ (sc.drawn - drawn, steady - 1);
    EXPECT_EQ (sc.moved, moved);
    EXPECT_LE (maxChannelDifference (paintCached(), paintDirect()), kRounding);

    // Back: the first images serve again, and so do the second ones after another half pixel.
    for (const double beats : { -halfPixel, halfPixel, 2.0 })
    {
        SCOPED_TRACE (beats);
        moveAll (beats);
        drawn = sc.drawn;
        moved = sc.moved;
        const int blitted = sc.blitted;
        paintNotes();
        EXPECT_EQ (sc.drawn, drawn);
        EXPECT_EQ (static_cast<int> (sc.moved - moved), steady - 1);
        EXPECT_EQ (sc.blitted - blitted, steady - 1);
        EXPECT_LE (maxChannelDifference (paintCached(), paintDirect()), kRounding);
    }
    const auto reused = paintCached();
    roll->noteSprites.clear();
    EXPECT_LE (maxChannelDifference (reused, paintCached()), kRounding);
}

TEST_F (RollNoteSpritesTest, LfoTopsAreRecordedWhenBlitted)
{
    makeRoll();
    paintDirect();
    const auto key = RollNoteDrawState::lfoBandKey (4, 0);
    ASSERT_EQ (roll->noteDraw.lfoBandTop.count (key), 1u);
    const float top = roll->noteDraw.lfoBandTop[key];
    paintCached();
    roll->noteDraw.lfoBandTop.clear();
    const int before = roll->noteSprites.blitted;
    paintNotes();
    ASSERT_GT (roll->noteSprites.blitted, before);
    ASSERT_EQ (roll->noteDraw.lfoBandTop.count (key), 1u);
    EXPECT_FLOAT_EQ (roll->noteDraw.lfoBandTop[key], top);
}

TEST_F (RollNoteSpritesTest, MemoryStaysWithinItsBound)
{
    makeRoll();
    paintCached();
    const size_t full = roll->noteSprites.bytes;
    ASSERT_GT (full, 0u);
    roll->noteSprites.clear();
    roll->noteSprites.maxBytes = full / 3;
    const auto cached = paintCached();
    EXPECT_LE (roll->noteSprites.bytes, full / 3);
    EXPECT_LE (maxChannelDifference (cached, paintDirect()), kRounding);
}

TEST_F (RollNoteSpritesTest, NoteLayerMatchesDirectPaintAfterEachInputChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> change;
        bool cached = true;  // the repaint comes from the image
    };
    auto& s = AppSettings::getInstance();
    const bool showPoints = s.showPitchPoints;
    const Case cases[] = {
        { "nothing", [] (PianoRollEditor&) {} },
        { "zoom x", [] (PianoRollEditor& r) { r.zoomX = 3.0f; } },
        { "skin", [] (PianoRollEditor&) { test::selectSkinOfLightness (! getTheme().isLightSkin()); } },
        { "scroll", [] (PianoRollEditor& r) { r.viewStartBeat += 7.0f / r.getPixelsPerBeat(); } },
        { "scroll rows", [] (PianoRollEditor& r) { r.scrollRows += 2.0f; } },
        // Keeps whole pixels a beat (the zoom follows the width).
        { "size", [] (PianoRollEditor& r) { r.setSize (r.getWidth() - 256, r.getHeight() - 64); } },
        { "selection", [] (PianoRollEditor& r) { r.selectedNoteIds = { 1, 4, 5 }; } },
        { "focus", [] (PianoRollEditor& r) { r.focusedNoteId = 4; } },
        { "selected point", [] (PianoRollEditor& r) { r.selectedPoints = { { 4, 1 } }; } },
        { "hovered point", [] (PianoRollEditor& r) { r.focusedNoteId = 4; r.pointMarks.hoveredPoint = { 4, 1 }; } },
        { "hovered segment", [] (PianoRollEditor& r) { r.focusedNoteId = 4; r.pointMarks.hoveredSegment = { 4, 0 }; } },
        { "points hidden", [] (PianoRollEditor& r) { r.pointMarks.pointsHidden = true; } },
        { "point size", [] (PianoRollEditor& r) { r.pitchPointSize = 16.0f; } },
        { "marker setting", [&] (PianoRollEditor&) { s.showPitchPoints = ! s.showPitchPoints; } },
        { "tool", [] (PianoRollEditor& r) { r.focusedNoteId = 4; r.setTool (kToolPoint == r.tool ? kToolPencil : kToolPoint); } },
        { "solo", [this] (PianoRollEditor&) {
              auto n = cached (2);
              n.solo = true;
              seq.replaceNote (2, n);
          } },
        { "note edited", [this] (PianoRollEditor&) {
              auto n = cached (1);
              n.nn = 70;
              seq.replaceNote (1, n);
          } },
        { "row names by degree", [] (PianoRollEditor& r) { r.nameRowsByDegree = ! r.nameRowsByDegree; } },
        { "lfo generator open", [] (PianoRollEditor& r) {
              auto& gen = r.pointMarks.lfoGenerator;
              gen.open = true;
              gen.noteId = 4;
              gen.points = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.5 }, PitchPoint { 1.0, 0.0 } };
              gen.startIndex = 0;
              gen.endIndex = 2;
          } },
        // Notes changed in place and previews are drawn directly on every paint.
        { "notes edited in place", [] (PianoRollEditor& r) { r.noteCache.edit()[0].nn = 48; }, false },
        { "equation preview", [this] (PianoRollEditor& r) { r.notePass.equationPreviewNotes = { cached (3) }; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRoll();
        paintLayered();
        const int builds = roll->noteLayer.cache.builds;
        c.change (*roll);
        const auto layered = paintLayered();
        // A repaint from the image draws no note.
        const int blitted = roll->noteSprites.blitted, drawn = roll->noteSprites.drawn;
        const auto again = paintNotes();
        EXPECT_EQ (roll->noteLayer.cache.lastKey != 0, c.cached);
        if (c.cached)
        {
            EXPECT_TRUE (roll->noteSprites.blitted == blitted && roll->noteSprites.drawn == drawn);
        }
        EXPECT_EQ (roll->noteLayer.cache.builds > builds, c.cached && std::string (c.name) != "nothing");
        EXPECT_LE (maxChannelDifference (again, layered), 0);
        EXPECT_LE (maxChannelDifference (layered, paintWithoutCaches()), kRounding);
        s.showPitchPoints = showPoints;
        TearDown();
        SetUp();
    }
}

TEST_F (RollNoteSpritesTest, NoteLayerGivesBackTheLfoTopsAndStepsAsideWhileRevealing)
{
    makeRoll();
    roll->noteLayer.enabled = true;
    paintLayered();
    const auto key = RollNoteDrawState::lfoBandKey (4, 0);
    ASSERT_EQ (roll->noteDraw.lfoBandTop.count (key), 1u);
    const float top = roll->noteDraw.lfoBandTop[key];
    roll->noteDraw.lfoBandTop.clear();
    const int builds = roll->noteLayer.cache.builds;
    paintNotes();
    EXPECT_EQ (roll->noteLayer.cache.builds, builds);
    ASSERT_EQ (roll->noteDraw.lfoBandTop.count (key), 1u);
    EXPECT_FLOAT_EQ (roll->noteDraw.lfoBandTop[key], top);

    // The reveal clip follows the playhead: every paint draws the notes it has reached.
    roll->uiReveal = true;
    roll->setPlaying (true);
    roll->playheadBeat = 5.0;
    const auto early = paintNotes();
    roll->playheadBeat = 13.0;
    const auto late = paintNotes();
    roll->setPlaying (false);
    const auto countOpaque = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT (countOpaque (late), countOpaque (early));
}

} // namespace
} // namespace tq::test
