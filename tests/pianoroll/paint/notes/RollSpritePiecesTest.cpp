// A drawn image cut into pieces blits exactly as the whole image does, on any background and
// clip, while the pieces leave out the empty area around scattered shapes.

#include "pianoroll/paint/notes/RollSpritePieces.h"

#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <utility>

namespace tq::test
{
namespace
{

// The image starts fully transparent, so any pixel with non-zero alpha afterwards was touched by
// `draw`; the covered-pixel count in the first test rests on that.
juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    draw (g);
    return image;
}

// A background no blend leaves unchanged by accident.
juce::Image background (int w, int h)
{
    // Left uncleared because the loop writes every pixel. Alpha runs from 128 to 255, so the blits
    // also land on partly transparent pixels: at (100, 60) it is 128 + 160 % 128 = 160.
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (x * 7), static_cast<juce::uint8> (y * 5),
                                                  static_cast<juce::uint8> (x * y), static_cast<juce::uint8> (128 + (x + y) % 128)));
    return image;
}

// Gives the uncut reference for the pieces. Drawing at the negated corner puts the area's top left
// at (0, 0), and the transparent target lets the pixels arrive without any blend of their own.
juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image out (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (out);
    g.drawImageAt (image, -area.getX(), -area.getY());
    return out;
}

struct Shape
{
    const char* name;
    std::function<void (juce::Graphics&)> draw;
    // The box is the tight one around the covered pixels, not the image or the cut area. 1.0 asks
    // for no saving, only that the pieces don't outgrow the box.
    double largestShare;  // the pieces' pixels at most this share of the covered box
};

TEST (SpritePieces, PiecesBlitExactlyAsTheWholeImage)
{
    const Shape shapes[] = {
        { "three rings", [] (juce::Graphics& g) {
              // The rings sit at heights 9.8, 26 and 41, so their common box is about 115 by 42
              // pixels and nearly empty. A single piece around all three would break the 0.25
              // limit.
              g.setColour (juce::Colours::orange.withAlpha (0.6f));
              for (const float x : { 6.0f, 60.0f, 110.0f })
                  g.drawEllipse (x, 8.0f + x * 0.3f, 9.0f, 9.0f, 1.6f);
          }, 0.25 },
        { "swinging stroke", [] (juce::Graphics& g) {
              juce::Path p;
              p.startNewSubPath (4.0f, 50.0f);
              p.cubicTo (40.0f, -20.0f, 80.0f, 90.0f, 120.0f, 6.0f);
              g.setGradientFill (juce::ColourGradient (juce::Colours::cyan, 0.0f, 0.0f, juce::Colours::red, 128.0f, 0.0f, false));
              g.strokePath (p, juce::PathStrokeType (5.0f));
          }, 0.7 },
        { "full box", [] (juce::Graphics& g) {
              g.setColour (juce::Colours::green.withAlpha (0.3f));
              g.fillRect (10, 10, 100, 40);
          }, 1.0 },
        { "one pixel", [] (juce::Graphics& g) { g.setColour (juce::Colours::white); g.fillRect (70, 33, 1, 1); }, 1.0 },
        { "nothing", [] (juce::Graphics&) {}, 1.0 },
    };
    for (const auto& shape : shapes)
    {
        const auto image = drawn (128, 64, shape.draw);
        // The area starts at (2, 1) rather than at the image's corner, so mixing up area and image
        // coordinates shows as wrong pixels.
        const juce::Rectangle<int> area (2, 1, 124, 62);
        const auto sprite = SpritePieces::cut (image, area);

        // Every covered pixel is in exactly one piece, with its value; pieces hold no other pixel.
        std::set<std::pair<int, int>> seen;
        // The start values lie outside the 128 by 64 image, so the first covered pixel replaces
        // all four. With nothing covered they stay as they are and describe no box.
        int covered = 0, x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    ++covered, x0 = std::min (x0, x), x1 = std::max (x1, x), y0 = std::min (y0, y), y1 = std::max (y1, y);
        int inPieces = 0;
        for (const auto& piece : sprite.pieces)
            for (int y = 0; y < piece.image.getHeight(); ++y)
                for (int x = 0; x < piece.image.getWidth(); ++x)
                {
                    // Piece offsets count from the area's corner. With an offset of (10, 5), pixel
                    // (3, 2) of the piece is image pixel (2 + 10 + 3, 1 + 5 + 2) = (15, 8).
                    const int ix = area.getX() + piece.offset.x + x, iy = area.getY() + piece.offset.y + y;
                    // Transparent pixels are entered too, so pieces may not share even an empty
                    // pixel. An overlap at a translucent pixel would blend it twice.
                    ASSERT_TRUE (seen.emplace (ix, iy).second) << shape.name << ": pieces overlap at " << ix << ", " << iy;
                    ASSERT_EQ (piece.image.getPixelAt (x, y).getARGB(), image.getPixelAt (ix, iy).getARGB()) << shape.name;
                    inPieces += piece.image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
                }
        // The pieces are disjoint and match the image by now, so a lower count means that a
        // covered pixel was left out.
        EXPECT_EQ (inPieces, covered) << shape.name;
        EXPECT_EQ (sprite.isValid(), covered > 0) << shape.name;
        // Without this guard the empty shape would be measured against (-1 - 1000 + 1) squared, a
        // limit of a million pixels that means nothing.
        if (covered > 0) {
            EXPECT_LE (static_cast<double> (sprite.pixels()), shape.largestShare * (x1 - x0 + 1) * (y1 - y0 + 1)) << shape.name;
        }

        // Blitted at an offset onto a background, under a clip with soft edges, at a context
        // opacity the blit ignores: the same pixels as the whole area.
        for (const bool clipped : { false, true })
        {
            // `createCopy` gives `actual` pixels of its own. Plain assignment of a juce::Image
            // shares them, and both blits would then land in one image.
            auto expected = background (160, 100), actual = expected.createCopy();
            const auto whole = copyOf (image, area);
            const auto blit = [&] (juce::Image& target, const std::function<void (juce::Graphics&)>& draw) {
                juce::Graphics g (target);
                if (clipped)
                {
                    juce::Path clip;
                    clip.addEllipse (20.3f, 9.7f, 101.5f, 70.2f);
                    g.reduceClipRegion (clip);
                }
                // The reference below has to set the opacity back to 1, while `drawAt` is called
                // with 0.4 still in force and must come out the same. The empty sprite goes
                // through here as well and must leave the background alone.
                g.setOpacity (0.4f);
                draw (g);
            };
            blit (expected, [&] (juce::Graphics& g) { g.setOpacity (1.0f); g.drawImageAt (whole, 17, 13); });
            blit (actual, [&] (juce::Graphics& g) { sprite.drawAt (g, 17, 13); });
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    ASSERT_EQ (actual.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                        << shape.name << (clipped ? " clipped" : "") << " at " << x << ", " << y;
        }
    }
}

// Raw pixels of any value, some runs fully transparent and some opaque, with row lengths that
// are not a multiple of four.
juce::Image randomPixels (int w, int h, unsigned seed)
{
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random (seed);
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto v = static_cast<juce::uint32> (random());
            // Zero wins where both patterns meet. In row 0, x 0 to 4 is cleared, although x 0 to 2
            // also fits the opaque pattern, and x 15 to 17 becomes opaque.
            if ((x / 5 + y) % 7 == 0)
                v = 0;
            else if ((x / 3 + y) % 5 == 0)
                v |= 0xff000000u;
            *reinterpret_cast<juce::uint32*> (bd.getPixelPointer (x, y)) = v;
        }
    return image;
}

// The pieces blit straight into the renderer's image where it clips to rectangles: byte for
// byte what the framework's image drawing gives, for every clip, origin, layer and target.
TEST (SpritePieces, BlitIntoTheRendererMatchesTheFrameworkByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> state;
        juce::Image::PixelFormat target = juce::Image::ARGB;
        bool layer = false;  // the state opens a transparency layer, closed after the blits
    };
    const Case cases[] = {
        { "whole", [] (juce::Graphics&) {} },
        { "rectangles with holes", [] (juce::Graphics& g) {
              g.reduceClipRegion (3, 4, 120, 80);
              g.excludeClipRegion ({ 30, 20, 17, 9 });
              // Taller than the target, so it splits the clip into separate left and right parts,
              // x 3 to 60 and x 64 to 122.
              g.excludeClipRegion ({ 61, 0, 3, 200 });
          } },
        { "origin", [] (juce::Graphics& g) { g.setOrigin ({ -9, 7 }); } },
        { "beyond the edges", [] (juce::Graphics& g) { g.setOrigin ({ 120, -40 }); } },
        { "transparency layer", [] (juce::Graphics& g) {
              g.reduceClipRegion (11, 5, 90, 70);
              g.beginTransparencyLayer (0.6f);
          }, juce::Image::ARGB, true },
        { "path clip", [] (juce::Graphics& g) {
              juce::Path clip;
              clip.addEllipse (10.3f, 4.7f, 110.5f, 80.2f);
              g.reduceClipRegion (clip);
          } },
        { "scaled", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
        { "half pixel", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (0.5f, 0.0f)); } },
        { "opaque target", [] (juce::Graphics&) {}, juce::Image::RGB },
    };
    const auto sprite = SpritePieces::cut (randomPixels (61, 47, 7), { 0, 0, 61, 47 });
    // Both paints go through the same pieces, so an empty sprite would draw nothing in either and
    // every case would pass without testing anything.
    ASSERT_TRUE (sprite.isValid());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bg = randomPixels (150, 100, 11);
        juce::Image expected (c.target, 150, 100, true, juce::SoftwareImageType()), actual;
        {
            juce::Graphics g (expected);
            g.drawImageAt (bg, 0, 0);
        }
        // Copied only once the background is in, so both paints start from equal bytes, also where
        // the RGB target has dropped the alpha.
        actual = expected.createCopy();
        const auto paint = [&] (juce::Image& target, const std::function<void (juce::Graphics&, juce::Point<int>)>& draw) {
            juce::Graphics g (target);
            c.state (g);
            g.setOpacity (0.3f);
            // The second position overlaps the first, so blits also blend over earlier ones. The
            // third hangs over the left and bottom edges: x from -20, and rows 70 to 116 of a
            // target 100 high.
            for (const juce::Point<int> at : { juce::Point<int> (5, 6), { 40, 31 }, { -20, 70 } })
                draw (g, at);
            // The layer reaches the target only when it is closed, so this has to follow the last
            // blit and come before the images are compared.
            if (c.layer)
                g.endTransparencyLayer();
        };
        // Draws the same pieces, not the uncut image, so only the way of blitting differs between
        // the two paints. The saved state brings the 0.3 opacity back after each position.
        paint (expected, [&] (juce::Graphics& g, juce::Point<int> at) {
            juce::Graphics::ScopedSaveState save (g);
            g.setOpacity (1.0f);
            for (const auto& p : sprite.pieces)
                g.drawImageAt (p.image, at.x + p.offset.x, at.y + p.offset.y);
        });
        paint (actual, [&] (juce::Graphics& g, juce::Point<int> at) { sprite.drawAt (g, at.x, at.y); });
        juce::String where;
        EXPECT_TRUE (sameBytes (actual, expected, where)) << where;
    }
}

} // namespace
} // namespace tq::test
