/*
 * Paints the same scene twice over identical backgrounds, once through the functions of
 * app/ExactBlend.h and once through the framework's own calls, and compares the resulting image
 * bytes. A shared table of operations holds the drawing, and a flag passed to each operation picks
 * the path. The parameterised test runs the table under different pixel formats, origins, clips, a
 * layer and a scale. Separate tests cover fills at each alpha, which image blits are taken or
 * refused, and painting under an empty clip.
 */
#include "app/ExactBlend.h"
#include "support/ImageBytes.h"
#include "support/WideRgbPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace tq
{
namespace
{

enum class Pixels { argb, rgb, wideRgb };

// Two calls with the same kind and size have to give the same bytes: the tests paint on one copy,
// then compare it with another copy that was painted differently or not at all.
juce::Image makeImage (Pixels kind, int w, int h)
{
    // The image takes shared ownership of the new pixel object, so nothing here deletes it. The
    // other two kinds name the software image type, which keeps their pixels in ordinary memory,
    // and are not cleared on creation.
    juce::Image image = kind == Pixels::wideRgb ? juce::Image (new test::WideRgbPixels (w, h))
                                                : juce::Image (kind == Pixels::argb ? juce::Image::ARGB : juce::Image::RGB, w, h, false,
                                                               juce::SoftwareImageType());
    test::fillBusy (image, 12345u);
    return image;
}

using tq::test::bytesOf;

// One drawing setup under which the whole operation table runs. The instances below are
// initialised by position, so reordering these fields means reordering them too.
struct Context
{
    const char* name;
    Pixels pixels;
    // Applied before the clip, so the clip rectangles count from this point. With origin (7, -3),
    // the rectangle (0, 0, 50, 40) covers device columns 7 to 56 and rows -3 to 36, of which rows
    // 0 to 36 are on the image.
    juce::Point<int> origin;
    std::vector<juce::Rectangle<int>> clip;  // empty: the whole image
    juce::Rectangle<int> excluded;
    bool layer;   // inside a transparency layer
    float scale;  // an added scale: the framework paints
    // The answer expected from exactBlendApplies. It does not choose a path: where it is false the
    // exact functions are still called and must still match the framework's bytes.
    bool fast;    // the fast path applies
};

using Paint = std::function<void (juce::Graphics&, bool exact)>;

// One drawing in both forms. Both branches of a paint must use the same geometry, colours and
// order, or the byte comparison fails for reasons unrelated to blending.
struct Operation
{
    const char* name;
    Paint paint;
};

// Gives the blits every sort of source pixel: clear corners outside the ellipse, antialiased
// edges, a gradient whose alpha falls from 0xF0 to 0x20, and an opaque white block.
juce::Image sprite()
{
    juce::Image image (juce::Image::ARGB, 37, 23, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF0FF8000), 0.0f, 0.0f, juce::Colour (0x2000C0FF), 37.0f, 23.0f, false));
    g.fillEllipse (1.5f, 0.5f, 34.0f, 22.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (10, 10, 5, 3);
    return image;
}

// Built on the first call and shared by later ones. The contexts draw on 120 by 100 pixels, and
// several shapes reach past those edges to exercise clipping.
const std::vector<Operation>& operations()
{
    // Static, so the lambdas below can use it without capturing it, and it stays alive as long as
    // they do.
    static const auto picture = sprite();
    static const std::vector<Operation> ops {
        { "translucent rect", [] (juce::Graphics& g, bool exact) {
              // Spans x from -7 to 124, so the fill is cut at both the left and the right edge of
              // a 120 pixel wide image.
              const juce::Rectangle<int> r (-7, 5, 131, 61);
              const juce::Colour c (0xCC0A0F1A);
              if (exact) exactFillRect (g, r, c); else { g.setColour (c); g.fillRect (r); }
          } },
        { "opaque rect", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<int> r (30, 2, 17, 90);
              const juce::Colour c (0xFF334155);
              if (exact) exactFillRect (g, r, c); else { g.setColour (c); g.fillRect (r); }
          } },
        { "fill all", [] (juce::Graphics& g, bool exact) {
              const juce::Colour c (0xB8000208);
              if (exact) exactFillAll (g, c); else g.fillAll (c);
          } },
        { "image blits", [] (juce::Graphics& g, bool exact) {
              // whole pixels, offsets the renderer rounds to them or resamples, and a scale a
              // scaled context undoes
              for (const auto& place : { juce::AffineTransform::translation (41.0f, 17.0f), juce::AffineTransform::translation (-9.1f, 80.05f),
                                         juce::AffineTransform::translation (70.5f, 3.0f), juce::AffineTransform::translation (-3.0f, -4.1f),
                                         juce::AffineTransform::scale (0.5f).translated (20.25f, 30.5f),
                                         juce::AffineTransform::scale (0.8f).translated (60.0f, 55.0f) })
                  if (! exact || ! exactTryBlitImage (g, picture, place))
                      g.drawImageTransformed (picture, place);
          } },
        { "image", [] (juce::Graphics& g, bool exact) {
              // With no origin offset the 37 by 23 picture first lies wholly inside, then crosses
              // the left and bottom edges (x -9 to 28, y 80 to 103), then the right edge (x 100 to
              // 137).
              if (exact) exactDrawImageAt (g, picture, 41, 17); else g.drawImageAt (picture, 41, 17);
              if (exact) exactDrawImageAt (g, picture, -9, 80); else g.drawImageAt (picture, -9, 80);
              if (exact) exactDrawImageAt (g, picture, 100, 50); else g.drawImageAt (picture, 100, 50);
          } },
        { "gradient panel", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> area (12.0f, 9.0f, 101.0f, 77.0f);
              const juce::ColourGradient grad (juce::Colour (0xF20E1220), 12.0f, 9.0f, juce::Colour (0xF2060A12), 12.0f, 86.0f, false);
              if (exact) exactFillVerticalGradientRoundedRect (g, grad, area, 20.0f);
              else { g.setGradientFill (grad); g.fillRoundedRectangle (area, 20.0f); }
          } },
        { "fractional gradient panel", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> area (3.4f, 20.6f, 88.3f, 41.7f);
              // The gradient runs from y 18 to 70 while the panel covers 20.6 to 62.3, so the
              // panel's first and last rows take colours from part way along the gradient, not its
              // end colours.
              const juce::ColourGradient grad (juce::Colour (0xF4405060), 0.0f, 18.0f, juce::Colour (0x80FFE0A0), 0.0f, 70.0f, false);
              if (exact) exactFillVerticalGradientRoundedRect (g, grad, area, 6.5f);
              else { g.setGradientFill (grad); g.fillRoundedRectangle (area, 6.5f); }
          } },
        { "dim and gradient panel", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> area (20.0f, 14.0f, 80.0f, 66.0f);
              const juce::Colour dim (0xB8000208);
              const juce::ColourGradient grad (juce::Colour (0xF20E1220), 20.0f, 14.0f, juce::Colour (0xF2060A12), 20.0f, 80.0f, false);
              // One exact call stands for two framework paints, the dim over the whole clip and
              // then the panel, so its result must equal blending them in that order.
              if (exact) exactFillDimAndVerticalGradientRoundedRect (g, dim, grad, area, 10.0f);
              else { g.fillAll (dim); g.setGradientFill (grad); g.fillRoundedRectangle (area, 10.0f); }
          } },
        { "dim, panel and a card over it", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> area (10.0f, 8.0f, 98.0f, 84.0f), card (17.5f, 29.25f, 84.0f, 50.6f);
              const juce::Colour dim (0xB8000208), cardColour (0x2E000000);
              const juce::ColourGradient grad (juce::Colour (0xF20E1220), 10.0f, 8.0f, juce::Colour (0xF2060A12), 10.0f, 92.0f, false);
              // The braces add the card's area, corner radius and colour, making the single call
              // equal to three framework paints: dim, panel, card.
              if (exact) exactFillDimAndVerticalGradientRoundedRect (g, dim, grad, area, 10.0f, { card, 8.0f, cardColour });
              else { g.fillAll (dim); g.setGradientFill (grad); g.fillRoundedRectangle (area, 10.0f); g.setColour (cardColour); g.fillRoundedRectangle (card, 8.0f); }
              // No colour is set here, so this square fails the comparison if the exact call
              // leaves the context with a colour other than the one the framework's sequence ends
              // on.
              g.fillRect (2, 2, 5, 5);  // with the card's colour
          } },
        { "rounded rect", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> area (8.5f, 30.0f, 97.0f, 51.25f);
              const juce::Colour c (0x2E000000);
              if (exact) exactFillRoundedRectangle (g, area, 16.0f, c); else { g.setColour (c); g.fillRoundedRectangle (area, 16.0f); }
          } },
        { "panel past every edge", [] (juce::Graphics& g, bool exact) {
              // Covers x -30 to 160 and y -20.5 to 129.5. Without an origin offset the rounded
              // corners fall outside the image, and each visible pixel is panel interior.
              const juce::Rectangle<float> area (-30.0f, -20.5f, 190.0f, 150.0f);
              const juce::Colour dim (0xB8000208);
              const juce::ColourGradient grad (juce::Colour (0xF20E1220), 0.0f, -20.5f, juce::Colour (0xF2060A12), 0.0f, 129.5f, false);
              if (exact) exactFillDimAndVerticalGradientRoundedRect (g, dim, grad, area, 20.0f);
              else { g.fillAll (dim); g.setGradientFill (grad); g.fillRoundedRectangle (area, 20.0f); }
              // The left corners curve between x -5 and 3, so with no offset part of the curve
              // shows, while the right end at x 195 is far outside.
              const juce::Rectangle<float> card (-5.0f, 40.0f, 200.0f, 30.0f);
              if (exact) exactFillRoundedRectangle (g, card, 8.0f, juce::Colour (0x2E000000));
              else { g.setColour (juce::Colour (0x2E000000)); g.fillRoundedRectangle (card, 8.0f); }
          } },
        { "row colours", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<int> area (-3, 4, 117, 93);
              std::vector<juce::Colour> colours;
              // One colour for each of the 93 rows, as the exact call gets a bare pointer and no
              // count. The last argument is alpha, i * 29 wrapped at 256: row 0 is fully
              // transparent, row 1 has 29 and row 9 has 5.
              for (int i = 0; i < area.getHeight(); ++i)
                  colours.push_back (juce::Colour (static_cast<juce::uint8> (i * 37), static_cast<juce::uint8> (255 - i),
                                                   static_cast<juce::uint8> (i * 11), static_cast<juce::uint8> (i * 29 % 256)));
              // Set before either branch so that the small square at the end shows whether the row
              // fill left the context's colour unchanged.
              g.setColour (juce::Colour (0xFF123456));
              if (exact)
                  exactFillRowColours (g, area, colours.data());
              else
              {
                  // Restores the colour set above once the rows are painted; without it the
                  // closing square would take the last row's colour.
                  juce::Graphics::ScopedSaveState state (g);
                  for (int i = 0; i < area.getHeight(); ++i)
                  {
                      g.setColour (colours[static_cast<size_t> (i)]);
                      g.fillRect (area.withY (area.getY() + i).withHeight (1));
                  }
              }
              g.fillRect (0, 0, 3, 3);  // in the context's own colour
          } },
        { "segment path", [] (juce::Graphics& g, bool exact) {
              const juce::Rectangle<float> r (14.25f, 22.5f, 71.0f, 39.0f);
              juce::Path shape;
              // The flags round the two left corners and leave the two right ones square.
              shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 7.0f, 7.0f, true, false, true, false);
              // Set for both paths, since exactFillPath is given no colour and has to use the
              // context's current fill.
              g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                       r.getBottom(), false));
              // The interior comes from the same rectangle and radius as the path. Change them
              // together, or the two no longer describe one shape.
              if (exact) exactFillPath (g, shape, exactRoundedInterior (r, 7.0f)); else g.fillPath (shape);
              g.setColour (juce::Colour (0x7744AA22));
              if (exact) exactFillPath (g, shape, exactRoundedInterior (r, 7.0f)); else g.fillPath (shape);
          } },
    };
    return ops;
}

// Rows of 8 px tiles in runs of different lengths, as the ghost notes' picture clips its blit.
std::vector<juce::Rectangle<int>> tileRuns()
{
    std::vector<juce::Rectangle<int>> runs;
    // Even rows hold single tiles 16 px apart, odd rows hold two-tile runs 24 px apart, and the
    // start shifts by 0, 8 or 16 px. Row 0 has runs at x 0, 16, 32 of width 8; row 1 at x 8, 32,
    // 56 of width 16. A gap of one tile separates neighbouring runs.
    for (int ty = 0; ty < 100; ty += 8)
        for (int tx = (ty / 8) % 3 * 8; tx < 120; tx += 8 * (2 + (ty / 8) % 2))
            runs.push_back ({ tx, ty, 8 * (1 + (ty / 8) % 2), 8 });
    return runs;
}

class ExactBlend : public ::testing::TestWithParam<Context>
{
};

// Every operation leaves the bytes the framework's own paint leaves, over a busy background,
// through origins, clip lists, exclusions and layers; where the fast path cannot apply the
// framework paints.
TEST_P (ExactBlend, LeavesTheFrameworksBytes)
{
    const auto& c = GetParam();
    for (const auto& op : operations())
    {
        // Each call starts from a fresh background, so neither path paints over the other's
        // result. The inner scope ends the Graphics before the bytes are read.
        const auto run = [&] (bool exact)
        {
            auto image = makeImage (c.pixels, 120, 100);
            {
                juce::Graphics g (image);
                // Origin, scale, clip and layer are applied in this order; the origin and scale
                // come first because they decide where the clip lands.
                g.setOrigin (c.origin);
                if (c.scale != 1.0f)
                    g.addTransform (juce::AffineTransform::scale (c.scale));
                test::clipToRectangles (g, c.clip, c.excluded);
                if (c.layer)
                    g.beginTransparencyLayer (0.7f);
                if (exact)
                {
                    // Asked after the whole setup, with the layer already open, so the answer is
                    // for the context the operation really paints in.
                    EXPECT_EQ (exactBlendApplies (g), c.fast) << c.name;
                }
                op.paint (g, exact);
                // The layer is blended into the image here at 0.7 opacity, so it has to end while
                // the Graphics still exists.
                if (c.layer)
                    g.endTransparencyLayer();
            }
            return bytesOf (image);
        };
        const auto expected = run (false), actual = run (true);
        // Stops the test on a size mismatch, because the loop below indexes both buffers by the
        // expected size.
        ASSERT_EQ (expected.size(), actual.size());
        // Starting at the size means no difference was found; std::min then keeps the lowest
        // differing index for the message.
        size_t differing = 0, first = expected.size();
        for (size_t i = 0; i < expected.size(); ++i)
            if (expected[i] != actual[i])
            {
                ++differing;
                first = std::min (first, i);
            }
        EXPECT_EQ (differing, 0u) << c.name << " / " << op.name << ": first differing byte " << first;
        // Guards against an empty pass: an operation clipped away entirely would give equal bytes
        // on both paths and prove nothing.
        EXPECT_NE (expected, bytesOf (makeImage (c.pixels, 120, 100))) << c.name << " / " << op.name << " paints nothing";
    }
}

// The scaled context is the one that expects the fast path not to apply. In the rgb clip list, the
// excluded 5 by 5 square lies inside the second rectangle and cuts it into pieces.
INSTANTIATE_TEST_SUITE_P (
    Contexts, ExactBlend,
    ::testing::Values (
        Context { "argb", Pixels::argb, {}, {}, {}, false, 1.0f, true },
        Context { "rgb", Pixels::rgb, {}, {}, {}, false, 1.0f, true },
        Context { "wide rgb", Pixels::wideRgb, {}, {}, {}, false, 1.0f, true },
        Context { "argb origin and clip list", Pixels::argb, { 7, -3 }, { { 0, 0, 50, 40 }, { 61, 13, 33, 70 }, { 5, 70, 20, 9 } }, {}, false, 1.0f, true },
        Context { "wide rgb excluded middle", Pixels::wideRgb, { -4, 6 }, {}, { 20, 20, 61, 43 }, false, 1.0f, true },
        Context { "rgb clip list", Pixels::rgb, { 3, 3 }, { { 2, 1, 13, 97 }, { 40, 40, 77, 11 } }, { 44, 41, 5, 5 }, false, 1.0f, true },
        Context { "tile runs", Pixels::argb, { 1, 2 }, tileRuns(), {}, false, 1.0f, true },
        Context { "transparency layer", Pixels::argb, { 2, 1 }, {}, {}, true, 1.0f, true },
        Context { "scaled", Pixels::argb, {}, {}, {}, false, 2.0f, false }));

// Fills of every alpha, wide enough for each vector width and its leftover pixels, leave the
// framework's bytes.
TEST (ExactBlendAlpha, EveryAlphaLeavesTheFrameworksBytes)
{
    const auto paint = [] (juce::Graphics& g, bool exact)
    {
        for (int a = 0; a < 256; ++a)
        {
            const juce::Colour c (static_cast<juce::uint8> (a * 7), static_cast<juce::uint8> (255 - a), static_cast<juce::uint8> (a),
                                  static_cast<juce::uint8> (a));
            // Steps position and width along with alpha while keeping the rows inside the image,
            // as y is at most 96 and the height is 3. For a = 100 this gives x 0, y 9 and width
            // 119; some wider ones cross the right edge.
            const juce::Rectangle<int> r (a % 5, (a * 3) % 97, 19 + a % 101, 3);
            if (exact)
                exactFillRect (g, r, c);
            else
            {
                g.setColour (c);
                g.fillRect (r);
            }
        }
    };
    for (const auto kind : { Pixels::argb, Pixels::rgb, Pixels::wideRgb })
    {
        const auto run = [&] (bool exact)
        {
            auto image = makeImage (kind, 120, 100);
            {
                juce::Graphics g (image);
                paint (g, exact);
            }
            return bytesOf (image);
        };
        // The scoped enum is cast so that it can be printed: 0 is argb, 1 is rgb, 2 is wideRgb.
        EXPECT_EQ (run (true), run (false)) << static_cast<int> (kind);
    }
}

// A blit is taken where the renderer blits at whole device pixels under a clip of rectangles at
// full opacity, and left to the framework elsewhere.
TEST (ExactBlendBlit, TakesTheBlitsTheRendererMakesAtWholePixels)
{
    // The set callback alters a fresh context before the blit, and taken is both the expected
    // return value and whether pixels may change.
    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> set;
        juce::AffineTransform place;
        bool taken;
    };
    // In the undone scale, 1.25 times 0.8 gives 1 and the offset (8, 4) becomes (10, 5), a whole
    // device pixel. An offset of 12.1 still counts as whole, while 12.5 does not.
    const Case cases[] = {
        { "whole pixels", [] (juce::Graphics&) {}, juce::AffineTransform::translation (12.0f, 7.0f), true },
        { "an offset the renderer rounds", [] (juce::Graphics&) {}, juce::AffineTransform::translation (12.1f, 7.0f), true },
        { "a half pixel", [] (juce::Graphics&) {}, juce::AffineTransform::translation (12.5f, 7.0f), false },
        { "a scale the context undoes", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.25f)); },
          juce::AffineTransform::scale (0.8f).translated (8.0f, 4.0f), true },
        { "a scale", [] (juce::Graphics&) {}, juce::AffineTransform::scale (0.8f).translated (8.0f, 4.0f), false },
        { "a clip list", [] (juce::Graphics& g) { g.excludeClipRegion ({ 20, 10, 5, 5 }); }, juce::AffineTransform::translation (12.0f, 7.0f), true },
        { "a path clip", [] (juce::Graphics& g) {
              // An ellipse cannot be held as a short list of rectangles the way the excluded
              // square above can, so this blit is refused.
              juce::Path p;
              p.addEllipse (0.0f, 0.0f, 60.0f, 40.0f);
              g.reduceClipRegion (p);
          }, juce::AffineTransform::translation (12.0f, 7.0f), false },
        { "translucent", [] (juce::Graphics& g) { g.setOpacity (0.5f); }, juce::AffineTransform::translation (12.0f, 7.0f), false },
    };
    const auto picture = sprite();
    for (const auto& c : cases)
    {
        auto image = makeImage (Pixels::argb, 80, 60);
        const auto before = bytesOf (image);
        juce::Graphics g (image);
        c.set (g);
        // A refusal must leave the image untouched, because a caller then draws the picture
        // through the framework, as the image blits operation does; anything already drawn would
        // be blended twice.
        EXPECT_EQ (exactTryBlitImage (g, picture, c.place), c.taken) << c.name;
        EXPECT_EQ (bytesOf (image) != before, c.taken) << c.name;  // nothing drawn when not taken
    }
}

// An empty clip paints nothing.
TEST (ExactBlendClip, AnEmptyClipPaintsNothing)
{
    auto image = makeImage (Pixels::argb, 40, 30);
    const auto before = bytesOf (image);
    {
        juce::Graphics g (image);
        // Lies wholly outside the 40 by 30 image, so the remaining clip is empty.
        g.reduceClipRegion (juce::Rectangle<int> (100, 100, 5, 5));
        // Runs the whole table on the exact path, including those steps that fall back to the
        // framework when a blit is refused.
        for (const auto& op : operations())
            op.paint (g, true);
    }
    EXPECT_EQ (bytesOf (image), before);
}

} // namespace
} // namespace tq
