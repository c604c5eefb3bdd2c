// A slow note layer is built into its image over several paints, each drawing the next notes of
// its run of bands: the finished layer has the bytes of the layer drawn into its image at once,
// at every scale, after a change of the view in the middle of a build too; a layer whose notes
// are not drawn in one run is finished by its first paint; a new build's first piece keeps to
// its budget whatever rate the last view measured.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollImageCompare.h"
#include "pianoroll/paint/notes/RollNoteBands.h"
#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Overlapping notes with jagged curves of 16 points across each other's rows, every ninth with an
// LFO segment.
NoteList crowdNotes()
{
    NoteList notes;
    juce::Random random (77);
    for (int i = 0; i < 160; ++i)
    {
        NoteData n;
        n.nn = 52 + random.nextInt (24);
        n.start = random.nextDouble() * 40.0;
        n.len = 1.0 + random.nextDouble() * 6.0;
        n.vel = 30 + random.nextInt (90);
        for (int k = 0; k < 16; ++k)
            n.PP.push_back ({ k / 15.0, (k % 2 == 0 ? -1.0 : 1.0) * (0.5 + random.nextDouble() * 2.5) });
        if (i % 9 == 4)
        {
            NoteLfo lfo;
            lfo.t0 = 0.3;
            lfo.t1 = 0.7;
            lfo.cy = 3.0;
            for (int k = 0; k <= 16; ++k)
                lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 16.0, std::sin (k * 0.9) });
            n.LFO.push_back (lfo);
        }
        notes.push_back (n);
    }
    return notes;
}

class RollNoteLayerPiecesConcurrencyTest : public RollTest
{
protected:
    void TearDown() override
    {
        noteBandSettings = {};
        RollTest::TearDown();
    }

    // A roll of the crowd with its note layer on and the notes drawn without their images; in
    // pieces, every new layer is built in pieces of about `minItems` notes a paint.
    void makeRoll (bool inPieces, double minItems = 12.0)
    {
        roll = makeWholePixelRoll (seq, crowdNotes(), 56.0f);
        roll->zoomY = 10.0f;
        roll->noteLayer.enabled = true;
        roll->noteSprites.enabled = false;
        auto& pieces = roll->noteLayer.pieces;
        pieces.enabled = inPieces;
        pieces.slowMs = -1.0;
        pieces.budgetMs = 0.0;
        pieces.minItems = minItems;
        roll->refreshNoteCache();
    }

    juce::Image paint (float scale) { return paintNotesScaled (*roll, scale); }

    // Paints until no build is left; the paints it took.
    int paintUntilBuilt (float scale, juce::Image& last)
    {
        int paints = 0;
        do
        {
            last = paint (scale);
            ++paints;
        } while (roll->noteLayer.pieces.key != 0 && paints < 200);
        return paints;
    }

    // The layer drawn at once into its image (its second paint), and that image.
    std::pair<juce::Image, juce::Image> drawnAtOnce (float scale)
    {
        paint (scale);
        const int builds = roll->noteLayer.cache.builds;
        auto shown = paint (scale);
        EXPECT_EQ (roll->noteLayer.cache.builds, builds + 1);
        return { shown, roll->noteLayer.cache.image.createCopy() };
    }

    void expectSame (const juce::Image& a, const juce::Image& b)
    {
        const bool same = sameBytes (a, b);
        EXPECT_TRUE (same);
        if (! same)
            maxChannelDifference (a, b);  // traces where
    }
};

} // namespace

TEST_F (RollNoteLayerPiecesConcurrencyTest, FinishedLayerHasTheBytesOfTheLayerDrawnAtOnce)
{
    noteBandSettings.bands = 5;
    noteBandSettings.minRun = 1;
    for (const float scale : { 1.0f, 1.25f, 2.0f })
    {
        SCOPED_TRACE (::testing::Message() << "scale " << scale);
        makeRoll (false);
        const auto [shown, layer] = drawnAtOnce (scale);

        makeRoll (true);
        const auto first = paint (scale);
        EXPECT_NE (roll->noteLayer.pieces.key, 0u);
        EXPECT_FALSE (sameBytes (first, shown));  // part of the notes only
        juce::Image last;
        const int paints = 1 + paintUntilBuilt (scale, last);
        EXPECT_GT (paints, 5);
        EXPECT_EQ (roll->noteLayer.pieces.paints, paints - 1);
        EXPECT_EQ (roll->noteLayer.pieces.builds, 1);
        expectSame (roll->noteLayer.cache.image, layer);
        expectSame (last, shown);
        // The finished image stands in for the drawing from now on.
        const int builds = roll->noteLayer.cache.builds;
        expectSame (paint (scale), shown);
        EXPECT_EQ (roll->noteLayer.cache.builds, builds);
    }
}

TEST_F (RollNoteLayerPiecesConcurrencyTest, FirstPieceOfANewViewKeepsToItsBudgetAfterAFastView)
{
    // A rate measured where items were cheap (a view with few notes in each band, say) would let
    // the first slice of the new view take every note at once.
    makeRoll (true, 16.0);
    auto& pieces = roll->noteLayer.pieces;
    pieces.budgetMs = 1.0;
    pieces.msPerItem = 1.0e-6;
    paint (1.0f);
    EXPECT_NE (pieces.key, 0u) << "the whole layer was drawn in its first paint";
    EXPECT_FALSE (pieces.waiting.empty());
    juce::Image last;
    paintUntilBuilt (1.0f, last);
    EXPECT_EQ (pieces.builds, 1);
}

TEST_F (RollNoteLayerPiecesConcurrencyTest, ViewChangedDuringABuildStartsItAgain)
{
    noteBandSettings.bands = 4;
    noteBandSettings.minRun = 1;
    const auto moved = [this] {
        roll->zoomX = 2.5f;
        roll->viewStartBeat = 3.0f;
    };
    makeRoll (false);
    moved();
    const auto [shown, layer] = drawnAtOnce (1.0f);

    makeRoll (true);
    paint (1.0f);
    paint (1.0f);
    const auto keyBefore = roll->noteLayer.pieces.key;
    ASSERT_NE (keyBefore, 0u);
    moved();
    paint (1.0f);
    EXPECT_NE (roll->noteLayer.pieces.key, keyBefore);
    juce::Image last;
    paintUntilBuilt (1.0f, last);
    EXPECT_EQ (roll->noteLayer.pieces.builds, 1);
    expectSame (roll->noteLayer.cache.image, layer);
    expectSame (last, shown);
}

// Notes that are not drawn in one run of bands (a selected note, a run too short for bands) are
// drawn into the image at once, whatever the pieces' budget.
TEST_F (RollNoteLayerPiecesConcurrencyTest, LayerNotDrawnInOneRunIsFinishedByItsFirstPaint)
{
    struct Case
    {
        const char* name;
        bool select;
        size_t minRun;
    };
    const Case cases[] = { { "a selected note", true, 1 }, { "no bands", false, 100000 } };
    noteBandSettings.bands = 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        noteBandSettings.minRun = c.minRun;
        makeRoll (false);
        if (c.select)
            roll->selectedNoteIds = { 5 };
        const auto [shown, layer] = drawnAtOnce (1.0f);

        makeRoll (true);
        if (c.select)
            roll->selectedNoteIds = { 5 };
        const auto first = paint (1.0f);
        EXPECT_EQ (roll->noteLayer.pieces.key, 0u);
        EXPECT_EQ (roll->noteLayer.pieces.paints, 0);
        expectSame (roll->noteLayer.cache.image, layer);
        expectSame (first, shown);
    }
}

} // namespace tq::test
