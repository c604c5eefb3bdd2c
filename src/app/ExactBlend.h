#pragma once

// Solid rectangles, vertical gradient rows and image blits written straight into a software
// renderer's pixels with the renderer's own integer blend, several pixels at a time: the bytes
// are those of the framework's fill. Where the context is not an unscaled software renderer
// clipped by rectangles the framework paints. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// As g.setColour (colour); g.fillRect (area).
void exactFillRect (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

// As g.fillAll (colour).
void exactFillAll (juce::Graphics& g, juce::Colour colour);

// As g.drawImageAt (image, x, y) for an image drawn at full opacity.
void exactDrawImageAt (juce::Graphics& g, const juce::Image& image, int x, int y);

// As g.drawImageTransformed (image, transform) for an ARGB image at full opacity where the
// renderer blits it at whole device pixels under a clip of rectangles; false, with nothing drawn,
// elsewhere. Touches no cache: any thread may draw pixels no other thread writes.
bool exactTryBlitImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

// The same for many images: the renderer's pixels and clip are looked up once. g's state must
// not change while it lives.
class ExactImageBlits
{
public:
    explicit ExactImageBlits (juce::Graphics& g);

    // As g.drawImageAt (image, x, y) for an image drawn at full opacity.
    void drawImageAt (const juce::Image& image, int x, int y);

private:
    juce::Graphics& g;
    juce::Image dest;  // invalid: the framework paints
    const juce::RectangleList<int>* clip = nullptr;  // null: the clip is empty
    juce::Point<int> offset;
};

// Image blits kept for one target and blended later, a band of rows at a time: each pixel gets
// the images in the order they were added, so the bytes are those of ExactImageBlits. Bands
// apart may be blended on different threads at once, while nothing else uses the target.
class ExactImageBatch
{
public:
    // For g as it is now; where the framework paints nothing is ever kept.
    explicit ExactImageBatch (juce::Graphics& g);

    // Whether g still draws into this batch's target with the same clip and origin.
    bool matches (juce::Graphics& g) const;

    // Keeps what g.drawImageAt (image, x, y) at full opacity would blend; false, with nothing
    // kept, when the framework must draw it.
    bool add (const juce::Image& image, int x, int y);

    bool isEmpty() const { return blits.empty(); }
    // Target pixels the kept blits write.
    size_t pixels() const { return total; }
    // Cuts the rows the kept blits cover into up to `count` bands of about the same number of
    // pixels; returns the number of bands.
    int planBands (int count);
    // Blends, in the order they were kept, the blits' pixels within band `index` of the last plan.
    void blendBand (int index) const;
    void clear();

private:
    struct Blit
    {
        juce::Image image;          // held while kept
        const juce::uint8* source;  // its top-left pixel
        int sourceStride;
        juce::Point<int> at;        // device position of its top-left
        juce::Rectangle<int> area;  // device pixels written, within the clip's bounds
    };
    juce::Image dest;  // invalid: the framework paints
    juce::uint8* destPixels = nullptr;
    int destLineStride = 0, destPixelStride = 0;
    bool rgb = false;
    bool clipped = false;  // false: the clip is empty
    juce::RectangleList<int> clip;
    juce::Point<int> offset;
    std::vector<Blit> blits;
    size_t total = 0;
    std::vector<juce::Range<int>> bands;
    std::vector<std::vector<int>> bandBlits;  // per band, the blits that reach it, in order
};

// As g.setGradientFill (gradient); g.fillRoundedRectangle (area, corner) for a two-colour
// vertical gradient: the framework draws the corners and edge pixels, whole interior rows are
// blended here.
void exactFillVerticalGradientRoundedRect (juce::Graphics& g, const juce::ColourGradient& gradient,
                                           juce::Rectangle<float> area, float corner);

// As g.setColour (colour); g.fillRoundedRectangle (area, corner).
void exactFillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour);

// As exactFillAll (g, dim) followed by exactFillVerticalGradientRoundedRect: where the panel's
// interior lies over the dim, each pixel is read and written once.
void exactFillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Colour dim, const juce::ColourGradient& gradient,
                                                 juce::Rectangle<float> area, float corner);

// A solid rounded rectangle laid over a panel (a card within a modal).
struct ExactPanelInset
{
    juce::Rectangle<float> area;
    float corner = 0.0f;
    juce::Colour colour;
};

// As that, followed by exactFillRoundedRectangle (g, inset.area, inset.corner, inset.colour): each
// row gets the inset right after the dim and the panel, while it is still at hand.
void exactFillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Colour dim, const juce::ColourGradient& gradient,
                                                 juce::Rectangle<float> area, float corner, const ExactPanelInset& inset);

// As g.fillPath (path) with the context's colour or vertical two-colour gradient; `interior`
// (user coordinates) holds only pixels the path covers whole: they are blended here.
void exactFillPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> interior);

// The whole pixels of a rounded rectangle's straight middle (any of its corners rounded by at
// most `corner`).
juce::Rectangle<int> exactRoundedInterior (juce::Rectangle<float> area, float corner);

// As exactFillRect (g, area.withY (y).withHeight (1), colours[y - area.getY()]) for each row y of
// area. Leaves g's colour as it was.
void exactFillRowColours (juce::Graphics& g, juce::Rectangle<int> area, const juce::Colour* colours);

// Blends the premultiplied `colour` over n pixels from p, `stride` bytes apart, as the renderer's
// PixelARGB (or, with `rgb`, PixelRGB) blend does.
void exactBlendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB colour, bool rgb);
// The same with `first`, then `second`, blended over each pixel in turn.
void exactBlendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB first, juce::PixelARGB second, bool rgb);

// Blends n premultiplied ARGB source pixels over n pixels from p, `stride` bytes apart, as the
// renderer's PixelARGB (or, with `rgb`, PixelRGB) blend does.
void exactBlendImageRun (juce::uint8* p, int stride, const juce::uint8* src, int n, bool rgb);

// Whether the fast path applies to g as it is now (for tests and benchmarks).
bool exactBlendApplies (juce::Graphics& g);

// While one lives, every call above (and the text of ExactText) paints through the framework
// (to compare against it).
struct ScopedFrameworkFills
{
    ScopedFrameworkFills();
    ~ScopedFrameworkFills();
    ScopedFrameworkFills (const ScopedFrameworkFills&) = delete;
    ScopedFrameworkFills& operator= (const ScopedFrameworkFills&) = delete;
};

// Whether a ScopedFrameworkFills lives.
bool frameworkFillsForced();

} // namespace tq
