// After a zoom the note layer draws the note images it has time for and stands in for the rest;
// the roll repaints until every image is drawn, and the settled paint shows what drawing every
// note directly shows, point markers stamped from their images included.

#include "pianoroll/core/RollFixture.h"
#include "RollImageCompare.h"

#include "pianoroll/core/RollPointer.h"
#include "pianoroll/paint/notes/RollNoteShapes.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include "app/ExactBlend.h"
#include "app/Theme.h"
#include "support/ImageBytes.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SkinChoice.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tq::test
{
namespace
{

class RollNoteDeferralTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        AppSettings::getInstance().autoExpandTimeline = false;
        savedSkin = getTheme().current;
    }

    void TearDown() override
    {
        getTheme().setSkinIndex (savedSkin);
        RollTest::TearDown();
    }

    // Plain, translucent, coloured and ghosted notes, and bent notes with many points, handles
    // and an LFO segment, their curves crossing the rows of their neighbours; design changes each
    // note (by its index) before the roll is made.
    void makeRoll (int count = 24, const std::function<void (NoteData&, int)>& design = {})
    {
        NoteList notes;
        for (int i = 0; i < count; ++i)
        {
            auto n = makeNote (50 + i % 8, 1.0 + (i / 8) * 4.0 + (i % 2) * 0.5, 1.5 + (i % 3) * 0.5);
            if (i % 4 == 1)
                n.opac = 0.6f;
            if (i % 5 == 2)
            {
                n.customCol = true;
                n.colA = 0xff22c55e;
                n.colB = 0xff15803d;
            }
            if (i == 7)
                n.ghosted = true;
            if (i % 2 == 0)
            {
                for (int k = 0; k < 12; ++k)
                {
                    PitchPoint p;
                    p.t = k / 11.0;
                    p.p = std::sin (k * 0.9 + i) * 1.2;
                    p.hix = -0.02;
                    p.hox = 0.02;
                    p.hiy = 0.2;
                    p.hoy = -0.2;
                    n.PP.push_back (p);
                }
                if (i % 4 == 0)
                {
                    NoteLfo lfo;
                    lfo.t0 = 0.3;
                    lfo.t1 = 0.8;
                    lfo.cy = 4.0;
                    for (int k = 0; k <= 32; ++k)
                        lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 32.0, 0.6 * std::sin (k * 0.8) });
                    n.LFO.push_back (lfo);
                }
            }
            if (design)
                design (n, i);
            notes.push_back (n);
        }
        roll = makeWholePixelRoll (seq, std::move (notes), 55.0f);
        roll->selectedNoteIds = { 3 };
        roll->selectedPoints = { { 5, 2 } };
        // One image a paint, whatever the machine's speed, on a layer of any size.
        auto& d = roll->noteLayer.deferral;
        d.minNotes = 0;
        d.budgetMs = 0.0;
    }

    // Paints until no stand-in is left; the number of paints (0 when the last paint had none).
    int settle()
    {
        int paints = 0;
        while (roll->noteLayer.deferral.lastWaiting > 0 && paints < 100)
        {
            paintNotes();
            ++paints;
        }
        return paints;
    }

    juce::Image paintSettled()
    {
        paintNotes();
        settle();
        return paintNotes();
    }

    juce::Image paintDirect()
    {
        roll->noteSprites.enabled = false;
        auto image = paintNotes();
        roll->noteSprites.enabled = true;
        return image;
    }

    int notesWithMarkerImages() const
    {
        int n = 0;
        for (const auto& [note, entry] : roll->noteSprites.entries)
            n += entry.markers.isValid() ? 1 : 0;
        return n;
    }

    int savedSkin = 0;
};

TEST_F (RollNoteDeferralTest, StandInsAfterAChangeGiveWayToImagesThatPaintAsDirectDrawing)
{
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> change;
    };
    const Case cases[] = {
        { "zoom x", [] (PianoRollEditor& r) { r.zoomX = 3.0f; } },
        { "zoom y", [] (PianoRollEditor& r) { r.zoomY = 5.0f; } },
        { "skin", [] (PianoRollEditor&) { test::selectSkinOfLightness (! getTheme().isLightSkin()); } },
        { "selection", [] (PianoRollEditor& r) { r.selectedNoteIds = { 1, 2, 9 }; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRoll();
        paintSettled();
        c.change (*roll);
        auto& d = roll->noteLayer.deferral;
        const int standIns = d.standIns, asked = d.repaintsAsked;

        // The first paint draws one image and stands in for the other notes, and asks for a repaint.
        const auto first = paintNotes();
        const int waiting = d.lastWaiting;
        EXPECT_GT (waiting, 0);
        EXPECT_EQ (d.standIns - standIns, waiting);
        EXPECT_EQ (d.repaintsAsked, asked + 1);
        // A stand-in is drawn where its note is: the plain note 2 (translucent) shows at its centre.
        const auto n2 = cached (2);
        const auto centre = juce::Point<float> (roll->beatToX (n2.start + n2.len * 0.5),
                                                roll->pitchToY (n2.getExactPitch()) + roll->getRowHeight() * 0.5f)
                                .toInt();
        EXPECT_GT (first.getPixelAt (centre.x, centre.y).getAlpha(), 0);

        // Each later paint draws one image more, until none is missing; then nothing more is asked.
        const int paints = settle();
        EXPECT_GE (paints, 1);
        EXPECT_LE (paints, waiting);
        const int askedWhenDone = d.repaintsAsked;
        const auto settled = paintNotes();
        EXPECT_EQ (d.lastWaiting, 0);
        EXPECT_EQ (d.repaintsAsked, askedWhenDone);
        EXPECT_GT (notesWithMarkerImages(), 0);
        EXPECT_LE (maxChannelDifference (settled, paintDirect()), kRounding);
        TearDown();
        SetUp();
    }
}

// Stand-ins blended straight into the pixels among the layer's blits: the bytes are those of the
// framework's own fills (the kept boxes of the helpers' stand-ins: RollStandInBoxesConcurrency).
TEST_F (RollNoteDeferralTest, StandInsPaintAsTheFrameworkFillsThem)
{
    struct Case
    {
        const char* name;
        int count;
        float zoomX, zoomY;
    };
    // A few stand-ins, and many taller ones.
    for (const auto& c : { Case { "few", 24, 1.0f, 2.56f }, Case { "many", 400, 3.0f, 5.0f } })
    {
        SCOPED_TRACE (c.name);
        const auto coldPaint = [&] (bool framework) {
            makeRoll (c.count);
            roll->zoomX = c.zoomX;
            roll->zoomY = c.zoomY;
            std::optional<ScopedFrameworkFills> fills;
            if (framework)
                fills.emplace();
            auto image = paintNotes();
            EXPECT_GT (roll->noteLayer.deferral.lastWaiting, c.count / 20);
            return image;
        };
        const auto byFramework = coldPaint (true);
        const auto kept = coldPaint (false);
        juce::String where;
        EXPECT_TRUE (sameBytes (byFramework, kept, where)) << where;
    }
}

// The images a zoom drops are let go by the paint that follows it, on a helper when helpers
// draw its images, else on the message thread: nothing else holds them afterwards.
TEST_F (RollNoteDeferralTest, ImagesDroppedByAZoomAreLetGoByThePaintAfterIt)
{
    for (const double budgetMs : { 0.0, 1.0e6 })
    {
        SCOPED_TRACE (budgetMs);
        makeRoll (64);
        roll->noteLayer.deferral.budgetMs = budgetMs;
        paintSettled();
        std::vector<juce::Image> dropped;
        for (const auto& [note, entry] : roll->noteSprites.entries)
            for (const auto& piece : entry.image.pieces)
                dropped.push_back (piece.image);
        ASSERT_FALSE (dropped.empty());
        roll->zoomX = 3.0f;
        paintNotes();
        // Handed over off the paint's thread, and let go of there.
        EXPECT_TRUE (roll->noteSprites.retired.empty());
        roll->noteSprites.release.wait();
        for (const auto& image : dropped)
            EXPECT_EQ (image.getReferenceCount(), 1);
        // Cleared outside a paint, they wait for the next one.
        paintSettled();
        juce::Image kept;
        for (const auto& [note, entry] : roll->noteSprites.entries)
            if (entry.image.isValid())
                kept = entry.image.pieces.front().image;
        ASSERT_TRUE (kept.isValid());
        roll->noteSprites.clear();
        EXPECT_FALSE (roll->noteSprites.retired.empty());
        paintNotes();
        EXPECT_TRUE (roll->noteSprites.retired.empty());
        roll->noteSprites.release.wait();
        EXPECT_EQ (kept.getReferenceCount(), 1);
        TearDown();
        SetUp();
    }
}

TEST_F (RollNoteDeferralTest, TheLayerImageIsNotKeptWhileStandInsWait)
{
    makeRoll();
    roll->noteLayer.enabled = true;
    paintSettled();
    paintNotes();
    paintNotes();
    ASSERT_NE (roll->noteLayer.cache.cachedKey, 0u);

    roll->zoomX = 3.0f;
    paintNotes();
    ASSERT_GT (roll->noteLayer.deferral.lastWaiting, 0);
    // The layer with stand-ins is drawn again on the next paints, never taken from an image.
    const int builds = roll->noteLayer.cache.builds;
    paintNotes();
    EXPECT_EQ (roll->noteLayer.cache.lastKey, 0u);
    settle();
    EXPECT_EQ (roll->noteLayer.cache.builds, builds);

    // Once complete, the layer is kept again and shows the direct drawing.
    paintNotes();
    paintNotes();
    const int blitted = roll->noteSprites.blitted;
    const auto fromImage = paintNotes();
    EXPECT_GT (roll->noteLayer.cache.builds, builds);
    EXPECT_EQ (roll->noteSprites.blitted, blitted);
    roll->noteLayer.enabled = false;
    EXPECT_LE (maxChannelDifference (fromImage, paintDirect()), kRounding);
}

// A layer whose paints cost far more than their budget of images (every note selected, drawn on
// the message thread): a paint that goes on with it spends on images what the last one spent
// beside them, so it completes in a few paints rather than in one a few images; it then shows
// what drawing every note directly shows.
TEST_F (RollNoteDeferralTest, APaintGoingOnWithTheLayerSpendsOnImagesWhatTheLastSpentBesideThem)
{
    struct Case
    {
        const char* name;
        double catchUpMaxMs;
    };
    std::map<std::string, int> paintsOf;
    for (const auto& c : { Case { "the budget alone", 0.0 }, Case { "catching up", 60.0 } })
    {
        SCOPED_TRACE (c.name);
        makeRoll (400);
        roll->zoomX = 1.0f;  // the whole timeline in view
        roll->refreshNoteCache();
        for (const auto& n : roll->noteCache)
            roll->selectedNoteIds.insert (n.id);
        auto& d = roll->noteLayer.deferral;
        d.budgetMs = 1.0e-6;  // one image a paint, beside what the catching up adds
        d.catchUpMaxMs = c.catchUpMaxMs;
        paintNotes();
        const int waiting = d.lastWaiting;
        ASSERT_GE (waiting, 100);
        // Until two paints in a row stand in for none (the notes a paint drew directly the first
        // time it saw them stand in on the next).
        int paints = 0, calm = 0;
        while (calm < 2 && paints < 1000)
        {
            const double beside = d.catchUpMs;
            const bool goingOn = d.lastWaiting > 0;
            if (goingOn)
            {
                EXPECT_GT (beside, 0.0);
            }
            paintNotes();
            ++paints;
            if (goingOn && d.lastWaiting > 0)
            {
                EXPECT_GE (d.imagesMs, std::min (beside, c.catchUpMaxMs));
            }
            calm = d.lastWaiting == 0 ? calm + 1 : 0;
        }
        EXPECT_EQ (d.lastWaiting, 0);
        paintsOf[c.name] = paints;
        // A slow layer is then kept through a build of its own image over a few paints.
        paintNotes();
        for (int i = 0; i < 100 && roll->noteLayer.pieces.key != 0; ++i)
            paintNotes();
        EXPECT_EQ (roll->noteLayer.pieces.key, 0u);
        EXPECT_LE (maxChannelDifference (paintNotes(), paintDirect()), kRounding);
        TearDown();
        SetUp();
    }
    EXPECT_GE (paintsOf["the budget alone"], 100);
    EXPECT_LE (paintsOf["catching up"] * 4, paintsOf["the budget alone"]);
}

TEST_F (RollNoteDeferralTest, SmallLayersAndCrowdedCachesAreDrawnWhole)
{
    // Fewer notes in view than the threshold: every image is drawn by the first paint.
    makeRoll();
    roll->noteLayer.deferral.minNotes = 256;
    paintSettled();
    roll->zoomX = 3.0f;
    paintNotes();
    EXPECT_EQ (roll->noteLayer.deferral.lastWaiting, 0);
    EXPECT_EQ (roll->noteLayer.deferral.standIns, 0);
    EXPECT_EQ (roll->noteLayer.deferral.repaintsAsked, 0);

    // Images that do not fit in the cache's memory: once it drops images the notes are drawn in
    // full, so the repaints stop long before one image a paint would have drawn them all.
    makeRoll();
    paintSettled();
    roll->noteSprites.maxBytes = roll->noteSprites.bytes / 4;
    roll->zoomX = 3.0f;
    auto image = paintNotes();
    int paints = 1;
    for (; roll->noteLayer.deferral.lastWaiting > 0 && paints < 100; ++paints)
        image = paintNotes();
    EXPECT_GT (roll->noteSprites.evictions, 0u);
    EXPECT_LT (paints, static_cast<int> (roll->noteCache.size()) / 2);
    EXPECT_LE (roll->noteSprites.bytes, roll->noteSprites.maxBytes);
    EXPECT_LE (maxChannelDifference (image, paintDirect()), kRounding);

    // Off: the notes without images are drawn in full by the first paint.
    makeRoll();
    roll->noteLayer.deferral.enabled = false;
    const auto whole = paintNotes();
    EXPECT_EQ (roll->noteLayer.deferral.standIns, 0);
    EXPECT_EQ (notesWithMarkerImages(), 0);
    EXPECT_LE (maxChannelDifference (whole, paintDirect()), 0);
}

// A cache that dropped images for memory stays crowded while the images in view would not fit:
// the following paints draw no image (none made to be dropped again) and give the bytes of the
// notes drawn directly; a view whose images fit again draws them.
TEST_F (RollNoteDeferralTest, ACrowdedCacheDrawsTheNotesDirectlyUntilTheirImagesFit)
{
    makeRoll (48);
    paintSettled();
    roll->noteSprites.maxBytes = roll->noteSprites.bytes / 4;
    roll->zoomX = 3.0f;
    paintNotes();
    settle();
    ASSERT_GT (roll->noteSprites.evictions, 0u);
    ASSERT_TRUE (roll->noteLayer.deferral.crowded);
    const int drawn = roll->noteSprites.drawn;
    const auto direct = paintDirect();
    for (int i = 0; i < 3; ++i)
    {
        const auto image = paintNotes();
        EXPECT_TRUE (sameBytes (image, direct));
    }
    EXPECT_EQ (roll->noteSprites.drawn, drawn);
    EXPECT_TRUE (roll->noteLayer.deferral.crowded);

    roll->noteSprites.maxBytes = size_t { 64 } << 20;
    paintNotes();
    EXPECT_FALSE (roll->noteLayer.deferral.crowded);
    paintSettled();
    EXPECT_GT (roll->noteSprites.drawn, drawn);
}

// The repaints the roll asks for reach a shown roll through the framework, which completes the
// layer with no paint called by the test.
TEST_F (RollNoteDeferralTest, AShownRollCompletesItsLayerByItself)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    makeRoll();
    roll->setTopLeftPosition (20, 20);
    roll->addToDesktop (0);
    roll->setVisible (true);
    auto& d = roll->noteLayer.deferral;
    const auto runUntil = [] (const std::function<bool()>& done) {
        for (int i = 0; i < 200 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return done();
    };
    ASSERT_TRUE (runUntil ([&] { return d.repaintsAsked > 0 && d.lastWaiting == 0; }));

    roll->zoomY = 5.0f;
    const int asked = d.repaintsAsked;
    roll->repaint();
    EXPECT_TRUE (runUntil ([&] { return d.repaintsAsked > asked + 1 && d.lastWaiting == 0; }));
    roll->removeFromDesktop();
}

// The repaints the roll asks for, seen where the framework hands them to a component's cached image.
struct RepaintsSeen final : juce::CachedComponentImage
{
    int& asked;
    explicit RepaintsSeen (int& count) : asked (count) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++asked > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++asked > 0; }
    void releaseResources() override {}
};

// A drag of the selection repaints the roll at each step: a step's paint that stood in for notes
// does not ask at once for the paint that completes the layer (it would hold back the next step);
// it asks once the pointer has rested in the drag, and at once outside a gesture.
TEST_F (RollNoteDeferralTest, ADragStepAsksForTheLayerToBeCompletedOnceThePointerRests)
{
    makeRoll();
    roll->selectedPoints.clear();
    // One note stays behind: the layer is drawn again each step, not shifted.
    for (int id = 1; id <= 23; ++id)
        roll->selectedNoteIds.insert (id);
    roll->zoomX = 2.1f;  // a grid step is not a whole number of pixels: a step needs new images
    int asked = 0;
    roll->setCachedComponentImage (new RepaintsSeen (asked));
    roll->setVisible (true);
    paintNotes();
    settle();
    ASSERT_EQ (roll->noteLayer.deferral.lastWaiting, 0);

    const auto& first = cached (1);
    RollPointer p;
    p.position = p.pressPosition = { roll->beatToX (first.start + first.len * 0.5),
                                     roll->pitchToY (first.getExactPitch()) + roll->getRowHeight() * 0.5f };
    p.modifiers = p.globalModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    roll->beginSelectionMove (p, first.id, false);
    auto q = p;
    q.position.x += roll->getPixelsPerBeat() * 1.25f;
    q.roundedDistance = static_cast<int> (std::lround (q.distanceFromPress()));
    q.largestDistance = q.distanceFromPress();
    roll->dragAt (q);
    asked = 0;
    paintNotes();
    ASSERT_GT (roll->noteLayer.deferral.lastWaiting, 0);
    EXPECT_EQ (asked, 0);
    // The pointer rests with the button down.
    for (int i = 0; i < 200 && asked == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GT (asked, 0);

    roll->releaseAt (q);
    roll->zoomX = 2.3f;  // new images for every note
    asked = 0;
    paintNotes();
    ASSERT_GT (roll->noteLayer.deferral.lastWaiting, 0);
    EXPECT_GT (asked, 0);
    roll->setCachedComponentImage (nullptr);
}

// Images drawn by the chunk helpers while the message thread waits are the ones the message
// thread draws, byte for byte, and the layer painted from them is the same.
using RollSpriteHelpersConcurrency = RollNoteDeferralTest;

using PiecePixels = std::vector<std::pair<juce::Point<int>, std::vector<juce::uint32>>>;

// Each piece of a cached image with its pixels, row by row.
template <typename Pieces>
PiecePixels piecePixels (const Pieces& pieces)
{
    PiecePixels out;
    for (const auto& p : pieces)
    {
        std::vector<juce::uint32> px;
        for (int y = 0; y < p.image.getHeight(); ++y)
            for (int x = 0; x < p.image.getWidth(); ++x)
                px.push_back (p.image.getPixelAt (x, y).getARGB());
        out.emplace_back (p.offset, std::move (px));
    }
    return out;
}

struct Drawn
{
    PiecePixels pieces;
    juce::Point<int> offset;
    bool direct = false, decorated = false;
    std::vector<std::pair<int, float>> lfoTops;
    bool operator== (const Drawn& o) const
    {
        return pieces == o.pieces && offset == o.offset && direct == o.direct && decorated == o.decorated && lfoTops == o.lfoTops;
    }
};

// Each image the helpers drew equals the one the message thread drew alone for the same note.
template <typename ById>
void expectEachAsAlone (const ById& helped, const ById& alone)
{
    for (const auto& [id, drawn] : helped)
    {
        SCOPED_TRACE (id);
        ASSERT_EQ (alone.count (id), 1u);
        EXPECT_TRUE (drawn == alone.at (id));
    }
}

// The drawn images of the roll's cache by note id.
std::map<int, Drawn> drawnImages (const PianoRollEditor& roll)
{
    std::map<int, Drawn> out;
    for (const auto& [note, e] : roll.noteSprites.entries)
    {
        if (e.key.view == 0)
            continue;  // painted once, not drawn
        auto& d = out[e.note->id];
        d.pieces = piecePixels (e.image.pieces);
        d.offset = e.offset;
        d.direct = e.direct;
        d.decorated = e.decorated;
        d.lfoTops = e.lfoTops;
    }
    return out;
}

// The first paint after a zoom paints the bodies while the helpers draw: it stands in for the
// notes at the front of the list, blits the images the helpers drew from the back, and the later
// paints settle to what the message thread draws alone.
TEST_F (RollSpriteHelpersConcurrency, TheBodiesArePaintedWhileTheHelpersDrawFromTheBack)
{
    const auto setUp = [this] {
        makeRoll (96);
        roll->zoomX = 3.0f;
    };
    setUp();
    roll->noteLayer.deferral.minNotes = 1000;
    paintNotes();
    paintNotes();
    const auto alone = drawnImages (*roll);
    const auto paintedAlone = paintNotes();

    struct Case
    {
        const char* name;
        double budgetMs;
    };
    // A budget the helpers spend part of on any machine, and one they never reach.
    for (const auto& c : { Case { "short", 0.3 }, Case { "endless", 1.0e6 } })
    {
        SCOPED_TRACE (c.name);
        setUp();
        auto& d = roll->noteLayer.deferral;
        d.budgetMs = c.budgetMs;
        paintNotes();
        // In paint order, among the notes the helpers may draw, no stand-in follows an image.
        int standInsAfterImage = 0, standIns = 0, images = 0;
        for (const auto* n : roll->passUnselected)
        {
            const float x = roll->beatToX (n->start), w = roll->getPixelsPerBeat() * static_cast<float> (n->len);
            if (noteLabelShown (*roll, *n, x, w))
                continue;
            if (d.waiting.count (n) > 0)
            {
                ++standIns;
                standInsAfterImage += images > 0 ? 1 : 0;
                continue;
            }
            const auto it = roll->noteSprites.entries.find (n);
            if (it == roll->noteSprites.entries.end() || ! it->second.image.isValid())
                continue;
            ++images;
        }
        EXPECT_EQ (standInsAfterImage, 0);
        if (c.budgetMs > 1.0)
        {
            EXPECT_EQ (standIns, 0);
            EXPECT_GE (images, 16);
        }
        expectEachAsAlone (drawnImages (*roll), alone);
        // A paint with no stand-in left (on a busy machine a helper's late image can leave one
        // note standing in once more after the layer first settled).
        settle();
        auto last = paintNotes();
        for (int paints = 0; d.lastWaiting > 0 && paints < 100; ++paints)
            last = paintNotes();
        EXPECT_EQ (d.lastWaiting, 0);
        EXPECT_EQ (maxChannelDifference (last, paintedAlone), 0);
    }
}

TEST_F (RollSpriteHelpersConcurrency, HelpersDrawTheImagesOfTheMessageThreadByteForByte)
{
    const auto images = [this] { return drawnImages (*roll); };
    // Plain notes with their names (left to the message thread) among curves without.
    const auto setUp = [this] {
        makeRoll (48);
        roll->zoomX = 3.0f;
    };

    const auto unselected = [this] {
        std::vector<const NoteData*> notes;
        for (const auto& n : roll->noteCache)
            if (roll->selectedNoteIds.count (n.id) == 0)
                notes.push_back (&n);
        return notes;
    };

    // The message thread alone (a layer of fewer notes than deferred): every image drawn at
    // once on the second paint.
    setUp();
    roll->noteLayer.deferral.minNotes = 1000;
    paintNotes();
    paintNotes();
    const auto alone = images();
    const auto paintedAlone = paintNotes();
    ASSERT_GE (alone.size(), 40u);

    // The helpers: the layer's missing images, drawn while the layer is painted.
    setUp();
    roll->refreshNoteCache();
    auto& d = roll->noteLayer.deferral;
    d.budgetMs = 1.0e6;
    juce::Image canvas (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    const auto notes = unselected();
    roll->noteSprites.view = roll->noteSpriteViewKey();
    d.active = true;
    const int built = drawNoteSpritesOnHelpers (*roll, g, notes);
    d.active = false;
    const auto helped = images();
    EXPECT_GE (built, 16);
    EXPECT_LT (built, static_cast<int> (notes.size()));  // the named notes are left out
    EXPECT_EQ (static_cast<int> (helped.size()), built);
    expectEachAsAlone (helped, alone);
    // The rest are drawn by the first paint; from then on the layer is the message thread's.
    paintNotes();
    EXPECT_EQ (d.lastWaiting, 0);
    EXPECT_EQ (maxChannelDifference (paintNotes(), paintedAlone), 0);
    EXPECT_LE (maxChannelDifference (paintNotes(), paintDirect()), kRounding);

    // A budget of 0 draws nothing on the helpers (one image a paint, as the tests above use).
    setUp();
    roll->refreshNoteCache();
    roll->noteSprites.view = roll->noteSpriteViewKey();
    roll->noteLayer.deferral.active = true;
    EXPECT_EQ (drawNoteSpritesOnHelpers (*roll, g, unselected()), 0);
}

// Gradient designs and expression ribbons, among selected notes: the helpers draw the images
// of the unselected ones as the message thread does, and the layer painted from them is the same.
TEST_F (RollSpriteHelpersConcurrency, HelpersDrawGradientDesignsAndRibbonsAsTheMessageThread)
{
    const auto argb = [] (juce::uint32 c) { return static_cast<std::int32_t> (c); };
    const std::vector<GradientStop> ownStops = { { 0.0f, argb (0xFF1E3A8A) }, { 0.4f, argb (0xFFF97316) }, { 1.0f, argb (0x80FFFFFF) } };
    const auto swell = [] (int i) {
        return CCPointList { CCPoint { 0.0, 0.1 }, CCPoint { 0.3 + 0.01 * (i % 7), 1.0 }, CCPoint { 1.0, 0.2 + 0.02 * (i % 5) } };
    };
    // Plain notes made into ribbons: short enough to carry no name, so none is left out for its text.
    const auto ribbon = [swell] (NoteData& n, int i, int source) {
        n.PP.clear();
        n.LFO.clear();
        n.len = 0.35 + 0.05 * (i % 3);
        (source == 1 ? n.PressP : n.SlideP) = swell (i);
        (source == 1 ? n.prEd : n.slEd) = true;
    };
    struct Case
    {
        const char* name;
        std::function<void (NoteData&, int)> design;
        bool globalPitch = false;
        int widthSource = 0;
    };
    const Case cases[] = {
        { "relative pitch", [] (NoteData& n, int) { n.exprCol = 3; } },
        { "fixed pitch range", [] (NoteData& n, int) { n.exprCol = 3; }, true },
        { "velocity, every preset", [] (NoteData& n, int i) { n.exprCol = 1; n.exprGrad = i % 8; n.vel = 20 + 2 * i; } },
        { "pressure, own stops", [&] (NoteData& n, int i) { n.exprCol = 4; n.ExprGS = ownStops; n.PressP = swell (i); } },
        { "pressure ribbons", [&] (NoteData& n, int i) { ribbon (n, i, 1); }, false, 1 },
        { "slide ribbons with their gradient", [&] (NoteData& n, int i) { ribbon (n, i, 2); n.exprCol = 5; n.exprGrad = i % 8; }, false, 2 },
    };
    auto& settings = AppSettings::getInstance();
    const int savedWidthSource = settings.assignWidthSource;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settings.assignWidthSource = c.widthSource;
        const auto setUp = [&] {
            makeRoll (48, c.design);
            roll->zoomX = 3.0f;
            roll->exprPitchGlobal = c.globalPitch;
            roll->selectedNoteIds = { 3, 8, 13, 30 };
        };
        const auto designed = [&] (const NoteData& n) { return n.exprCol != 0 || hasWidthSourceCurve (n, c.widthSource); };

        // The message thread alone.
        setUp();
        if (c.widthSource != 0)
        {
            ASSERT_GT (roll->getPixelsPerBeat() * 0.35f, 8.0f);  // wide enough to be drawn as ribbons
        }
        roll->noteLayer.deferral.minNotes = 1000;
        paintNotes();
        paintNotes();
        const auto alone = drawnImages (*roll);
        const auto paintedAlone = paintNotes();

        // The helpers, given the unselected notes as the layer's paint gives them.
        setUp();
        roll->refreshNoteCache();
        auto& d = roll->noteLayer.deferral;
        d.budgetMs = 1.0e6;
        // Those the view does not cut and without a name are the helpers'.
        std::vector<const NoteData*> notes;
        int designedNotes = 0;
        const auto content = roll->getRollContentArea();
        for (const auto& n : roll->noteCache)
            if (roll->selectedNoteIds.count (n.id) == 0)
            {
                notes.push_back (&n);
                const float x = roll->beatToX (n.start), w = roll->getPixelsPerBeat() * static_cast<float> (n.len);
                const bool inView = x >= content.getX() && x + w <= content.getRight();
                designedNotes += designed (n) && inView && ! noteLabelShown (*roll, n, x, w) ? 1 : 0;
            }
        ASSERT_GE (designedNotes, 16);
        juce::Image canvas (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (canvas);
        roll->noteSprites.view = roll->noteSpriteViewKey();
        d.active = true;
        const int built = drawNoteSpritesOnHelpers (*roll, g, notes);
        d.active = false;
        const auto helped = drawnImages (*roll);
        EXPECT_EQ (static_cast<int> (helped.size()), built);
        int designedBuilt = 0;
        for (const auto& [id, drawn] : helped)
        {
            SCOPED_TRACE (id);
            ASSERT_EQ (alone.count (id), 1u);
            EXPECT_TRUE (drawn == alone.at (id));
            designedBuilt += designed (cached (id)) ? 1 : 0;
        }
        EXPECT_EQ (designedBuilt, designedNotes);

        // The selected notes and the named ones are drawn by the first paint.
        paintNotes();
        EXPECT_EQ (d.lastWaiting, 0);
        EXPECT_EQ (maxChannelDifference (paintNotes(), paintedAlone), 0);
        EXPECT_LE (maxChannelDifference (paintNotes(), paintDirect()), kRounding);
    }
    settings.assignWidthSource = savedWidthSource;
}

// The helpers draw the images of the quiet point markers beside the note images, as the message
// thread draws them; the first paint after them stamps those images and draws none of them again.
TEST_F (RollSpriteHelpersConcurrency, HelpersDrawTheMarkerImagesOfTheMessageThreadByteForByte)
{
    struct Markers
    {
        PiecePixels pieces;
        juce::Point<int> offset;
        bool direct = false;
        std::uint64_t key = 0;
        bool operator== (const Markers& o) const
        {
            return pieces == o.pieces && offset == o.offset && direct == o.direct && key == o.key;
        }
    };
    const auto markerImages = [this] {
        std::map<int, Markers> out;
        for (const auto& [note, e] : roll->noteSprites.entries)
        {
            if (e.markersKey == 0)
                continue;
            auto& m = out[e.note->id];
            m.pieces = piecePixels (e.markers.pieces);
            m.offset = e.markersOffset;
            m.direct = e.markersDirect;
            m.key = e.markersKey;
        }
        return out;
    };
    // Quiet markers in the accent-2 colouring and in a relative-pitch gradient (its colours come
    // from the helper's own gradients); a point of note 5 is selected, so its markers stay live.
    struct Case
    {
        const char* name;
        std::function<void (NoteData&, int)> design;
        bool accent2 = false;
    };
    const Case cases[] = {
        { "skin colours", {}, false },
        { "accent 2", {}, true },
        { "relative pitch", [] (NoteData& n, int) { n.exprCol = 3; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto setUp = [&] {
            makeRoll (48, c.design);
            roll->zoomX = 3.0f;
            roll->pointMarks.accent2Colouring = c.accent2;
        };

        // The message thread alone.
        setUp();
        roll->noteLayer.deferral.minNotes = 1000;
        paintNotes();
        paintNotes();
        const auto alone = markerImages();
        const auto paintedAlone = paintNotes();

        // The helpers, given the unselected notes.
        setUp();
        roll->refreshNoteCache();
        auto& d = roll->noteLayer.deferral;
        d.budgetMs = 1.0e6;
        std::vector<const NoteData*> notes;
        for (const auto& n : roll->noteCache)
            if (roll->selectedNoteIds.count (n.id) == 0)
                notes.push_back (&n);
        juce::Image canvas (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (canvas);
        roll->noteSprites.view = roll->noteSpriteViewKey();
        d.active = true;
        const int built = drawNoteSpritesOnHelpers (*roll, g, notes);
        d.active = false;
        ASSERT_GE (built, 16);
        const auto helped = markerImages();
        EXPECT_GE (helped.size(), 8u);
        EXPECT_EQ (helped.count (5), 0u);
        std::map<const NoteData*, std::vector<juce::Image>> helpedImages;
        for (const auto& [note, e] : roll->noteSprites.entries)
            if (e.markersKey != 0)
                for (const auto& p : e.markers.pieces)
                    helpedImages[note].push_back (p.image);
        expectEachAsAlone (helped, alone);

        // The first paint stamps the helpers' images as they are and completes the layer.
        paintNotes();
        EXPECT_EQ (d.lastWaiting, 0);
        for (const auto& [note, images] : helpedImages)
        {
            SCOPED_TRACE (note->id);
            const auto* e = roll->noteSprites.find (note);
            ASSERT_NE (e, nullptr);
            ASSERT_EQ (e->markers.pieces.size(), images.size());
            for (size_t k = 0; k < images.size(); ++k)
                EXPECT_TRUE (e->markers.pieces[k].image == images[k]);
        }
        EXPECT_EQ (maxChannelDifference (paintNotes(), paintedAlone), 0);
        EXPECT_LE (maxChannelDifference (paintNotes(), paintDirect()), kRounding);
    }
}

// With nothing drawn between them, the layer blends the markers' images in the bodies' pass: each
// paint after a zoom, stand-ins and the helpers' images among them, is the one that blends the
// markers in a pass of their own, byte for byte; a note's live markers are drawn among them.
TEST_F (RollSpriteHelpersConcurrency, MarkersBlendedWithTheBodiesPaintAsInAPassOfTheirOwn)
{
    struct Case
    {
        const char* name;
        double budgetMs;
        std::function<void (NoteData&, int)> design;
    };
    // One image a paint on the message thread, and every image drawn on the helpers at once.
    const Case cases[] = {
        { "a few each paint", 0.0, {} },
        { "helpers", 1.0e6, {} },
        { "helpers, relative pitch", 1.0e6, [] (NoteData& n, int) { n.exprCol = 3; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto paints = [&] (bool join) {
            makeRoll (96, c.design);
            roll->selectedNoteIds.clear();  // no selected body between the bodies and the markers
            roll->zoomX = 3.0f;
            roll->noteLayer.deferral.budgetMs = c.budgetMs;
            roll->noteLayer.blits.joinMarkers = join;
            std::vector<juce::Image> out { paintNotes() };
            while (roll->noteLayer.deferral.lastWaiting > 0 && out.size() < 200)
                out.push_back (paintNotes());
            out.push_back (paintNotes());
            return out;
        };
        const auto joined = paints (true);
        const auto apart = paints (false);
        ASSERT_EQ (joined.size(), apart.size());
        for (size_t i = 0; i < joined.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (maxChannelDifference (joined[i], apart[i]), 0);
        }
        EXPECT_LE (maxChannelDifference (joined.back(), paintDirect()), kRounding);
    }
}

} // namespace
} // namespace tq::test
