// Note images kept through a pass and blended together in bands of rows, on helper threads or
// not, give the bytes of blitting them one by one: for every clip and target, with bands that
// cut through images, images whose order matters, and other drawing between them.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollImageCompare.h"
#include "pianoroll/paint/notes/RollSpriteBlits.h"
#include "pianoroll/paint/notes/RollSpritePieces.h"

#include "app/ExactBlend.h"
#include "files/NoteFixtures.h"

#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tq::test
{
namespace
{

// Random premultiplied pixels with transparent and opaque runs.
juce::Image randomImage (int w, int h, unsigned seed)
{
    std::mt19937 random (seed);
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto v = static_cast<juce::uint32> (random());
            auto alpha = static_cast<juce::uint8> (v >> 24);
            if ((x / 4 + y) % 6 == 0)
                alpha = 0;
            else if ((x / 3 + y) % 5 == 0)
                alpha = 255;
            juce::PixelARGB p (alpha, static_cast<juce::uint8> (v), static_cast<juce::uint8> (v >> 8),
                               static_cast<juce::uint8> (v >> 16));
            p.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (bd.getPixelPointer (x, y)) = p;
        }
    return image;
}

struct Placed
{
    const SpritePieces* sprite;
    juce::Point<int> at;
};

TEST (SpriteBlitsConcurrency, BandsOnHelpersGiveTheBytesOfBlitsOneByOne)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> state;
        juce::Image::PixelFormat target = juce::Image::ARGB;
        bool layer = false;  // the state opens a transparency layer, closed after the blits
        bool kept = true;    // the blits are blended here, not by the framework
    };
    const Case cases[] = {
        { "whole", [] (juce::Graphics&) {} },
        { "rectangles with holes", [] (juce::Graphics& g) {
              g.reduceClipRegion (3, 4, 170, 110);
              g.excludeClipRegion ({ 30, 20, 17, 9 });
              g.excludeClipRegion ({ 61, 0, 3, 200 });
          } },
        { "origin", [] (juce::Graphics& g) { g.setOrigin ({ -9, 7 }); } },
        { "beyond the edges", [] (juce::Graphics& g) { g.setOrigin ({ 120, -40 }); } },
        { "empty clip", [] (juce::Graphics& g) { g.reduceClipRegion (500, 500, 10, 10); } },
        { "transparency layer", [] (juce::Graphics& g) {
              g.reduceClipRegion (11, 5, 150, 100);
              g.beginTransparencyLayer (0.6f);
          }, juce::Image::ARGB, true },
        { "opaque target", [] (juce::Graphics&) {}, juce::Image::RGB },
        { "path clip", [] (juce::Graphics& g) {
              juce::Path clip;
              clip.addEllipse (10.3f, 4.7f, 150.5f, 100.2f);
              g.reduceClipRegion (clip);
          }, juce::Image::ARGB, false, false },
        { "scaled", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); },
          juce::Image::ARGB, false, false },
    };

    // Sprites taller than a band, blitted over each other in an order that shows.
    std::vector<SpritePieces> sprites;
    for (unsigned k = 0; k < 5; ++k)
        sprites.push_back (SpritePieces::cut (randomImage (23 + 9 * static_cast<int> (k), 61 - 8 * static_cast<int> (k), 3 + k),
                                              { 0, 0, 23 + 9 * static_cast<int> (k), 61 - 8 * static_cast<int> (k) }));
    std::vector<Placed> blits;
    std::mt19937 random (5);
    for (int i = 0; i < 60; ++i)
        blits.push_back ({ &sprites[static_cast<size_t> (i) % sprites.size()],
                           { static_cast<int> (random() % 200) - 30, static_cast<int> (random() % 150) - 30 } });

    // Between the blits: a translucent fill, and a clip of its own for a few of them.
    const auto between = [] (juce::Graphics& g, int i, SpriteBlits* kept, const std::function<void()>& next) {
        if (i == 25)
        {
            if (kept != nullptr)
                kept->flushFor (g);
            g.setColour (juce::Colour (0x80346ad2));
            g.fillRect (juce::Rectangle<float> (20.3f, 10.0f, 90.0f, 70.6f));
        }
        if (i >= 40 && i < 44)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (40, 30, 80, 50);
            next();
            return;
        }
        next();
    };

    for (const auto& c : cases)
        for (const size_t helpersFrom : { size_t { 0 }, std::numeric_limits<size_t>::max() })
        {
            SCOPED_TRACE (juce::String (c.name) + (helpersFrom == 0 ? ", on helpers" : ", on one thread"));
            juce::Image expected (c.target, 180, 130, true, juce::SoftwareImageType());
            {
                juce::Graphics g (expected);
                g.drawImageAt (randomImage (180, 130, 11), 0, 0);
            }
            auto actual = expected.createCopy();

            const auto paint = [&] (juce::Image& target, SpriteBlits* kept) {
                juce::Graphics g (target);
                c.state (g);
                g.setOpacity (0.3f);
                {
                    std::optional<SpriteBlits::Scope> scope;
                    if (kept != nullptr)
                        scope.emplace (*kept, g);
                    for (int i = 0; i < static_cast<int> (blits.size()); ++i)
                        between (g, i, kept, [&] {
                            const auto& b = blits[static_cast<size_t> (i)];
                            if (kept != nullptr)
                                return kept->draw (g, *b.sprite, b.at.x, b.at.y);
                            juce::Graphics::ScopedSaveState save (g);
                            g.setOpacity (1.0f);
                            for (const auto& p : b.sprite->pieces)
                                g.drawImageAt (p.image, b.at.x + p.offset.x, b.at.y + p.offset.y);
                        });
                }
                if (c.layer)
                    g.endTransparencyLayer();
            };
            paint (expected, nullptr);
            SpriteBlits kept;
            kept.minPixelsForHelpers = helpersFrom;
            paint (actual, &kept);

            juce::String where;
            EXPECT_TRUE (sameBytes (actual, expected, where)) << where;
            const bool blended = c.kept && std::string (c.name) != "empty clip";
            EXPECT_EQ (kept.flushes > 1, blended);
            EXPECT_EQ (kept.flushesOnHelpers > 0, blended && helpersFrom == 0);
        }
}

// The roll's note pass with its blits blended on helpers paints what drawing every image through
// the framework one by one paints: with handles and direct markers between the images, with
// stand-ins for notes whose images are not drawn yet, and inside the solo layer.
class SpriteBlitsConcurrencyRoll : public RollTest
{
protected:
    void makeDenseRoll()
    {
        NoteList notes;
        std::mt19937 random (9);
        for (int i = 0; i < 300; ++i)
        {
            auto n = makeNote (48 + static_cast<int> (random() % 24), (random() % 240) / 4.0, 1.0 + (random() % 12) / 4.0);
            for (int k = 0; k < 8; ++k)
            {
                PitchPoint p { k / 7.0, std::sin (k * 0.9 + i) * 1.5 };
                p.hix = -0.03;
                p.hox = 0.03;
                p.hiy = 0.4;
                p.hoy = -0.4;
                n.PP.push_back (p);
            }
            notes.push_back (n);
        }
        roll = makeWholePixelRoll (seq, std::move (notes), 50.0f);
        roll->setTool (kToolPencil);
        roll->noteLayer.deferral.minNotes = 0;
        roll->refreshNoteCache();
    }

    juce::Image paintOneByOne()
    {
        const ScopedFrameworkFills framework;
        return paintNotes();
    }
};

TEST_F (SpriteBlitsConcurrencyRoll, NotePassBlendedOnHelpersMatchesBlitsOneByOne)
{
    struct Case
    {
        const char* name;
        std::function<void (PianoRollEditor&)> change;
        bool cold = false;  // the images are dropped before each paint and all but one stand in
    };
    const Case cases[] = {
        { "warm", [] (PianoRollEditor&) {} },
        { "points selected on unselected notes", [] (PianoRollEditor& r) { r.selectedPoints = { { 7, 2 }, { 120, 0 }, { 251, 5 } }; } },
        { "selection", [] (PianoRollEditor& r) { r.selectedNoteIds = { 3, 40, 41, 200 }; } },
        { "solo", [this] (PianoRollEditor&) {
              auto n = cached (60);
              n.solo = true;
              seq.replaceNote (60, n);
          } },
        { "stand-ins", [] (PianoRollEditor&) {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeDenseRoll();
        c.change (*roll);
        roll->noteLayer.blits.minPixelsForHelpers = 0;
        // Every image drawn at once, then the markers' images with the layer's own drawing.
        roll->noteLayer.deferral.budgetMs = 1.0e9;
        roll->noteLayer.deferral.enabled = false;
        paintNotes();
        paintNotes();
        roll->noteLayer.deferral.enabled = true;
        paintNotes();
        // No time for a second image: the rest stand in, the same notes in both paints.
        roll->noteLayer.deferral.budgetMs = c.cold ? 0.0 : 1.0e9;
        if (c.cold)
            roll->noteSprites.clear();
        const auto expected = paintOneByOne();
        if (c.cold)
            roll->noteSprites.clear();
        const int onHelpers = roll->noteLayer.blits.flushesOnHelpers;
        const int standIns = roll->noteLayer.deferral.standIns;
        const auto actual = paintNotes();
        EXPECT_GT (roll->noteLayer.blits.flushesOnHelpers, onHelpers);
        EXPECT_EQ (roll->noteLayer.deferral.standIns > standIns, c.cold);
        EXPECT_EQ (maxChannelDifference (actual, expected), 0);
    }
}

} // namespace
} // namespace tq::test
