/*
 * Checks that rounded rectangles, ellipses, paths and strokes drawn through the shape cache leave
 * the same bytes as the framework's drawing. Scenes supply the context and shapes supply a pair of
 * equivalent draw calls; the paint helper runs one side of the pair on a fresh seeded background.
 * Counters read before and after the exact run tell whether the cache drew, made a new entry or
 * handed over to the framework. They are global to the tests, so they are compared as differences,
 * and the framework's reference image is kept outside the measured span. Further tests cover
 * gradient panels, cache reuse and other threads.
 */
#include "app/ExactShape.h"

#include "app/ExactBlend.h"
#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

using tq::test::bytesOf;

// Starts uncleared and is then filled from a fixed seed, so each call with the same format gives
// the same bytes to draw over.
juce::Image background (juce::Image::PixelFormat format)
{
    juce::Image image (format, 260, 200, false, juce::SoftwareImageType());
    test::fillBusy (image, 4242u);
    return image;
}

struct Scene
{
    const char* name;
    float scale;
    juce::Point<int> origin;
    std::vector<juce::Rectangle<int>> clip;  // user coordinates; empty: the whole image
    juce::Rectangle<int> excluded;
    bool pathClip;
    // Picks which counter must rise by one: the cache's when true, the framework's when false.
    bool cached;  // whether the cache draws the shapes (all lie within one clip rectangle)
};

struct Shape
{
    const char* name;
    juce::Colour colour;
    // Makes a single drawing call on either side, as the tests expect a counter to rise by exactly
    // one. The colour is already set when it runs.
    std::function<void (juce::Graphics&, bool exact)> draw;
};

// Both sides share the whole set-up and differ only in the draw call, so a byte difference can
// come from nothing else.
juce::Image paint (juce::Image::PixelFormat format, const Scene& scene, const Shape& shape, bool exact)
{
    auto image = background (format);
    juce::Graphics g (image);
    // Applied before the scale, so it isn't scaled itself: with origin (3, -2) and scale 1.5, user
    // point (10, 10) lands at (18, 13).
    g.setOrigin (scene.origin);
    if (scene.scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scene.scale));
    test::clipToRectangles (g, scene.clip, scene.excluded);
    if (scene.pathClip)
    {
        juce::Path p;
        p.addRoundedRectangle (2.0f, 2.0f, 180.0f, 120.0f, 14.0f);
        g.reduceClipRegion (p);
    }
    g.setColour (shape.colour);
    if (exact)
    {
        shape.draw (g, true);
    }
    else
    {
        // Covers just the framework's draw and ends with this block, so later exact draws are
        // unaffected.
        const ScopedFrameworkFills framework;
        shape.draw (g, false);
    }
    return image;
}

const std::vector<Scene>& scenes()
{
    // The cached flags hold for all the shapes at once. A new shape has to stay within x 4 to 112
    // and y 6 to 100 to fit the holding clips, and has to cross the cutting ones: the small
    // ellipse spans x 36.5 to 40.5, so the clip that starts at x 39 cuts it.
    static const std::vector<Scene> s {
        { "plain", 1.0f, {}, {}, {}, false, true },
        { "scale 1.25", 1.25f, {}, {}, {}, false, true },
        { "scale 1.5, origin", 1.5f, { 3, -2 }, {}, {}, false, true },
        { "scale 2", 2.0f, {}, {}, {}, false, true },
        { "clip holding the shapes", 1.0f, {}, { { 4, 6, 120, 94 } }, {}, false, true },
        { "two clip rectangles, one holding them", 1.0f, {}, { { 0, 0, 112, 100 }, { 120, 0, 60, 40 } }, {}, false, true },
        { "clip cutting the shapes", 1.0f, {}, { { 39, 5, 40, 60 } }, {}, false, false },
        { "excluded middle", 2.0f, {}, {}, { 35, 30, 9, 7 }, false, false },
        { "path clip", 1.25f, {}, {}, {}, true, false },
    };
    return s;
}

template <typename Exact, typename Framework>
std::function<void (juce::Graphics&, bool)> either (Exact e, Framework f)
{
    // Both callables are captured by value, because the returned function outlives the arguments
    // and is kept in a static table.
    return [e, f] (juce::Graphics& g, bool exact) { exact ? e (g) : f (g); };
}

juce::Path star()
{
    juce::Path p;
    p.addStar ({ 60.3f, 40.7f }, 7, 9.5f, 27.25f, 0.3f);
    p.addEllipse (50.0f, 30.0f, 21.0f, 19.5f);
    // Selects even-odd filling, so the ellipse over the star's centre punches holes where the two
    // overlap. Ignoring the path's winding rule would fill them and change the bytes.
    p.setUsingNonZeroWinding (false);
    return p;
}

// Left open so the end caps count, with a sharp turn at (98.75, 22.5) so the joint style counts
// too.
juce::Path curve()
{
    juce::Path p;
    p.startNewSubPath (8.5f, 70.25f);
    p.cubicTo (30.0f, 10.0f, 70.0f, 90.0f, 98.75f, 22.5f);
    p.lineTo (80.0f, 60.0f);
    return p;
}

const std::vector<Shape>& shapes()
{
    // In each pair the exact call comes first and the framework's second, with the same geometry
    // written out in both; change one and the other must follow. The colours mix opaque and
    // translucent ones. The one-pixel outline is inset by 0.5, so its straight edges cover whole
    // pixels at scale 1.
    static const std::vector<Shape> s {
        { "rounded rectangle", juce::Colour (0x2e000000),
          either ([] (juce::Graphics& g) { exactFillRoundedShape (g, { 6.4f, 8.0f, 90.3f, 61.7f }, 8.0f); },
                  [] (juce::Graphics& g) { g.fillRoundedRectangle ({ 6.4f, 8.0f, 90.3f, 61.7f }, 8.0f); }) },
        { "rounded outline", juce::Colour (0xff39465e),
          either ([] (juce::Graphics& g) { exactDrawRoundedRectangle (g, juce::Rectangle<float> (10.0f, 10.0f, 96.0f, 60.0f).reduced (0.5f), 10.0f, 1.0f); },
                  [] (juce::Graphics& g) { g.drawRoundedRectangle (juce::Rectangle<float> (10.0f, 10.0f, 96.0f, 60.0f).reduced (0.5f), 10.0f, 1.0f); }) },
        { "thick outline, translucent", juce::Colour (0x8a7dd3fc),
          either ([] (juce::Graphics& g) { exactDrawRoundedRectangle (g, { 12.3f, 14.6f, 71.0f, 33.0f }, 7.0f, 1.4f); },
                  [] (juce::Graphics& g) { g.drawRoundedRectangle ({ 12.3f, 14.6f, 71.0f, 33.0f }, 7.0f, 1.4f); }) },
        { "ellipse", juce::Colour (0x80000000),
          either ([] (juce::Graphics& g) { exactFillEllipse (g, juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ 38.5f, 35.8f })); },
                  [] (juce::Graphics& g) { g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ 38.5f, 35.8f })); }) },
        { "even-odd star and ring", juce::Colour (0xd9ffd166),
          either ([] (juce::Graphics& g) { exactFillShape (g, star()); }, [] (juce::Graphics& g) { g.fillPath (star()); }) },
        { "open curve, rounded ends", juce::Colour (0xffe4ebf5),
          either ([] (juce::Graphics& g) { exactStrokeShape (g, curve(), juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); },
                  [] (juce::Graphics& g) { g.strokePath (curve(), juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); }) },
        { "hairline, square ends", juce::Colour (0x40ffffff),
          either ([] (juce::Graphics& g) { exactStrokeShape (g, curve(), juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)); },
                  [] (juce::Graphics& g) { g.strokePath (curve(), juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)); }) },
    };
    return s;
}

TEST (ExactShapeTest, BytesMatchTheFrameworksShapesForEveryContext)
{
    // Makes this the message thread. The cache works on that thread alone, so the counter checks
    // would fail without it.
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& scene : scenes())
            for (const auto& shape : shapes())
            {
                SCOPED_TRACE (std::string (scene.name) + " / " + shape.name + (format == juce::Image::ARGB ? " / ARGB" : " / RGB"));
                // The snapshots enclose the exact paint only; the framework's paint follows the
                // second one and can't disturb the difference.
                const auto before = exactShapeStats();
                const auto exact = paint (format, scene, shape, true);
                const auto after = exactShapeStats();
                const auto framework = paint (format, scene, shape, false);
                EXPECT_EQ (bytesOf (exact), bytesOf (framework));
                EXPECT_NE (bytesOf (framework), bytesOf (background (format))) << "paints nothing";
                // Equal bytes don't show who drew. A cache that always gave up would pass the
                // comparison, and so might one that wrongly took on a cut shape.
                if (scene.cached)
                    EXPECT_EQ (after.drawn, before.drawn + 1) << "the cache did not draw it";
                else
                    EXPECT_EQ (after.framework, before.framework + 1) << "the cache drew what the clip cuts";
            }
}

// A gradient scales its colour by a run's own level, a solid colour by one more: panels whose
// edges fall at every sixteenth of a pixel, with bright colours, leave the framework's bytes.
TEST (ExactShapeTest, GradientPanelEdgesMatchTheFrameworkAtEverySubPixelOffset)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (int k = 0; k < 16; ++k)
        {
            SCOPED_TRACE (juce::String (k) + "/16" + (format == juce::Image::ARGB ? " ARGB" : " RGB"));
            // Moves the left and top edges in sixteenths while the right edge stays at 150: for k
            // = 8 the panel starts at (10.5, 13.5), is 139.5 wide and ends at y 133.5.
            const float at = 10.0f + static_cast<float> (k) / 16.0f;
            const juce::Rectangle<float> area (at, at + 3.0f, 150.0f - at, 120.0f);
            const juce::ColourGradient grad (juce::Colours::white, 0.0f, area.getY(), juce::Colour (0xF0FF8040), 0.0f,
                                             area.getBottom(), false);
            // The exact side dims and draws the panel in one call; the other side needs the dim
            // first and the gradient panel over it, as the panel's colours are partly translucent.
            const auto draw = [&] (bool exact)
            {
                auto image = background (format);
                juce::Graphics g (image);
                if (exact)
                {
                    exactFillDimAndVerticalGradientRoundedRect (g, juce::Colour (0x60000000), grad, area, 9.0f);
                    return image;
                }
                g.fillAll (juce::Colour (0x60000000));
                g.setGradientFill (grad);
                g.fillRoundedRectangle (area, 9.0f);
                return image;
            };
            const auto before = exactShapeStats();
            const auto exact = draw (true);
            // Asks for a rise rather than exactly one, unlike the tests of single shapes. It is
            // read before the framework's version is drawn.
            EXPECT_GT (exactShapeStats().drawn, before.drawn) << "the cache was not used";
            EXPECT_EQ (bytesOf (exact), bytesOf (draw (false)));
        }
}

// Filled and stroked over and over while one input changes at a time.
TEST (ExactShapeTest, CacheRedrawsWhenAnInputOfThePixelsChangesOnly)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Entries left by an earlier test could otherwise satisfy the first step, which expects a new
    // one to be made.
    resetExactShapeCache();
    struct Step
    {
        const char* name;
        juce::Rectangle<float> area;
        float corner;
        float thickness;  // 0: a fill
        float scale;
        juce::Colour colour;
        std::vector<juce::Rectangle<int>> clip;
        // Whether a new cache entry must be made; the shape counts as drawn by the cache either
        // way.
        bool redraws;
    };
    const juce::Rectangle<float> area (20.25f, 12.0f, 60.0f, 40.0f);
    const auto white = juce::Colours::white;
    // Order matters, as each expectation depends on what earlier steps left in the cache. Colour
    // and a clip that still holds the shape are not part of what is cached, but position is, even
    // for a whole-pixel move. The last step needs the first entry to have survived the seven made
    // after it.
    const std::vector<Step> steps {
        { "first fill", area, 6.0f, 0.0f, 1.0f, white, {}, true },
        { "the same again", area, 6.0f, 0.0f, 1.0f, white, {}, false },
        { "colour and alpha", area, 6.0f, 0.0f, 1.0f, juce::Colour (0x5a10a0ff), {}, false },
        { "another clip that holds it", area, 6.0f, 0.0f, 1.0f, white, { { 10, 5, 100, 60 } }, false },
        { "sub-pixel move", area.translated (0.5f, 0.0f), 6.0f, 0.0f, 1.0f, white, {}, true },
        { "whole-pixel move", area.translated (3.0f, 2.0f), 6.0f, 0.0f, 1.0f, white, {}, true },
        { "size", area.withWidth (61.0f), 6.0f, 0.0f, 1.0f, white, {}, true },
        { "corner", area, 7.0f, 0.0f, 1.0f, white, {}, true },
        { "stroked", area, 6.0f, 1.0f, 1.0f, white, {}, true },
        { "stroke again, other colour", area, 6.0f, 1.0f, 1.0f, juce::Colour (0x80ff0000), {}, false },
        { "thickness", area, 6.0f, 1.4f, 1.0f, white, {}, true },
        { "scale", area, 6.0f, 1.4f, 1.5f, white, {}, true },
        { "back to the first", area, 6.0f, 0.0f, 1.0f, white, {}, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const Scene scene { "step", step.scale, {}, step.clip, {}, false, true };
        // The lambda copies the step, so it owns the geometry it draws. Thickness 0 selects the
        // fill pair, anything above it the outline pair.
        const Shape shape { step.name, step.colour,
                            [step] (juce::Graphics& g, bool exact)
                            {
                                if (step.thickness > 0.0f)
                                    exact ? exactDrawRoundedRectangle (g, step.area, step.corner, step.thickness)
                                          : g.drawRoundedRectangle (step.area, step.corner, step.thickness);
                                else
                                    exact ? exactFillRoundedShape (g, step.area, step.corner) : g.fillRoundedRectangle (step.area, step.corner);
                            } };
        const auto before = exactShapeStats();
        const auto exact = paint (juce::Image::ARGB, scene, shape, true);
        const auto after = exactShapeStats();
        EXPECT_EQ (bytesOf (exact), bytesOf (paint (juce::Image::ARGB, scene, shape, false)));
        EXPECT_EQ (after.drawn, before.drawn + 1);
        // A reused entry leaves this count alone while the drawn count above still rises, which
        // separates a hit from a redraw.
        EXPECT_EQ (after.made, before.made + (step.redraws ? 1u : 0u));
    }
}

// Bytes off the message thread come from the framework, and nothing is cached there.
TEST (ExactShapeTest, OtherThreadsDrawThroughTheFramework)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // A shape and scene that the cache does draw on the message thread, so unchanged counters
    // below can only be due to the thread.
    const auto& shape = shapes()[1];
    const auto framework = paint (juce::Image::ARGB, scenes().front(), shape, false);
    const auto before = exactShapeStats();
    juce::Image onThread;
    std::thread worker ([&] { onThread = paint (juce::Image::ARGB, scenes().front(), shape, true); });
    // Has to come before the image and counters are read, since the worker writes the image
    // through a reference.
    worker.join();
    EXPECT_EQ (bytesOf (onThread), bytesOf (framework));
    EXPECT_EQ (exactShapeStats().made, before.made);
    EXPECT_EQ (exactShapeStats().drawn, before.drawn);
}

} // namespace
} // namespace tq
