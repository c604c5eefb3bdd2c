#pragma once

// Solid-colour path fills and strokes drawn through a cache of each shape's coverage: the runs
// of pixels the renderer's edge table gives it, keyed by the path's points and winding rule, the
// stroke and the context's transform, blended with the renderer's own arithmetic, so the bytes
// are those of the framework's fillPath and strokePath. A shape that no single rectangle of the
// clip holds with two pixels to spare, a gradient or image fill, a rotation, another renderer or
// another thread is drawn by the framework. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

// As g.fillPath (path) with the context's colour.
void exactFillShape (juce::Graphics& g, const juce::Path& path);
// The same, or false with nothing drawn where the framework must draw it.
bool exactTryFillShape (juce::Graphics& g, const juce::Path& path);

// As g.strokePath (path, stroke).
void exactStrokeShape (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);

// As g.drawRoundedRectangle (area, corner, thickness).
void exactDrawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness);

// As g.fillRoundedRectangle (area, corner) with the context's colour.
void exactFillRoundedShape (juce::Graphics& g, juce::Rectangle<float> area, float corner);

// As g.fillEllipse (area) with the context's colour.
void exactFillEllipse (juce::Graphics& g, juce::Rectangle<float> area);

// A run of device pixels on one row that a shape covers alike: the factor (1..256) a solid
// colour, and the one a gradient's colour, is scaled by before the blend.
struct ShapeSpan
{
    int y, x, n;
    std::uint16_t solid, gradient;
};

// A shape's runs, top row first and left to right, for g as it is now: null where the framework
// must draw it or nothing is drawn (as for exactFillShape, though any fill type is allowed).
// `clip` gets the clip rectangle that holds the shape.
std::shared_ptr<const std::vector<ShapeSpan>> exactShapeSpans (juce::Graphics& g, const juce::Path& path,
                                                               juce::Rectangle<int>& clip);

// As the software renderer's fill of `table` (device pixels of `pixels`, an ARGB or RGB image from
// its origin) with the premultiplied solid `colour`, blending: the same bytes, a run of pixels at a
// time. Touches no cache: any thread may fill pixels no other thread writes.
void exactFillEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& table, juce::PixelARGB colour);
// The same with a gradient as the renderer's fill passes it on (its opacity applied; with no
// transform, its points in device pixels); false, with nothing drawn, for a radial one.
bool exactFillEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& table, const juce::ColourGradient& gradient,
                         const juce::AffineTransform& transform);

// What the shape cache holds and has done since the last reset (for tests and benchmarks).
struct ExactShapeStats
{
    size_t entries = 0;
    size_t made = 0;       // coverages rasterised
    size_t drawn = 0;      // shapes blended from the cache
    size_t framework = 0;  // shapes left to the framework
};
ExactShapeStats exactShapeStats();
void resetExactShapeCache();

} // namespace tq
