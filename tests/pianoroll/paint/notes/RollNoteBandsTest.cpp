// Notes drawn without their images in bands of the target on several threads give the bytes of the
// notes drawn one after another on the message thread: bodies of every kind and design, labels,
// selected and overlapping notes, notes across the bands' edges and their point markers, at
// several scales, into ARGB and RGB images.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollImageCompare.h"
#include "pianoroll/paint/notes/RollNoteBands.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"
#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tq::test
{
namespace
{

// What a scene's notes carry.
struct Scene
{
    const char* name;
    int exprCol;        // the notes' design (0: the theme's gradient)
    bool curves;        // pitch curves, every third one with an LFO segment
    bool plain;         // plain bodies, long enough for their names
    bool overlap;       // notes laid over their neighbours in time and pitch
    bool select;        // every fourth note selected
    bool ribbons;       // plain notes whose width follows pressure
    bool spread = false; // no two notes at the same pitch and time (none drawn as a stack)
};

NoteList sceneNotes (const Scene& scene)
{
    NoteList notes;
    for (int i = 0; i < 150; ++i)
    {
        NoteData n;
        n.nn = 44 + (scene.spread ? i % 30 : (i * 7) % 30);
        n.start = (scene.spread ? (i / 30) * 6.0 : (i % 10) * 6.0) + (scene.overlap ? (i % 3) * 1.3 : 0.0);
        n.len = scene.overlap ? 5.0 : 4.0;
        n.vel = 40 + (i * 13) % 80;
        n.exprCol = scene.exprCol;
        n.exprGrad = i % 8;
        if (i % 5 == 1)
        {
            n.customCol = true;
            n.colA = 0xFF22C55Eu + static_cast<juce::uint32> (i);
            n.colB = 0xFFEF4444u;
        }
        const bool curve = scene.curves && (! scene.plain || i % 2 == 0);
        if (curve)
        {
            n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.45, 1.5 + 0.1 * (i % 4) }, PitchPoint { 1.0, -0.75 } };
            n.PP[1].hix = -0.1, n.PP[1].hiy = 0.6, n.PP[1].hox = 0.1, n.PP[1].hoy = -0.6;
            if (i % 3 == 0)
            {
                NoteLfo lfo;
                lfo.t0 = 0.5;
                lfo.t1 = 0.9;
                lfo.cy = 4.0;
                for (int k = 0; k <= 32; ++k)
                    lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 32.0, 1.2 * std::sin (k * 0.8) });
                n.LFO.push_back (lfo);
            }
        }
        else if (scene.ribbons)
        {
            n.PressP = { CCPoint { 0.0, 0.2 }, CCPoint { 0.5, 1.0 }, CCPoint { 1.0, 0.1 } };
            n.prEd = true;
        }
        notes.push_back (n);
    }
    return notes;
}

class RollNoteBandsConcurrencyTest : public RollTest
{
protected:
    void TearDown() override
    {
        noteBandSettings = {};
        auto& s = AppSettings::getInstance();
        s.uiScale = saved.uiScale;
        s.assignWidthSource = saved.widthSource;
        s.noteShading = saved.shading;
        RollTest::TearDown();
    }

    void makeRoll (const Scene& scene)
    {
        roll = makeWholePixelRoll (seq, sceneNotes (scene), 50.0f);
        roll->noteSprites.enabled = false;
        roll->tool = kToolPencil;  // the selected notes show their handles
        if (scene.select)
            for (int id = 1; id <= 150; id += 4)
                roll->selectedNoteIds.insert (id);
        roll->refreshNoteCache();
    }

    juce::Image paint (float scale, juce::Image::PixelFormat format) { return paintNotesScaled (*roll, scale, format); }

    // The same paint drawn one note after another and in bands; true when both have the same bytes,
    // the bands were drawn and the notes are there.
    void expectBandsGiveTheSameBytes (float scale, juce::Image::PixelFormat format)
    {
        noteBandSettings.enabled = false;
        const auto single = paint (scale, format);
        noteBandSettings.enabled = true;
        const int runs = noteBandSettings.runs;
        const auto banded = paint (scale, format);
        EXPECT_GT (noteBandSettings.runs, runs);
        const bool same = sameBytes (single, banded);
        EXPECT_TRUE (same);
        if (! same)
            maxChannelDifference (single, banded);  // traces where
        juce::Image blank (format, single.getWidth(), single.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics (blank).fillAll (juce::Colour (0xFF20242C));
        EXPECT_FALSE (sameBytes (single, blank));
    }

    struct Saved { int uiScale, widthSource, shading; } saved {};
    void keepSettings()
    {
        auto& s = AppSettings::getInstance();
        saved = { s.uiScale, s.assignWidthSource, s.noteShading };
    }
};

const Scene scenes[] = {
    { "relative-pitch curves", 3, true, false, false, false, false },
    { "velocity curves, selected", 1, true, false, false, true, false },
    { "theme gradient, plain and curved with names", 0, true, true, false, false, false },
    { "pressure design, overlapping", 4, true, true, true, false, false },
    { "gradient designs, selected and overlapping", 3, true, true, true, true, false },
    { "plain ribbons with names", 3, false, true, false, true, true },
};

} // namespace

TEST_F (RollNoteBandsConcurrencyTest, BandsGiveTheBytesOfNotesDrawnOneAfterAnother)
{
    keepSettings();
    auto& s = AppSettings::getInstance();
    s.assignWidthSource = 1;
    // Many narrow bands, so that their edges cut through notes, and runs as short as one note.
    noteBandSettings.bands = 11;
    noteBandSettings.minRun = 1;
    int shading = 0;
    for (const auto& scene : scenes)
    {
        makeRoll (scene);
        s.noteShading = ++shading % 4;  // every shading, a scene each
        for (const float scale : { 1.0f, 1.25f, 2.0f })
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                SCOPED_TRACE (::testing::Message() << scene.name << ", shading " << s.noteShading << ", scale " << scale
                                                   << (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
                expectBandsGiveTheSameBytes (scale, format);
            }
    }
}

// With nothing drawn between them, the bodies and the point markers share one run: each band
// draws its bodies, then its markers. A selected note, a stack or a name parts them again.
TEST_F (RollNoteBandsConcurrencyTest, BodiesAndMarkersInOneRunGiveTheSameBytes)
{
    keepSettings();
    noteBandSettings.bands = 7;
    noteBandSettings.minRun = 1;
    struct Case
    {
        Scene scene;
        bool oneRun;
    };
    const Case cases[] = {
        { { "relative-pitch curves", 3, true, false, false, false, false, true }, true },
        { { "theme gradient, overlapping curves", 0, true, false, true, false, false, true }, true },
        { { "velocity curves, selected", 1, true, false, false, true, false, true }, false },
        { { "curves stacked", 3, true, false, false, false, false, false }, false },
        { { "curves and plain notes with names", 4, true, true, false, false, false, true }, false },
    };
    for (const auto& c : cases)
    {
        makeRoll (c.scene);
        for (const float scale : { 1.0f, 1.25f, 2.0f })
            for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            {
                SCOPED_TRACE (::testing::Message() << c.scene.name << ", scale " << scale << (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
                const int runs = noteBandSettings.runs;
                expectBandsGiveTheSameBytes (scale, format);
                if (c.oneRun)
                    EXPECT_EQ (noteBandSettings.runs, runs + 1);
                else
                    EXPECT_GT (noteBandSettings.runs, runs + 1);
            }
    }
}

TEST_F (RollNoteBandsConcurrencyTest, NamesAndChoppedNotesAreDrawnInOrderBetweenTheBands)
{
    keepSettings();
    const Scene scene { "names", 3, true, true, true, true, false };
    makeRoll (scene);
    int named = 0;
    for (const auto& n : roll->noteCache)
        named += noteLabelShown (*roll, n, roll->beatToX (n.start), roll->getPixelsPerBeat() * static_cast<float> (n.len)) ? 1 : 0;
    ASSERT_GT (named, 10);
    // A chopped note among them, and the default band count and shortest run.
    auto notes = sceneNotes (scene);
    notes[40].chop = true;
    notes[40].chopSettings.CSlice = { 0.0, 0.3, 0.6, 1.0 };
    roll = makeWholePixelRoll (seq, notes, 50.0f);
    roll->noteSprites.enabled = false;
    roll->refreshNoteCache();
    noteBandSettings.minRun = 8;
    expectBandsGiveTheSameBytes (1.0f, juce::Image::ARGB);
    noteBandSettings.bands = 5;
    expectBandsGiveTheSameBytes (1.0f, juce::Image::ARGB);
}

// With note images on, the notes drawn without theirs (a scaled display, notes the view cuts)
// are banded between the images, in the list's order.
TEST_F (RollNoteBandsConcurrencyTest, NotesWithoutImagesAmongImagesGiveTheSameBytes)
{
    keepSettings();
    noteBandSettings.minRun = 1;
    noteBandSettings.bands = 6;
    for (const auto& scene : { scenes[0], scenes[2], scenes[4] })
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (::testing::Message() << scene.name << ", scale " << scale);
            makeRoll (scene);
            roll->noteSprites.enabled = true;
            roll->viewStartBeat = 1.5f;  // the first column of notes is cut by the view's edge
            noteBandSettings.enabled = false;
            for (int i = 0; i < 3; ++i)  // the images drawn
                paint (scale, juce::Image::ARGB);
            expectBandsGiveTheSameBytes (scale, juce::Image::ARGB);
            if (scale == 1.0f)
            {
                EXPECT_GT (roll->noteSprites.blitted, 0);
            }
        }
}

// The quiet markers' stamps are kept by colour, alpha, size and scale: after the display's scale
// changed, a marker is stamped as on a roll that never saw the other scale.
TEST_F (RollNoteBandsConcurrencyTest, QuietMarkersAfterAScaleChangeAreThoseOfAFreshRoll)
{
    keepSettings();
    noteBandSettings.enabled = false;
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        makeRoll (scene);
        const auto fresh = paint (2.0f, juce::Image::ARGB);
        makeRoll (scene);
        paint (1.0f, juce::Image::ARGB);
        paint (1.25f, juce::Image::ARGB);
        EXPECT_TRUE (sameBytes (fresh, paint (2.0f, juce::Image::ARGB)));
    }
}

// A repaint of part of the roll draws only the notes that may reach that part, and there gives
// the bytes of the whole paint: notes above, below and beside it, curves with and without
// handles, an LFO, plain notes, selected ones, drawn directly and from their images.
TEST_F (RollNoteBandsConcurrencyTest, PartOfTheRollGivesTheBytesOfTheWholePaint)
{
    keepSettings();
    NoteList notes;
    for (int i = 0; i < 240; ++i)
    {
        NoteData n;
        n.nn = 20 + (i * 37) % 100;
        n.start = (i % 24) * 2.5;
        n.len = 1.0 + (i % 4) * 0.75;
        n.vel = 40 + (i * 13) % 80;
        if (i % 3 != 2)
            n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + i % 5) }, PitchPoint { 1.0, 0.5 } };
        if (i % 7 == 0 && ! n.PP.empty())
            n.PP[1].hix = -0.3, n.PP[1].hiy = 2.0, n.PP[1].hox = 0.4, n.PP[1].hoy = -2.0;
        if (i % 11 == 0 && ! n.PP.empty())
        {
            NoteLfo lfo;
            lfo.t0 = 0.2;
            lfo.t1 = 0.8;
            lfo.cy = 4.0;
            for (int k = 0; k <= 16; ++k)
                lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 16.0, 1.5 * std::sin (k * 0.9) });
            n.LFO.push_back (lfo);
        }
        notes.push_back (n);
    }
    const auto canvasAt = [&] (int x, int y, int w, int h) {
        return juce::Rectangle<int> (roll->keyboardWidth + x, roll->headerHeight + y, w, h);
    };
    for (const bool images : { false, true })
    {
        roll = makeWholePixelRoll (seq, notes, 60.0f);
        roll->zoomY = 12.0f;  // rows of 12 pixels: the glow, strokes and markers reach beyond them
        roll->tool = kToolPencil;  // the selected notes show their handles
        for (int id = 1; id <= 240; id += 9)
            roll->selectedNoteIds.insert (id);
        roll->noteSprites.enabled = images;
        roll->refreshNoteCache();
        for (int i = 0; i < 3; ++i)  // the images drawn
            paint (1.0f, juce::Image::ARGB);
        const auto whole = paint (1.0f, juce::Image::ARGB);
        const size_t all = roll->passMarked.size();
        const juce::Rectangle<int> parts[] = { canvasAt (454, 192, 140, 120), canvasAt (0, 0, 1024, 30),
                                               canvasAt (974, 0, 6, 512), canvasAt (0, 300, 40, 40),
                                               canvasAt (930, 0, 29, 512), canvasAt (34, 0, 12, 512) };
        for (const auto& part : parts)
        {
            SCOPED_TRACE (::testing::Message() << (images ? "images, " : "direct, ") << part.toString());
            juce::Image image (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (0xFF20242C));
                g.reduceClipRegion (part);
                roll->paintSlots[PaintSlot::notes](g);
            }
            EXPECT_LT (roll->passMarked.size(), all);
            // The renderer blends a shape's pixels in the last column of a clip a level or two
            // apart from the same pixels inside a wider clip: that column is left out.
            int differing = 0, drawn = 0;
            for (int y = part.getY(); y < part.getBottom(); ++y)
                for (int x = part.getX(); x < part.getRight() - 1; ++x)
                {
                    differing += image.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
                    drawn += whole.getPixelAt (x, y) != juce::Colour (0xFF20242C) ? 1 : 0;
                }
            EXPECT_EQ (differing, 0);
            EXPECT_GT (drawn, 0);
        }
    }
}

// Selected notes' markers are drawn directly whatever the cache holds: among bodies blitted from
// their images they go on the bands too (a select-all of a dense sketch has thousands).
TEST_F (RollNoteBandsConcurrencyTest, SelectedNotesMarkersAmongImagesGoOnTheBands)
{
    keepSettings();
    noteBandSettings.minRun = 1;
    noteBandSettings.bands = 6;
    for (const bool all : { false, true })
    {
        SCOPED_TRACE (all ? "every note selected" : "every fourth note selected");
        // Every note inside the view: each body is blitted from its image.
        makeRoll ({ "velocity curves, selected, apart", 1, true, false, false, true, false, true });
        roll->noteSprites.enabled = true;
        if (all)
            for (int id = 1; id <= 150; ++id)
                roll->selectedNoteIds.insert (id);
        roll->refreshNoteCache();
        noteBandSettings.enabled = false;
        for (int i = 0; i < 3; ++i)  // the images drawn
            paint (1.0f, juce::Image::ARGB);
        const int blitted = roll->noteSprites.blitted;
        expectBandsGiveTheSameBytes (1.0f, juce::Image::ARGB);
        EXPECT_GT (roll->noteSprites.blitted, blitted);
    }
}

TEST_F (RollNoteBandsConcurrencyTest, NotesWithImagesOrFewNotesStayOnTheMessageThread)
{
    keepSettings();
    makeRoll (scenes[0]);
    roll->noteSprites.enabled = true;
    const int runs = noteBandSettings.runs;
    paint (1.0f, juce::Image::ARGB);
    EXPECT_EQ (noteBandSettings.runs, runs);
    roll->noteSprites.enabled = false;
    noteBandSettings.minRun = 1000;
    paint (1.0f, juce::Image::ARGB);
    EXPECT_EQ (noteBandSettings.runs, runs);
}

} // namespace tq::test
