#pragma once

// The fade and grouping rules of the note-area grid, and its cached image.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace tq
{

// The grid drawn once into an image in physical pixels, rebuilt on the second paint with an
// unchanged key.
struct RollGridCache
{
    juce::Image image;
    std::uint64_t cachedKey = 0;
    std::uint64_t lastKey = 0;
    float cachedScale = 1.0f;
    int builds = 0;  // images rendered so far
};

// Draws a layer of `size` through its cached image in physical pixels: from the image while
// the key holds; straight onto the context when the key changed since the last paint; into a
// new image on the second paint with the same key that shows at least half of `shownArea` (a
// smaller part is drawn straight onto the context). `direct` never uses the image. The image
// is drawn inside `shownArea` only. An opaque `background` is the fill under the layer: the
// image is then RGB with it baked in; otherwise the image is transparent ARGB.
void drawThroughLayerCache (juce::Graphics& g, RollGridCache& cache, std::uint64_t key, juce::Point<int> size, bool direct,
                            juce::Rectangle<int> shownArea, juce::Colour background,
                            const std::function<void (juce::Graphics&)>& render);

// 64-bit FNV-1a, one value at a time.
class GridKeyHash
{
public:
    void add (std::uint64_t v) noexcept { h = (h ^ v) * 0x100000001b3ull; }
    void add (double v) noexcept;
    void add (float v) noexcept { add (static_cast<double> (v)); }
    void add (int v) noexcept { add (static_cast<std::uint64_t> (static_cast<std::int64_t> (v))); }
    std::uint64_t get() const noexcept { return h; }

private:
    std::uint64_t h = 0xcbf29ce484222325ull;
};

// 0 below a, rising linearly to 1 at b.
float gridRamp (float ppb, float a, float b);
// Opacity of ordinary bar lines for grid opacity o.
float gridBarAlpha (float o);
// Opacity of beat lines: fades in between 14 and 24 pixels per beat.
float gridBeatAlpha (float ppb, float o);
// Bars in one row-band group: 4, doubled while the group is narrower than 96 pixels, at most 64.
int gridBarGroupBars (double beatsPerBar, double ppb);

} // namespace tq
