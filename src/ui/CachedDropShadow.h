#pragma once

// A drop shadow of a path drawn as the framework's DropShadow::drawForPath draws it, with the
// blurred mask kept: the mask is made again only when the path, the shadow's radius and
// offset or the clipped area it covers change. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace tq
{

class CachedDropShadow
{
public:
    explicit CachedDropShadow (size_t maxEntries = 16) : capacity (maxEntries) {}

    void draw (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path);

    int masksMade() const noexcept { return made; }

    // Off: the mask is drawn under the whole clip (tests compare the two).
    static inline bool cutClipToMask = true;

private:
    struct Entry
    {
        juce::Path path;
        juce::Rectangle<int> area;
        int radius = 0;
        juce::Point<int> offset;
        juce::Image mask;
        std::uint64_t used = 0;
    };
    std::vector<Entry> entries;
    size_t capacity;
    std::uint64_t clock = 0;
    int made = 0;
};

} // namespace tq
