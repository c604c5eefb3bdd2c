// After a zoom the note layer draws the note images it has time for and stands in for the rest;
// the roll repaints until every image is drawn, and the settled paint shows what drawing every
// note directly shows, point markers stamped from their images included.

#include "pianoroll/core/RollFixture.h"
#include "RollImageCompare.h"

#include "app/Theme.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SkinChoice.h"

#include <cmath>
#include <functional>
#include <utility>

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
    // and an LFO segment, their curves crossing the rows of their neighbours.
    void makeRoll()
    {
        NoteList notes;
        for (int i = 0; i < 24; ++i)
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

} // namespace
} // namespace tq::test
