#pragma once

// A small raster or SVG picture drawn as the head of the playback cursor, tinted or not,
// through a two-entry cache of rendered sizes; a tinted one keeps the clip its last drawing made.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tq
{

class PlayheadPicture
{
public:
    static constexpr juce::int64 maxFileBytes = 10 * 1024 * 1024;

    void clear();
    // "currentColor" reads as black, so a tint colours every opaque pixel. False, with the
    // picture unchanged, when the text is no SVG with a positive size.
    bool loadSvgText (const juce::String& text);
    // An .svg file or an image file of at most 10 MiB; false, unchanged, otherwise.
    bool loadFromFile (const juce::String& path);
    void draw (juce::Graphics& g, juce::Rectangle<float> r, bool tint, juce::Colour colour, float opacity);

    bool isEmpty() const { return drawable == nullptr && ! image.isValid(); }
    float getAspect() const { return aspect; }

    struct CacheEntry
    {
        int size = 0;
        juce::Image bitmap;
    };
    const std::array<CacheEntry, 2>& getCache() const { return cache; }

private:
    struct TintMask;

    juce::Image render (int size) const;
    bool drawTinted (juce::Graphics& g, const juce::Image& bitmap, juce::Rectangle<float> r);

    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
    std::array<CacheEntry, 2> cache;
    int nextSlot = 0;
    float aspect = 1.0f;
    std::shared_ptr<TintMask> tintMask;
};

} // namespace tq
