#pragma once

// The scan layers as they land on the view: each visible layer's picture drawn once into an
// image of the view's size and blitted on later paints. An image is kept per layer with the
// inputs it was drawn with (the source image, held so its address is not reused, where it is
// stretched to, the layer's shift, opacity and clip, the pixel scale); any change of those draws
// it again. Opacity is drawn into the image, so one plain blend puts it on the view with the
// same pixels as a direct draw.

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <utility>
#include <vector>

namespace tq
{

struct ScanViewImages
{
    struct Key
    {
        juce::Image source;                // the full-layer or fine viewport image drawn
        juce::Rectangle<float> target;     // where it is stretched to, before the shift
        float shift = 0.0f;                // the active layer's move, in x
        float opacity = 1.0f;
        juce::Rectangle<int> clip;         // the content area
        juce::Rectangle<int> rangeClip;    // the display range band; empty: none
        bool hasRangeClip = false;
        float scale = 1.0f;                // physical pixels per logical pixel

        bool operator== (const Key& o) const
        {
            return source.getPixelData() == o.source.getPixelData() && target == o.target && shift == o.shift
                   && opacity == o.opacity && clip == o.clip && hasRangeClip == o.hasRangeClip
                   && (! hasRangeClip || rangeClip == o.rangeClip) && scale == o.scale;
        }
    };

    struct Entry
    {
        Key key;
        juce::Image image;  // physical pixels from the roll's origin to the clip's far corner
        bool used = false;  // drawn in the current paint
    };

    // Off: every layer is drawn directly (tests compare both).
    bool enabled = true;
    // The images together stay within this many physical pixels; layers past it draw directly.
    static constexpr double maxPixels = 16777216.0;

    // The roll beneath the layers with the layers over it, one opaque (RGB) image of the roll's
    // size in physical pixels, blitted whole. The pictures beneath are painted each frame into an image
    // of their own and compared with the last frame's; when they and every layer's key are the
    // same the composed image has the pixels a direct paint would give (the same operations into
    // an opaque image).
    struct Stack
    {
        bool enabled = true;  // off: the layers are drawn over the roll's own paint (tests compare both)
        juce::Image beneath, previous, composed;
        std::vector<std::pair<int, Key>> keys;  // the layers' pictures in the composed image
        float scale = 0.0f;
        bool valid = false;
        int drawn = 0, reused = 0;  // composed images drawn and reused so far

        // Three images of this many physical pixels at most (a 4K view).
        static constexpr double maxPixels = 8388608.0;
        void release()
        {
            beneath = previous = composed = {};
            keys.clear();
            valid = false;
        }
    };

    std::map<int, Entry> layers;  // by layer id
    Stack stack;
    int rendered = 0, blitted = 0;  // images drawn and blitted so far

    // Only scales that map the image back onto whole physical pixels exactly.
    static bool scaleFits (float scale) noexcept { return scale == 1.0f || scale == 2.0f || scale == 4.0f; }
};

} // namespace tq
