/*
 * Checks that the opaque image blit and opaque whole-clip fill leave the same bytes as the
 * framework's own drawing. A table of cases feeds a paint helper that runs twice from an identical
 * seeded target, once through the exact calls and once through plain Graphics calls, and the two
 * byte vectors are compared. On the exact run the helper also checks whether the fast path claims
 * to apply, since equal bytes alone can't show which path painted. A second test covers input that
 * must leave the target untouched.
 */
#include "app/ExactBlend.h"
#include "app/ExactOpaque.h"
#include "app/ExactOpaque.h"
#include "support/ImageBytes.h"
#include "support/WideRgbPixels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tq
{
namespace
{

enum class Pixels { argb, rgb, wideRgb };

// A busy target: every channel level, translucent pixels where it has alpha.
juce::Image target (Pixels kind, int w, int h)
{
    // The false argument leaves the memory uncleared, so the fill below has to reach each pixel
    // for two targets to start out equal.
    juce::Image image = kind == Pixels::wideRgb
                            ? juce::Image (new test::WideRgbPixels (w, h))
                            : juce::Image (kind == Pixels::argb ? juce::Image::ARGB : juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    // The fixed seed makes repeated targets identical, which both the byte comparison and the
    // "paints nothing" check rely on.
    test::fillBusy (image, 777u);
    return image;
}

// The opaque picture drawn: three bytes a pixel, or four as an X window's image.
juce::Image picture (bool wide, int w, int h)
{
    const auto narrow = test::noiseImage (juce::Image::RGB, w, h, 4242u);
    if (! wide)
        return narrow;
    // Same colours as the narrow picture, copied pixel by pixel, so only the memory layout differs
    // between the two sources.
    juce::Image image (new test::WideRgbPixels (w, h));
    const juce::Image::BitmapData from (narrow, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            to.setPixelColour (x, y, from.getPixelColour (x, y));
    return image;
}

// Rows are positional aggregates that may stop early and take the defaults at the end, so a field
// inserted in the middle shifts the meaning of the existing rows.
struct Case
{
    const char* name;
    Pixels pixels;
    bool wideSource;
    float scale;                      // the context's own scale
    juce::AffineTransform transform;  // the image's
    juce::Point<int> origin;
    std::vector<juce::Rectangle<int>> clip;  // empty: the whole target
    juce::Rectangle<int> excluded;
    float opacity = 1.0f;
    bool lowQuality = false;
    bool layer = false;  // inside a transparency layer
    bool clipToPath = false;
    bool fast = true;      // the image's pixels are written here
    bool fillFast = true;  // and the fill's
};

juce::AffineTransform at (float x, float y) { return juce::AffineTransform::translation (x, y); }
// Halves first, then moves, so x and y are in the context's units: at scale 2, halved (3, -2.5)
// draws image pixels one to one, moved by (6, -5) target pixels.
juce::AffineTransform halved (float x = 0.0f, float y = 0.0f) { return juce::AffineTransform::scale (0.5f).translated (x, y); }

const std::vector<Case>& cases()
{
    // Row runs of odd lengths and clip rectangles that overlap, as a clip list may hold them.
    static const std::vector<juce::Rectangle<int>> list { { 0, 0, 50, 40 }, { 45, 10, 33, 70 }, { 5, 70, 20, 9 }, { 90, 3, 1, 90 } };
    // Rows pin the rounding rule from both sides: (10.05, -2.95) is expected on the fast path at
    // default quality and (10.4, 2.6) at low quality, while (10.5, 0) at default quality goes to
    // the framework.
    static const std::vector<Case> all {
        { "argb", Pixels::argb, false, 1.0f, {}, {}, {}, {} },
        { "rgb", Pixels::rgb, false, 1.0f, {}, {}, {}, {} },
        { "wide rgb", Pixels::wideRgb, false, 1.0f, {}, {}, {}, {} },
        { "wide source onto argb", Pixels::argb, true, 1.0f, at (3, 2), {}, {}, {} },
        { "wide source onto wide rgb", Pixels::wideRgb, true, 1.0f, at (-5, 7), {}, {}, {} },
        { "wide source onto rgb", Pixels::rgb, true, 1.0f, {}, {}, list, {} },
        { "argb offset past the edges", Pixels::argb, false, 1.0f, at (-17, 61), { 7, -3 }, {}, {} },
        { "argb clip list", Pixels::argb, false, 1.0f, at (4, -6), { 2, 1 }, list, {} },
        { "rgb excluded middle", Pixels::rgb, false, 1.0f, at (1, 1), {}, {}, { 20, 20, 61, 43 } },
        { "wide rgb clip list and exclusion", Pixels::wideRgb, false, 1.0f, {}, { -4, 6 }, list, { 30, 30, 7, 7 } },
        { "argb scale 2 halved", Pixels::argb, false, 2.0f, halved(), {}, {}, {} },
        { "rgb scale 2 halved and moved", Pixels::rgb, false, 2.0f, halved (3.0f, -2.5f), { 1, 2 }, list, {} },
        { "argb scale 4 quartered", Pixels::argb, false, 4.0f, juce::AffineTransform::scale (0.25f).translated (2.0f, 1.25f), {}, {}, {} },
        { "a near-whole offset rounds", Pixels::argb, false, 1.0f, at (10.05f, -2.95f), {}, {}, {} },
        { "rounded at low quality", Pixels::rgb, false, 1.0f, at (10.4f, 2.6f), {}, {}, {}, 1.0f, true },
        { "argb transparency layer", Pixels::argb, false, 1.0f, at (2, 2), { 1, 1 }, {}, {}, 1.0f, false, true },
        // The framework paints:
        { "half a pixel off", Pixels::argb, false, 1.0f, at (10.5f, 0.0f), {}, {}, {}, 1.0f, false, false, false, false },
        { "scaled", Pixels::argb, false, 2.0f, {}, {}, {}, {}, 1.0f, false, false, false, false },
        { "translucent", Pixels::rgb, false, 1.0f, {}, {}, {}, {}, 0.6f, false, false, false, false },
        { "clipped to a path", Pixels::argb, false, 1.0f, {}, {}, {}, {}, 1.0f, false, false, true, false, false },
        // A clip off the scale's whole user pixels: the fill reaches only what the framework's does.
        { "odd clip at scale 2", Pixels::rgb, false, 2.0f, {}, {}, { { 1, 1, 3, 3 }, { 40, 17, 9, 30 } }, {}, 1.0f, false, false, false, false },
        { "scale 1.5 moved", Pixels::wideRgb, false, 1.5f, {}, { 3, 1 }, list, {}, 1.0f, false, false, false, false },
    };
    return all;
}

enum class Operation { blit, fill, translucentFill };

std::vector<juce::uint8> paint (const Case& c, Operation op, bool exact)
{
    auto image = target (c.pixels, 120, 100);
    {
        juce::Graphics g (image);
        // Set before the scale, so the origin counts target pixels. With origin (1, 2), scale 2
        // and an image moved by (3, -2.5), the image's corner lands at (7, -3).
        g.setOrigin (c.origin);
        if (c.scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (c.scale));
        test::clipToRectangles (g, c.clip, c.excluded);
        if (c.clipToPath)
        {
            juce::Path p;
            p.addEllipse (10.0f, 10.0f, 90.0f, 70.0f);
            g.reduceClipRegion (p);
        }
        // Opened after clipping and closed before the Graphics ends; what is drawn in between
        // reaches the image only when the layer is composited at 0.7.
        if (c.layer)
            g.beginTransparencyLayer (0.7f);
        // Affects the image only: the fills bring their own colour and alpha, which is why the
        // "translucent" row still expects a fast fill.
        g.setOpacity (c.opacity);
        if (c.lowQuality)
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Grows with the context's scale so a halved or quartered image keeps its user size: at
        // scale 2 it is 194 by 166 pixels. The cast truncates, giving 145 by 124 at scale 1.5.
        const auto source = picture (c.wideSource, static_cast<int> (97 * c.scale), static_cast<int> (83 * c.scale));
        const auto colour = op == Operation::fill ? juce::Colour (0xFF2A3B4C) : juce::Colour (0xF02A3B4C);
        if (op == Operation::blit && exact)
        {
            // Without this check a fast path that never ran would still pass, because the fallback
            // gives the framework's bytes too.
            EXPECT_EQ (exactOpaqueBlitApplies (g, source, c.transform), c.fast) << c.name;
            exactDrawOpaqueImageTransformed (g, source, c.transform);
        }
        else if (op == Operation::blit)
        {
            g.drawImageTransformed (source, c.transform);
        }
        else if (exact)
        {
            // The translucent colour must be refused in each case, whatever the row says about
            // fills.
            EXPECT_EQ (exactOpaqueFillApplies (g, colour), c.fillFast && op == Operation::fill) << c.name;
            exactFillAllOpaque (g, colour);
        }
        else
        {
            g.fillAll (colour);
        }
        if (c.layer)
            g.endTransparencyLayer();
    }
    return test::bytesOf (image);
}

// Through targets of each pixel format, image widths, offsets, scales, clip lists and layers
// the blit and the fill leave the framework's bytes; where they do not apply the framework paints.
TEST (ExactOpaque, LeavesTheFrameworksBytes)
{
    for (const auto op : { Operation::blit, Operation::fill, Operation::translucentFill })
        for (const auto& c : cases())
        {
            const auto expected = paint (c, op, false), actual = paint (c, op, true);
            const auto what = juce::String (c.name) + (op == Operation::blit ? " / blit" : op == Operation::fill ? " / fill" : " / translucent fill");
            // Fatal on purpose: the loop below indexes both vectors by the size of the first.
            ASSERT_EQ (expected.size(), actual.size()) << what;
            // The size stands for "no difference", so a failure reports one index instead of
            // printing both images.
            size_t first = expected.size();
            for (size_t i = 0; i < expected.size() && first == expected.size(); ++i)
                if (expected[i] != actual[i])
                    first = i;
            EXPECT_EQ (first, expected.size()) << what << ": first differing byte " << first;
            // Two runs that both drew nothing would match, so the result must also differ from a
            // fresh target of the same kind and size.
            EXPECT_NE (expected, test::bytesOf (target (c.pixels, 120, 100))) << what << " paints nothing";
        }
}

// An empty clip, an invisible opacity or colour and no image paint nothing, here and through
// the framework.
TEST (ExactOpaque, NothingLandsOutsideTheClip)
{
    const auto source = picture (false, 60, 40);
    for (const bool forced : { false, true })
    {
        auto image = target (Pixels::argb, 40, 30);
        const auto before = test::bytesOf (image);
        {
            // Filled on the second pass only. Declared before the Graphics, it outlives it, and it
            // ends before the bytes are read.
            std::optional<ScopedFrameworkFills> framework;
            if (forced)
                framework.emplace();
            juce::Graphics g (image);
            {
                const juce::Graphics::ScopedSaveState state (g);
                // Lies wholly outside the 40 by 30 target, so the clip becomes empty. The saved
                // state restores the full clip afterwards, leaving the calls below to be stopped
                // by their own colour, opacity or image.
                g.reduceClipRegion (juce::Rectangle<int> (100, 100, 5, 5));
                exactDrawOpaqueImageTransformed (g, source, {});
                exactFillAllOpaque (g, juce::Colours::red);
            }
            exactFillAllOpaque (g, juce::Colours::transparentBlack);
            g.setOpacity (0.0f);
            exactDrawOpaqueImageTransformed (g, source, {});
            exactDrawOpaqueImageTransformed (g, juce::Image(), {});
        }
        EXPECT_EQ (test::bytesOf (image), before) << forced;
    }
}

} // namespace
} // namespace tq
