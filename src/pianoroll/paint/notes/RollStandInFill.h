#pragma once

// Whole-pixel boxes of one colour blended straight into a software renderer's pixels, with the
// renderer's own arithmetic and clip: the bytes of g.fillRect (Rectangle<int>) for each, without
// its per-call set-up (a stand-in is a few dozen boxes about 2 px wide). The stand-ins of a
// paint's sprite helpers are kept and blended later, in bands of rows on a few threads.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tq
{

// Boxes kept for one target, blended in the order they came.
class StandInBoxes
{
public:
    // Whether boxes for g's current pixels, clip and origin can be kept here (what is kept for
    // another target is blended first); g's colour is the boxes' colour from now on.
    bool take (juce::Graphics& g);
    void add (juce::Rectangle<int> area);  // user coordinates of the g last taken

    bool isEmpty() const { return boxes.empty(); }
    size_t pixels() const { return total; }
    // Blends every box, on up to `threads` threads.
    void blend (size_t threads);

private:
    struct Box
    {
        juce::Rectangle<int> area;  // device pixels, within the clip's bounds
        juce::PixelARGB colour;
    };
    void blendRows (int top, int bottom) const;

    const juce::ImagePixelData* target = nullptr;
    std::optional<juce::Image::BitmapData> data;
    juce::RectangleList<int> clip;
    juce::Point<int> offset;
    juce::PixelARGB colour;
    std::vector<Box> boxes;
    size_t total = 0;
};

class StandInFill
{
public:
    // For g's current colour, clip and origin; anything but a translated colour fill into ARGB
    // or RGB pixels under a list of rectangles is left to g. With `keep`, the boxes are kept
    // there to be blended later.
    explicit StandInFill (juce::Graphics& g, StandInBoxes* keep = nullptr);

    void fill (juce::Rectangle<int> area);

private:
    template <typename Pixel>
    void blend (juce::Rectangle<int> device);

    juce::Graphics& g;
    StandInBoxes* kept = nullptr;
    const juce::RectangleList<int>* clip = nullptr;  // null: g fills
    juce::Point<int> offset;
    juce::PixelARGB colour;
    bool rgb = false, empty = false;
    std::optional<juce::Image::BitmapData> data;
};

} // namespace tq
