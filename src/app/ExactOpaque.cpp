#include "app/ExactOpaque.h"

#include "app/ExactBlend.h"
#include "app/RendererState.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TQ_SHUFFLE_COPY 1
#include <immintrin.h>
#endif

namespace tq
{

namespace
{

using namespace renderer;

struct Blit
{
    State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;  // null: the clip is empty
    juce::Point<int> at;                             // device position of the image's top-left
};

// A software renderer's state drawing into ARGB or RGB pixels.
State* stateOf (juce::Graphics& g)
{
    return frameworkFillsForced() ? nullptr : pixelStateOf (g);
}

// The clip as rectangles (null: empty); false where it is not a list of them.
bool clipListOf (const State& state, const juce::RectangleList<int>*& list)
{
    list = nullptr;
    if (state.clip == nullptr)
        return true;
    const auto* region = dynamic_cast<const ListRegion*> (state.clip.get());
    if (region == nullptr)
        return false;
    list = &region->clip;
    return true;
}

struct Fill
{
    State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;  // null: the clip is empty
    juce::Rectangle<int> area;                       // device pixels the renderer fills, before the clip
};

// The renderer's fill of its clip bounds, as its fillAll goes: the bounds in user space, back
// to device pixels.
std::optional<Fill> fillOf (juce::Graphics& g, juce::Colour colour)
{
    if (colour.getAlpha() != 255)
        return {};
    auto* state = stateOf (g);
    if (state == nullptr || state->transform.isRotated)
        return {};
    Fill f;
    f.state = state;
    if (! clipListOf (*state, f.clip))
        return {};
    if (f.clip == nullptr)
        return f;
    const auto user = state->transform.deviceSpaceToUserSpace (state->clip->getClipBounds());
    f.area = state->transform.isOnlyTranslated ? state->transform.translated (user) : state->transform.transformed (user);
    return f;
}

// PixelARGB::set and PixelRGB::set of an opaque colour over n pixels.
void fillRun (juce::uint8* p, int stride, bool rgb, juce::PixelARGB colour, int n)
{
    if (! rgb && stride == 4)
    {
        const auto value = colour.getNativeARGB();
        for (int i = 0; i < n; ++i)
            std::memcpy (p + 4 * i, &value, 4);
        return;
    }
    juce::PixelRGB pixel;
    pixel.set (colour);
    if (rgb && stride == 3)
    {
        // Sixteen pixels a copy.
        juce::uint8 pattern[48];
        for (int i = 0; i < 16; ++i)
            std::memcpy (pattern + 3 * i, &pixel, 3);
        int i = 0;
        for (; i + 16 <= n; i += 16)
            std::memcpy (p + 3 * i, pattern, sizeof pattern);
        std::memcpy (p + 3 * i, pattern, static_cast<size_t> (3 * (n - i)));
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        auto* at = p + static_cast<std::ptrdiff_t> (i) * stride;
        if (rgb)
            reinterpret_cast<juce::PixelRGB*> (at)->set (colour);
        else
            reinterpret_cast<juce::PixelARGB*> (at)->set (colour);
    }
}

// The renderer's choice of an untransformed blit, and where it puts the image.
std::optional<Blit> blitOf (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (! image.isValid() || image.getFormat() != juce::Image::RGB)
        return {};
    auto* found = stateOf (g);
    if (found == nullptr || found->fillType.colour.getAlpha() != 255)
        return {};
    auto& state = *found;
    const auto t = state.transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance))
        return {};
    // Far positions: the renderer's fixed-point coordinates run out.
    constexpr float kFar = 1 << 22;
    if (! (std::abs (t.getTranslationX()) < kFar && std::abs (t.getTranslationY()) < kFar))
        return {};
    auto tx = static_cast<int> (t.getTranslationX() * 256.0f);
    auto ty = static_cast<int> (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return {};
    Blit b;
    b.state = &state;
    b.at = { (tx + 128) >> 8, (ty + 128) >> 8 };
    if (! clipListOf (state, b.clip))
        return {};
    return b;
}

#if TQ_SHUFFLE_COPY
const bool hasShuffle = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("ssse3") != 0;
}();

// Four pixels a step; the 16-byte load reads four bytes past them, so the last two pixels of
// the run are left to the caller.
__attribute__ ((target ("ssse3"))) int rgbToArgbShuffled (juce::uint8* d, const juce::uint8* s, int n)
{
    const __m128i order = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32 (static_cast<int> (0xFF000000u));
    int i = 0;
    for (; i + 6 <= n; i += 4)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 3 * i));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (d + 4 * i), _mm_or_si128 (_mm_shuffle_epi8 (v, order), alpha));
    }
    return i;
}
#endif

// PixelARGB::set (PixelRGB): the colour, opaque.
void rgbToArgb (juce::uint8* d, const juce::uint8* s, int n)
{
    int i = 0;
#if TQ_SHUFFLE_COPY
    if (hasShuffle)
        i = rgbToArgbShuffled (d, s, n);
#endif
    for (; i < n; ++i)
    {
        d[4 * i + 0] = s[3 * i + 0];
        d[4 * i + 1] = s[3 * i + 1];
        d[4 * i + 2] = s[3 * i + 2];
        d[4 * i + 3] = 0xFF;
    }
}

// One row of n pixels as the framework's copy writes it: the bytes where both are RGB of one
// width, else each pixel set from the source (an RGB target keeps any fourth byte).
void copyRun (juce::uint8* d, int destStride, bool destRgb, const juce::uint8* s, int srcStride, int n)
{
    if (destRgb && destStride == srcStride)
    {
        std::memcpy (d, s, static_cast<size_t> (n) * static_cast<size_t> (srcStride));
        return;
    }
    if (! destRgb && destStride == 4 && srcStride == 3)
    {
        rgbToArgb (d, s, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        auto* to = d + static_cast<std::ptrdiff_t> (i) * destStride;
        const auto& from = *reinterpret_cast<const juce::PixelRGB*> (s + static_cast<std::ptrdiff_t> (i) * srcStride);
        if (destRgb)
            reinterpret_cast<juce::PixelRGB*> (to)->set (from);
        else
            reinterpret_cast<juce::PixelARGB*> (to)->set (from);
    }
}

} // namespace

bool exactOpaqueFillApplies (juce::Graphics& g, juce::Colour colour) { return fillOf (g, colour).has_value(); }

void exactFillAllOpaque (juce::Graphics& g, juce::Colour colour)
{
    const auto f = fillOf (g, colour);
    if (! f)
    {
        g.fillAll (colour);
        return;
    }
    if (f->clip == nullptr)
        return;
    const auto& dest = f->state->image;
    const auto area = f->area.getIntersection (dest.getBounds());
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData data (dest, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    const auto pixel = colour.getPixelARGB();
    for (const auto& r : *f->clip)
    {
        const auto c = r.getIntersection (area);
        for (int y = c.getY(); y < c.getBottom(); ++y)
            fillRun (data.getPixelPointer (c.getX(), y), data.pixelStride, rgb, pixel, c.getWidth());
    }
}

bool exactOpaqueBlitApplies (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    return blitOf (g, image, transform).has_value();
}

void exactDrawOpaqueImageTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    const auto b = blitOf (g, image, transform);
    if (! b)
    {
        g.drawImageTransformed (image, transform);
        return;
    }
    if (b->clip == nullptr)
        return;
    const auto& dest = b->state->image;
    const auto area = juce::Rectangle<int> (b->at.x, b->at.y, image.getWidth(), image.getHeight()).getIntersection (dest.getBounds());
    if (area.isEmpty() || ! b->clip->intersects (area))
        return;
    const juce::Image::BitmapData to (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const bool destRgb = to.pixelFormat == juce::Image::RGB;
    // Overlapping rectangles of a clip list copy the same bytes twice.
    for (const auto& r : *b->clip)
    {
        const auto c = r.getIntersection (area);
        for (int y = c.getY(); y < c.getBottom(); ++y)
            copyRun (to.getPixelPointer (c.getX(), y), to.pixelStride, destRgb, from.getPixelPointer (c.getX() - b->at.x, y - b->at.y),
                     from.pixelStride, c.getWidth());
    }
}

} // namespace tq
