/*
 * Blends colours, images, vertical gradients and rounded shapes straight into the image behind a
 * juce::Graphics, with the integer arithmetic of JUCE's own pixel blends. An entry point first
 * asks for the context's pixel state; where that gives none, or the case is not handled, the
 * drawing goes to the framework or the caller is told to do it. Otherwise the area is moved to
 * device pixels, cut to the clip's rectangles and passed on as horizontal runs. Shapes try cached
 * coverage runs first, then a split: the framework draws the edge and the whole pixels inside are
 * filled here. A shared counter can force the framework's way throughout.
 */
#include "app/ExactBlend.h"

#include "app/ExactBlendWide.h"
#include "app/ExactShape.h"
#include "app/RendererState.h"
#include "model/ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq
{

namespace
{

using namespace renderer;

// A view into the context's current state, not a copy: both pointers go stale once a saved state
// is restored or the clip changes. Code that uses ScopedSaveState therefore calls targetOf again
// afterwards. Adding the offset to user coordinates gives pixels of the state's image.
struct Target
{
    State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;  // null: the clip is empty
    juce::Point<int> offset;
};

int frameworkOnly = 0;  // ScopedFrameworkFills alive (message thread)

// No value means that the framework has to draw. A value with a null clip is different: the case
// is handled and there is nothing to draw.
std::optional<Target> targetOf (juce::Graphics& g)
{
    if (frameworkOnly > 0)
        return {};
    auto* found = pixelStateOf (g);
    if (found == nullptr || ! found->transform.isOnlyTranslated)
        return {};
    auto& state = *found;
    Target t;
    t.state = &state;
    t.offset = state.transform.offset;
    // Tested before the cast, which would also give null for a null region and so send an empty
    // clip to the framework.
    if (state.clip == nullptr)
        return t;
    // Only a clip made of whole rectangles is taken. Another kind of region may cover pixels in
    // part, which the run blends have no way to express.
    const auto* list = dynamic_cast<const ListRegion*> (state.clip.get());
    if (list == nullptr)
        return {};
    t.clip = &list->clip;
    return t;
}

// Each channel becomes min (255, s + ((d * (256 - source alpha)) >> 8)): the blend of
// PixelARGB and PixelRGB. An RGB pixel four bytes wide keeps its fourth byte.
void blendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB colour, bool rgb)
{
    // Three stages share the counter i: the wide version reports how many pixels it did, SSE2 goes
    // on in fours and the last loop takes the rest. They must agree to the bit, or a seam would
    // show where one hands over. Example for a channel: source 64 with alpha 128 over 200 gives 64
    // + ((200 * 128) >> 8) = 164.
    int i = stride == 4 ? blendColourRunWide (p, n, colour.getNativeARGB(), colour.getAlpha(), rgb) : 0;
#if defined(__SSE2__)
    if (stride == 4)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i source = _mm_unpacklo_epi8 (_mm_set1_epi32 (static_cast<int> (colour.getNativeARGB())), zero);
        // The factor runs from 1 to 256. The largest product, 255 * 256 = 65280, still fits an
        // unsigned 16-bit lane, so the low half of the multiplication and a logical shift lose
        // nothing.
        const __m128i alpha = _mm_set1_epi16 (static_cast<short> (256 - colour.getAlpha()));
        // Selects the bytes taken from the old pixel: the fourth one on an RGB target, none on
        // ARGB.
        const __m128i keep = rgb ? _mm_set1_epi32 (static_cast<int> (0xFF000000u)) : zero;
        for (; i + 4 <= n; i += 4)
        {
            auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
            const __m128i d = _mm_loadu_si128 (at);
            const __m128i lo = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), alpha), 8));
            const __m128i hi = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), alpha), 8));
            // A sum can exceed 255 but stays at or below 510, so it is positive as a signed lane
            // and the pack limits it to 255.
            const __m128i out = _mm_packus_epi16 (lo, hi);
            _mm_storeu_si128 (at, _mm_or_si128 (_mm_and_si128 (d, keep), _mm_andnot_si128 (keep, out)));
        }
    }
#endif
    // Also does the whole run when a pixel is not four bytes wide.
    for (; i < n; ++i)
    {
        auto* at = p + static_cast<std::ptrdiff_t> (i) * stride;
        if (rgb)
            reinterpret_cast<juce::PixelRGB*> (at)->blend (colour);
        else
            reinterpret_cast<juce::PixelARGB*> (at)->blend (colour);
    }
}

// `first`, then `second`, blended over each pixel in turn.
void blendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB first, juce::PixelARGB second, bool rgb)
{
    // Gives the same bytes as two single-colour passes, but reads and writes each pixel once. The
    // order matters: the second colour is blended over the result of the first.
    int i = stride == 4 ? blendTwoColourRunWide (p, n, first.getNativeARGB(), first.getAlpha(), second.getNativeARGB(),
                                                 second.getAlpha(), rgb)
                        : 0;
#if defined(__SSE2__)
    if (stride == 4)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i s1 = _mm_unpacklo_epi8 (_mm_set1_epi32 (static_cast<int> (first.getNativeARGB())), zero);
        const __m128i a1 = _mm_set1_epi16 (static_cast<short> (256 - first.getAlpha()));
        const __m128i s2 = _mm_unpacklo_epi8 (_mm_set1_epi32 (static_cast<int> (second.getNativeARGB())), zero);
        const __m128i a2 = _mm_set1_epi16 (static_cast<short> (256 - second.getAlpha()));
        // In two separate passes the limit to 255 would come from the pack between them. Here the
        // lanes stay 16 bits wide, so it has to be applied by hand.
        const __m128i top = _mm_set1_epi16 (255);
        const __m128i keep = rgb ? _mm_set1_epi32 (static_cast<int> (0xFF000000u)) : zero;
        const auto twice = [&] (__m128i d16)
        {
            // the first blend's result saturates at 255 per channel before the second reads it
            const __m128i once = _mm_min_epi16 (_mm_add_epi16 (s1, _mm_srli_epi16 (_mm_mullo_epi16 (d16, a1), 8)), top);
            return _mm_add_epi16 (s2, _mm_srli_epi16 (_mm_mullo_epi16 (once, a2), 8));
        };
        for (; i + 4 <= n; i += 4)
        {
            auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
            const __m128i d = _mm_loadu_si128 (at);
            const __m128i out = _mm_packus_epi16 (twice (_mm_unpacklo_epi8 (d, zero)), twice (_mm_unpackhi_epi8 (d, zero)));
            _mm_storeu_si128 (at, _mm_or_si128 (_mm_and_si128 (d, keep), _mm_andnot_si128 (keep, out)));
        }
    }
#endif
    for (; i < n; ++i)
    {
        auto* at = p + static_cast<std::ptrdiff_t> (i) * stride;
        if (rgb)
        {
            reinterpret_cast<juce::PixelRGB*> (at)->blend (first);
            reinterpret_cast<juce::PixelRGB*> (at)->blend (second);
        }
        else
        {
            reinterpret_cast<juce::PixelARGB*> (at)->blend (first);
            reinterpret_cast<juce::PixelARGB*> (at)->blend (second);
        }
    }
}

// The same with a premultiplied ARGB source row.
void blendImageRun (juce::uint8* p, int stride, const juce::uint8* src, int n, bool rgb)
{
    // The source is four bytes a pixel whatever the target's stride is, so the two pointers
    // advance by different amounts on a three-byte target.
    int i = 0;
#if defined(__SSE2__)
    if (stride == 4)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);
        const __m128i keep = rgb ? _mm_set1_epi32 (static_cast<int> (0xFF000000u)) : zero;
        const auto mix = [&] (__m128i d16, __m128i s16)
        {
            // Lane 3 of each half holds a pixel's alpha. The two shuffles copy it over that
            // pixel's four lanes, so two pixels with different alphas are blended in one step.
            const __m128i a = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s16, 0xFF), 0xFF));
            return _mm_add_epi16 (s16, _mm_srli_epi16 (_mm_mullo_epi16 (d16, a), 8));
        };
        for (; i + 4 <= n; i += 4)
        {
            auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
            const __m128i d = _mm_loadu_si128 (at);
            const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * i));
            const __m128i out = _mm_packus_epi16 (mix (_mm_unpacklo_epi8 (d, zero), _mm_unpacklo_epi8 (s, zero)),
                                                  mix (_mm_unpackhi_epi8 (d, zero), _mm_unpackhi_epi8 (s, zero)));
            _mm_storeu_si128 (at, _mm_or_si128 (_mm_and_si128 (d, keep), _mm_andnot_si128 (keep, out)));
        }
    }
#endif
    for (; i < n; ++i)
    {
        auto* at = p + static_cast<std::ptrdiff_t> (i) * stride;
        const auto& s = *reinterpret_cast<const juce::PixelARGB*> (src + 4 * i);
        if (rgb)
            reinterpret_cast<juce::PixelRGB*> (at)->blend (s);
        else
            reinterpret_cast<juce::PixelARGB*> (at)->blend (s);
    }
}

// As blendImageRun, leaving alone the pixels under four clear source pixels (all bytes zero: the
// blend gives the pixel back) and, on an ARGB target, writing four opaque ones as they are (the
// blend's second term is then zero).
void blendImageRunSkippingClear (juce::uint8* p, int stride, const juce::uint8* src, int n, bool rgb)
{
    int i = 0;
#if defined(__SSE2__)
    if (stride == 4)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);
        const __m128i alphas = _mm_set1_epi32 (static_cast<int> (0xFF000000u));
        const __m128i keep = rgb ? alphas : zero;
        const auto mix = [&] (__m128i d16, __m128i s16)
        {
            const __m128i a = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s16, 0xFF), 0xFF));
            return _mm_add_epi16 (s16, _mm_srli_epi16 (_mm_mullo_epi16 (d16, a), 8));
        };
        for (; i + 4 <= n; i += 4)
        {
            const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * i));
            // The whole pixel has to be zero, not just its alpha: a source with alpha 0 and some
            // colour left would still add that colour to the target.
            if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (s, zero)) == 0xFFFF)
                continue;
            auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
            // With alpha 255 the factor is 1 and (d * 1) >> 8 is 0 for any byte. RGB targets are
            // left out because a plain store would overwrite the fourth byte they must keep.
            if (! rgb && _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (s, alphas), alphas)) == 0xFFFF)
            {
                _mm_storeu_si128 (at, s);
                continue;
            }
            const __m128i d = _mm_loadu_si128 (at);
            const __m128i out = _mm_packus_epi16 (mix (_mm_unpacklo_epi8 (d, zero), _mm_unpacklo_epi8 (s, zero)),
                                                  mix (_mm_unpackhi_epi8 (d, zero), _mm_unpackhi_epi8 (s, zero)));
            _mm_storeu_si128 (at, _mm_or_si128 (_mm_and_si128 (d, keep), _mm_andnot_si128 (keep, out)));
        }
    }
#endif
    // Finishes the last one to three pixels, or the whole run when the loop above did not apply.
    blendImageRun (p + static_cast<std::ptrdiff_t> (i) * stride, stride, src + 4 * i, n - i, rgb);
}

// The part of a device rectangle on the target's image; empty without a clip.
juce::Rectangle<int> onImage (const Target& t, juce::Rectangle<int> area)
{
    // The empty result for a null clip is what lets the row walkers dereference t.clip after their
    // isEmpty test.
    return t.clip == nullptr ? juce::Rectangle<int>() : area.getIntersection (t.state->image.getBounds());
}

// Calls run (y, first pixel, stride, count, rgb) for each row of the device rectangle within the clip.
template <typename Run>
void forEachDeviceRow (const Target& t, juce::Rectangle<int> area, Run&& run)
{
    area = onImage (t, area);
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData data (t.state->image, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    // Relies on the clip's rectangles not overlapping: a pixel lying in two of them would be
    // blended twice. A rectangle outside the area gives an empty intersection and no rows.
    for (const auto& r : *t.clip)
    {
        const auto c = r.getIntersection (area);
        for (int y = c.getY(); y < c.getBottom(); ++y)
            run (y, data.getPixelPointer (c.getX(), y), data.pixelStride, c.getWidth(), rgb);
    }
}

// As forEachDeviceRow, for a `run` that only writes its own row's pixels: a large area's rows are
// shared among a few threads in bands (each row is written by one thread, as it would be here).
template <typename Run>
void forEachDeviceRowInBands (const Target& t, juce::Rectangle<int> area, Run&& run)
{
    constexpr juce::int64 kBandedPixels = 1 << 18;  // below this the threads cost more than they save
    constexpr std::size_t kRowsPerBand = 128;
    area = onImage (t, area);
    if (area.isEmpty())
        return;
    // The size is that of the area on the image, before the clip is applied. 512 by 512 is exactly
    // 262144 pixels and goes to the threads; 512 by 511 stays here.
    if (static_cast<juce::int64> (area.getWidth()) * area.getHeight() < kBandedPixels)
    {
        forEachDeviceRow (t, area, run);
        return;
    }
    struct Row
    {
        int y;
        juce::uint8* first;
        int n;
    };
    // Opened once by the calling thread and kept until the chunks are done, since the stored row
    // pointers lead into it.
    const juce::Image::BitmapData data (t.state->image, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    std::vector<Row> rows;
    rows.reserve (static_cast<std::size_t> (area.getHeight()));
    // The rows are listed first so that the work can be split by index. Rectangles lying side by
    // side give two entries with the same y, for different pixels.
    for (const auto& r : *t.clip)
    {
        const auto c = r.getIntersection (area);
        for (int y = c.getY(); y < c.getBottom(); ++y)
            rows.push_back ({ y, data.getPixelPointer (c.getX(), y), c.getWidth() });
    }
    const int stride = data.pixelStride;
    // `run` and the row list are captured by reference and used by several threads at once, so
    // `run` must not change anything they share, and the call must not return before the last
    // chunk is finished.
    runInChunks (rows.size(), kRowsPerBand, [&] (std::size_t, std::size_t begin, std::size_t end) {
        for (auto i = begin; i < end; ++i)
            run (rows[i].y, rows[i].first, stride, rows[i].n, rgb);
    });
}

// The same without the row.
template <typename Run>
void forEachDeviceRun (const Target& t, juce::Rectangle<int> area, Run&& run)
{
    forEachDeviceRow (t, area, [&run] (int, juce::uint8* p, int stride, int n, bool rgb) { run (p, stride, n, rgb); });
}

// Blends `colour` over the device rectangle within the clip.
void fillDevice (const Target& t, juce::Rectangle<int> area, juce::PixelARGB colour)
{
    forEachDeviceRowInBands (t, area, [colour] (int, juce::uint8* p, int stride, int n, bool rgb) {
        blendColourRun (p, stride, n, colour, rgb);
    });
}

} // namespace

void exactBlendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB colour, bool rgb)
{
    blendColourRun (p, stride, n, colour, rgb);
}

void exactBlendColourRun (juce::uint8* p, int stride, int n, juce::PixelARGB first, juce::PixelARGB second, bool rgb)
{
    blendColourRun (p, stride, n, first, second, rgb);
}

void exactBlendImageRun (juce::uint8* p, int stride, const juce::uint8* src, int n, bool rgb)
{
    blendImageRun (p, stride, src, n, rgb);
}

bool exactBlendApplies (juce::Graphics& g) { return targetOf (g).has_value(); }

// A count and not a flag, so that scopes can be nested: the framework stays forced until the
// outermost one ends.
ScopedFrameworkFills::ScopedFrameworkFills() { ++frameworkOnly; }
ScopedFrameworkFills::~ScopedFrameworkFills() { --frameworkOnly; }
bool frameworkFillsForced() { return frameworkOnly > 0; }

void exactFillRect (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    // Set even when the pixels are written directly, so that the context is left with the same
    // colour on both ways.
    g.setColour (colour);
    if (const auto t = targetOf (g))
        fillDevice (*t, area + t->offset, colour.getPixelARGB());
    else
        g.fillRect (area);
}

void exactFillAll (juce::Graphics& g, juce::Colour colour)
{
    if (const auto t = targetOf (g))
    {
        // The clip's bounds are already in device pixels, so no offset is added; the row walker
        // then leaves out the gaps between its rectangles.
        if (t->clip != nullptr)
            fillDevice (*t, t->clip->getBounds(), colour.getPixelARGB());
        return;
    }
    g.fillAll (colour);
}

// Looks the target up once for a series of images. The clip is kept as a pointer into the
// context's state, so the object must not be used after the clip or the saved state has changed.
ExactImageBlits::ExactImageBlits (juce::Graphics& context) : g (context)
{
    const auto t = targetOf (g);
    // Returning here leaves `dest` invalid, which sends the later draws to the framework. That
    // covers a context drawing with less than full opacity, since the run blend has no extra
    // alpha.
    if (! t || t->state->fillType.colour.getAlpha() != 255)
        return;
    dest = t->state->image;
    clip = t->clip;
    offset = t->offset;
}

void ExactImageBlits::drawImageAt (const juce::Image& image, int x, int y)
{
    const auto at = juce::Point<int> (x, y) + offset;
    // Far positions: the renderer rounds them through floats.
    constexpr int kFar = 1 << 22;
    if (! dest.isValid() || ! image.isValid() || image.getFormat() != juce::Image::ARGB
        || std::abs (at.x) > kFar || std::abs (at.y) > kFar)
    {
        // The framework adds the context's offset itself, so it gets x and y and not `at`.
        g.drawImageAt (image, x, y);
        return;
    }
    if (clip == nullptr)
        return;
    const auto area = juce::Rectangle<int> (at.x, at.y, image.getWidth(), image.getHeight()).getIntersection (dest.getBounds());
    if (area.isEmpty() || ! clip->intersects (area))
        return;
    const juce::Image::BitmapData to (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const bool rgb = to.pixelFormat == juce::Image::RGB;
    for (const auto& r : *clip)
    {
        const auto c = r.getIntersection (area);
        // Subtracting `at` turns a device position into one on the source: with the image at (10,
        // 5) and a clip starting at x 12, the first row is read from (2, 0).
        for (int row = c.getY(); row < c.getBottom(); ++row)
            blendImageRun (to.getPixelPointer (c.getX(), row), to.pixelStride,
                           from.getPixelPointer (c.getX() - at.x, row - at.y), c.getWidth(), rgb);
    }
}

// True means that nothing is left to do, also when the image falls outside the clip; false means
// that nothing was drawn and the caller must do it.
bool exactTryBlitImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    // Goes past targetOf, which refuses a scaled context: here the context's transform and the
    // given one may together come out as a plain move, and only the combined one is tested.
    auto* state = frameworkOnly > 0 ? nullptr : pixelStateOf (g);
    if (state == nullptr || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    if (state->clip == nullptr)
        return true;
    const auto* list = dynamic_cast<const ListRegion*> (state->clip.get());
    if (list == nullptr || state->fillType.colour.getAlpha() != 255)
        return false;
    // The renderer's test and rounding for a blit.
    const auto t = state->transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    // Written as the negation of "less than" so that a NaN fails the test too.
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance))
        return false;
    constexpr float far = 1 << 22;
    // Keeps the conversion below in range: 2^22 * 256 is 2^30, which fits an int.
    if (! (std::abs (t.getTranslationX()) < far && std::abs (t.getTranslationY()) < far))
        return false;
    auto tx = static_cast<int> (t.getTranslationX() * 256.0f), ty = static_cast<int> (t.getTranslationY() * 256.0f);
    // The position is in 1/256 pixel and 224 masks the fraction's top three bits, so a fraction
    // under 32/256 counts as whole. A shift of 10.1 becomes 2585, fraction 25, and is drawn at 10.
    // A shift of 10.5 has fraction 128 and is refused, except at low quality, where it is rounded
    // to 11.
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;
    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (state->image.getBounds());
    if (area.isEmpty() || ! list->clip.intersects (area))
        return true;
    const juce::Image::BitmapData to (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const bool rgb = to.pixelFormat == juce::Image::RGB;
    for (const auto& r : list->clip)
    {
        const auto c = r.getIntersection (area);
        for (int row = c.getY(); row < c.getBottom(); ++row)
            blendImageRun (to.getPixelPointer (c.getX(), row), to.pixelStride, from.getPixelPointer (c.getX() - tx, row - ty), c.getWidth(), rgb);
    }
    return true;
}

void exactDrawImageAt (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    ExactImageBlits (g).drawImageAt (image, x, y);
}

// Collects images now and blends them later in horizontal bands. The order is add for each image,
// planBands, then blendBand for each band it returned; clear starts the next round on the same
// target. Unlike ExactImageBlits this keeps its own clip and raw pixel addresses, so before a
// reuse matches has to confirm that the context still draws to the same place.
ExactImageBatch::ExactImageBatch (juce::Graphics& g)
{
    const auto t = targetOf (g);
    if (! t)
        return;
    dest = t->state->image;
    offset = t->offset;
    clipped = t->clip != nullptr;
    if (clipped)
        clip = *t->clip;
    const juce::Image::BitmapData data (dest, juce::Image::BitmapData::readWrite);
    destPixels = data.data;
    destLineStride = data.lineStride;
    destPixelStride = data.pixelStride;
    rgb = data.pixelFormat == juce::Image::RGB;
}

bool ExactImageBatch::matches (juce::Graphics& g) const
{
    const auto t = targetOf (g);
    // A batch built without a target matches only a context that has none either.
    if (! t || ! dest.isValid())
        return ! t && ! dest.isValid();
    if (t->state->image != dest || t->offset != offset || (t->clip != nullptr) != clipped)
        return false;
    // Compares the rectangles in order, so the same region cut up differently counts as a change.
    return ! clipped || std::equal (t->clip->begin(), t->clip->end(), clip.begin(), clip.end());
}

// False means that the image was not taken and the caller must draw it. True also covers an image
// that is not visible, which is dropped without an entry.
bool ExactImageBatch::add (const juce::Image& image, int x, int y)
{
    const auto at = juce::Point<int> (x, y) + offset;
    // As ExactImageBlits: far positions go through the framework.
    constexpr int kFar = 1 << 22;
    if (! dest.isValid() || ! image.isValid() || image.getFormat() != juce::Image::ARGB
        || std::abs (at.x) > kFar || std::abs (at.y) > kFar)
        return false;
    if (! clipped)
        return true;
    const auto area = juce::Rectangle<int> (at.x, at.y, image.getWidth(), image.getHeight())
                          .getIntersection (dest.getBounds())
                          .getIntersection (clip.getBounds());
    if (area.isEmpty() || ! clip.intersects (area))
        return true;
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    // The image is stored beside the raw address of its pixels because blendBand reads them only
    // later.
    blits.push_back ({ image, from.data, from.lineStride, at, area });
    // Counts the rectangle as if the clip filled it. This only weighs the bands against each
    // other, so an estimate will do.
    total += static_cast<size_t> (area.getWidth()) * static_cast<size_t> (area.getHeight());
    return true;
}

// Cuts the rows into at most `count` bands of about equal pixel work and returns how many there
// are. It must run again after further adds, because the bands refer to the blits known at this
// point. With no blits or a count below 1 the result is 0.
int ExactImageBatch::planBands (int count)
{
    bands.clear();
    if (blits.empty() || count < 1)
        return 0;
    int top = blits.front().area.getY(), bottom = blits.front().area.getBottom();
    for (const auto& b : blits)
    {
        top = std::min (top, b.area.getY());
        bottom = std::max (bottom, b.area.getBottom());
    }
    // Pixels written on each row, from the change at each blit's first and past its last row.
    std::vector<std::int64_t> perRow (static_cast<size_t> (bottom - top) + 1, 0);
    for (const auto& b : blits)
    {
        perRow[static_cast<size_t> (b.area.getY() - top)] += b.area.getWidth();
        perRow[static_cast<size_t> (b.area.getBottom() - top)] -= b.area.getWidth();
    }
    const auto all = static_cast<std::int64_t> (total);
    std::int64_t row = 0, sum = 0;
    int start = top;
    for (int y = top; y < bottom; ++y)
    {
        row += perRow[static_cast<size_t> (y - top)];
        sum += row;
        const auto k = static_cast<std::int64_t> (bands.size()) + 1;
        // Band k ends at the first row where the running sum reaches k / count of the total,
        // compared without a division. In the example above the total is 400; with two bands the
        // sum first reaches 200 at row 13 (100 + 4 * 30 = 220), giving rows 0 to 13 and 14 to 19.
        // A row closes one band at most, so there may be fewer than asked for.
        if (k < count && sum * count >= all * k)
        {
            bands.emplace_back (start, y + 1);
            start = y + 1;
        }
    }
    if (start < bottom)
        bands.emplace_back (start, bottom);

    const auto n = bands.size();
    // Only ever grows, so the inner vectors keep their memory for the next plan. Lists past n may
    // hold old indices; blendBand is not to be called for them.
    if (bandBlits.size() < n)
        bandBlits.resize (n);
    for (size_t i = 0; i < n; ++i)
        bandBlits[i].clear();
    // Walking the blits in the order they were added keeps that order within each band, so
    // overlapping images are stacked as if drawn one after the other.
    for (size_t i = 0; i < blits.size(); ++i)
    {
        const auto& area = blits[i].area;
        // The bands are sorted and touch each other, so the first one ending below the blit's top
        // is where it begins. Rows 10 to 19 with the bands 0 to 13 and 14 to 19 are entered in
        // both.
        auto first = static_cast<size_t> (std::upper_bound (bands.begin(), bands.end(), area.getY(),
                                                            [] (int y, juce::Range<int> band) { return y < band.getEnd(); })
                                          - bands.begin());
        for (; first < n && bands[first].getStart() < area.getBottom(); ++first)
            bandBlits[first].push_back (static_cast<int> (i));
    }
    return static_cast<int> (n);
}

// Writes only the rows of its own band and changes no member, and the bands do not share rows, so
// different bands can be blended at the same time on different threads.
void ExactImageBatch::blendBand (int index) const
{
    const auto rows = bands[static_cast<size_t> (index)];
    for (const int i : bandBlits[static_cast<size_t> (index)])
    {
        const auto& b = blits[static_cast<size_t> (i)];
        // A blit that spans several bands is cut to this one's rows; the others do their own part.
        const auto r = b.area.getIntersection ({ b.area.getX(), rows.getStart(), b.area.getWidth(), rows.getLength() });
        for (const auto& part : clip)
        {
            const auto c = part.getIntersection (r);
            for (int y = c.getY(); y < c.getBottom(); ++y)
                blendImageRunSkippingClear (destPixels + static_cast<std::ptrdiff_t> (y) * destLineStride
                                                + static_cast<std::ptrdiff_t> (c.getX()) * destPixelStride,
                                            destPixelStride,
                                            b.source + static_cast<std::ptrdiff_t> (y - b.at.y) * b.sourceStride
                                                + static_cast<std::ptrdiff_t> (c.getX() - b.at.x) * 4,
                                            c.getWidth(), rgb);
        }
    }
}

void ExactImageBatch::clear()
{
    // The target, clip and pixel addresses stay as they are. With the bands gone, planBands has to
    // run before blendBand is used again.
    blits.clear();
    total = 0;
    bands.clear();
}

namespace
{

// The whole pixels of a rounded rectangle's straight middle, in user coordinates.
juce::Rectangle<int> roundedInterior (juce::Rectangle<float> area, float corner)
{
    // The corner is limited to half the shorter side, then the edges are rounded inwards so that
    // only fully covered pixels remain. An area at (10.5, 20.25) of 100 by 40 with corner 6 gives
    // x 11 to 110 and y 27 to 54, ends excluded. With corner 30 the limit is 20 and no row is
    // left.
    const float cs = juce::jmin (corner, area.getWidth() / 2.0f, area.getHeight() / 2.0f);
    return juce::Rectangle<int>::leftTopRightBottom (
        static_cast<int> (std::ceil (area.getX())), static_cast<int> (std::ceil (area.getY() + cs)),
        static_cast<int> (std::floor (area.getRight())), static_cast<int> (std::floor (area.getBottom() - cs)));
}

// A path's edge table is cut to the clip's bounds, and a path that runs past them leaves the
// pixels along their edge part-covered: those stay with the framework. So do the pixels under a
// clip of several rectangles, which ends the table at each rectangle's edge.
juce::Rectangle<int> interiorWithin (juce::Graphics& g, juce::Rectangle<int> interior)
{
    return interior.getIntersection (g.getClipBounds().reduced (1));
}

bool pathFillApplies (const std::optional<Target>& t, juce::Rectangle<int> interior)
{
    return t && (t->clip == nullptr || t->clip->getNumRectangles() == 1) && ! interior.isEmpty();
}

// The renderer's vertical gradient: the colour it gives each device row.
struct GradientRows
{
    GradientRows (const juce::ColourGradient& gradient, const Target& t)
    {
        // the context's origin, then half a pixel back, and a lookup table of three entries a pixel
        auto g2 = gradient;
        // Reads the opacity of the fill set in the context at this moment, so the fill must be set
        // before the rows are built.
        g2.multiplyOpacity (t.state->fillType.getOpacity());
        const auto shift = juce::AffineTransform().translated (t.offset).translated (-0.5f, -0.5f);
        g2.point1.applyTransform (shift);
        g2.point2.applyTransform (shift);
        // From here on `entries` is the last valid index of the table, not its size.
        entries = g2.createLookupTable (juce::AffineTransform(), table) - 1;
        // Table steps per pixel with 12 fractional bits. For a last index of 200 and points at
        // -0.5 and 99.5, scale is 8192 and start is -4096, so row 0 takes entry 1 and row 99 entry
        // 199. A gradient running upwards gives a negative scale, and the same formula holds.
        scale = juce::roundToInt (static_cast<double> (static_cast<juce::int64> (entries) << 12)
                                  / static_cast<double> (g2.point2.y - g2.point1.y));
        start = juce::roundToInt (g2.point1.y * static_cast<float> (scale));
    }

    // Different heights are needed for the division in the constructor, and equal x makes the
    // colour depend on the row alone.
    static bool handles (const juce::ColourGradient& gradient)
    {
        return ! gradient.isRadial && gradient.getNumColours() == 2 && gradient.point1.x == gradient.point2.x
            && gradient.point1.y != gradient.point2.y;
    }

    // Rows beyond the two points take the colour at the nearer end.
    juce::PixelARGB at (int y) const { return table[juce::jlimit (0, entries, (y * scale - start) >> 12)]; }

    juce::HeapBlock<juce::PixelARGB> table;
    int entries = 0, scale = 0, start = 0;
};

// A colour scaled as the renderer's blend with an extra alpha (1..256) scales it.
juce::PixelARGB scaledBy (juce::PixelARGB c, std::uint32_t v)
{
    if (v >= 256)
        return c;
    // The colour is premultiplied, so alpha is scaled along with the others; v = 128 turns 255
    // into 127.
    const auto by = [v] (juce::uint8 channel) { return static_cast<juce::uint8> ((v * channel) >> 8); };
    return juce::PixelARGB (by (c.getAlpha()), by (c.getRed()), by (c.getGreen()), by (c.getBlue()));
}

// As g.fillPath (path) with the context's vertical gradient, from the shape cache's runs; false
// where the framework must draw it.
bool fillGradientShape (juce::Graphics& g, const juce::Path& path, const Target& t)
{
    juce::Rectangle<int> within;
    const auto spans = exactShapeSpans (g, path, within);
    if (spans == nullptr)
        return false;
    const GradientRows rows (*t.state->fillType.gradient, t);
    const juce::Image::BitmapData data (t.state->image, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    // A run carries its own coverage, so the row's colour is scaled once for the run and then
    // blended like a plain one.
    for (const auto& s : *spans)
        blendColourRun (data.getPixelPointer (s.x, s.y), data.pixelStride, s.n, scaledBy (rows.at (s.y), s.gradient), rgb);
    return true;
}

// The dim over the clip and the panel over it from the shape cache's runs, each pixel read and
// written once; false, with nothing drawn, where that does not apply.
bool fillDimAndGradientShape (juce::Graphics& g, juce::Colour dim, const juce::ColourGradient& gradient,
                              juce::Rectangle<float> area, float corner, const ExactPanelInset* inset)
{
    const auto t = targetOf (g);
    if (! t || t->clip == nullptr || t->clip->getNumRectangles() != 1 || ! GradientRows::handles (gradient))
        return false;
    // Must come before GradientRows is built, which would otherwise take the opacity of the
    // earlier fill.
    g.setGradientFill (gradient);
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    juce::Rectangle<int> within;
    const auto spans = exactShapeSpans (g, p, within);
    if (spans == nullptr)
        return false;
    std::shared_ptr<const std::vector<ShapeSpan>> over;
    juce::PixelARGB overColour;
    if (inset != nullptr)
    {
        juce::Path q;
        q.addRoundedRectangle (inset->area, inset->corner);
        juce::Rectangle<int> holder;
        // May be null while the panel's runs exist; the inset is then drawn after the loop by the
        // general function.
        over = exactShapeSpans (g, q, holder);
        overColour = inset->colour.getPixelARGB();
    }
    const GradientRows rows (gradient, *t);
    const bool dimmed = ! dim.isTransparent();
    const auto under = dim.getPixelARGB();
    const juce::Image::BitmapData data (t->state->image, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    const int stride = data.pixelStride;
    const auto& runs = *spans;
    // Both lists are walked once, in step with y, so they must be sorted by row, and the panel's
    // runs from left to right within a row.
    size_t i = 0, j = 0;
    for (int y = within.getY(); y < within.getBottom(); ++y)
    {
        const auto row = rows.at (y);
        // The first column of this row not yet dimmed. For a row from 0 to 100 with one run of 60
        // at 20, the dim goes alone over 0 to 20, dim and panel together over 20 to 80, and the
        // dim alone over 80 to 100.
        int x = within.getX();
        for (; i < runs.size() && runs[i].y == y; ++i)
        {
            const auto& s = runs[i];
            const auto panel = scaledBy (row, s.gradient);
            if (! dimmed)
            {
                blendColourRun (data.getPixelPointer (s.x, y), stride, s.n, panel, rgb);
                continue;
            }
            if (s.x > x)
                blendColourRun (data.getPixelPointer (x, y), stride, s.x - x, under, rgb);
            blendColourRun (data.getPixelPointer (s.x, y), stride, s.n, under, panel, rgb);
            x = s.x + s.n;
        }
        if (dimmed && x < within.getRight())
            blendColourRun (data.getPixelPointer (x, y), stride, within.getRight() - x, under, rgb);
        // Comes after the panel's runs of the same row, since the inset lies on top of them. It is
        // a plain colour and therefore uses the runs' `solid` coverage.
        if (over != nullptr)
            for (; j < over->size() && (*over)[j].y == y; ++j)
            {
                const auto& s = (*over)[j];
                blendColourRun (data.getPixelPointer (s.x, y), stride, s.n, scaledBy (overColour, s.solid), rgb);
            }
    }
    if (inset != nullptr)
    {
        if (over == nullptr)
            exactFillRoundedRectangle (g, inset->area, inset->corner, inset->colour);
        // Leaves the context with the inset's colour whichever way it was drawn.
        g.setColour (inset->colour);
    }
    return true;
}

} // namespace

void exactFillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    g.setColour (colour);
    {
        juce::Path p;
        p.addRoundedRectangle (area, corner);
        // The cached runs are tried first. Failing that, the framework draws either the whole
        // shape or, when there is a usable interior, only the part around it.
        if (exactTryFillShape (g, p))
            return;
    }
    const auto interior = interiorWithin (g, roundedInterior (area, corner));
    if (! pathFillApplies (targetOf (g), interior))
    {
        g.fillRoundedRectangle (area, corner);
        return;
    }
    {
        // The scope has to end before the interior is filled: while it lasts, that area is cut out
        // of the clip and the fill would have no effect.
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (interior);
        g.fillRoundedRectangle (area, corner);
    }
    exactFillRect (g, interior, colour);
}

// The caller promises that `wholly`, in user coordinates, lies entirely inside the path: its
// pixels are filled at full coverage without a look at the path.
void exactFillPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> wholly)
{
    const auto interior = interiorWithin (g, wholly);
    const auto t = targetOf (g);
    // Reads t without a test, so each use below checks t first, the last one through
    // pathFillApplies.
    const auto fillable = [&t]
    {
        const auto& fill = t->state->fillType;
        if (fill.isColour())
            return true;
        return fill.isGradient() && fill.transform.isIdentity() && GradientRows::handles (*fill.gradient);
    };
    if (t && t->state->fillType.isColour() && exactTryFillShape (g, path))
        return;
    if (t && fillable() && t->state->fillType.isGradient() && fillGradientShape (g, path, *t))
        return;
    if (! pathFillApplies (t, interior) || ! fillable())
    {
        g.fillPath (path);
        return;
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (interior);
        g.fillPath (path);
    }
    // Looked up again because restoring the saved state has left the earlier target stale.
    const auto inner = targetOf (g);
    if (! inner)
        return;
    const auto& fill = inner->state->fillType;
    const auto device = interior + inner->offset;
    if (fill.isColour())
    {
        fillDevice (*inner, device, fill.colour.getPixelARGB());
        return;
    }
    const GradientRows rows (*fill.gradient, *inner);
    // The interior has full coverage, so the row's colour is used unscaled.
    forEachDeviceRow (*inner, device, [&rows] (int y, juce::uint8* p, int stride, int n, bool rgb) {
        blendColourRun (p, stride, n, rows.at (y), rgb);
    });
}

juce::Rectangle<int> exactRoundedInterior (juce::Rectangle<float> area, float corner) { return roundedInterior (area, corner); }

void exactFillVerticalGradientRoundedRect (juce::Graphics& g, const juce::ColourGradient& gradient,
                                           juce::Rectangle<float> area, float corner)
{
    // A transparent dim turns the dim off, so both functions share one way of drawing the panel.
    exactFillDimAndVerticalGradientRoundedRect (g, juce::Colours::transparentBlack, gradient, area, corner);
}

void exactFillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Colour dim, const juce::ColourGradient& gradient,
                                                 juce::Rectangle<float> area, float corner, const ExactPanelInset& inset)
{
    // One pass draws dim, panel and inset. If it declines, nothing has been drawn yet, and the two
    // calls below build up the same layers, panel first.
    if (fillDimAndGradientShape (g, dim, gradient, area, corner, &inset))
        return;
    exactFillDimAndVerticalGradientRoundedRect (g, dim, gradient, area, corner);
    exactFillRoundedRectangle (g, inset.area, inset.corner, inset.colour);
}

void exactFillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Colour dim, const juce::ColourGradient& gradient,
                                                 juce::Rectangle<float> area, float corner)
{
    const bool dimmed = ! dim.isTransparent();
    if (fillDimAndGradientShape (g, dim, gradient, area, corner, nullptr))
        return;
    const auto interior = interiorWithin (g, roundedInterior (area, corner));
    const auto t = targetOf (g);
    if (! pathFillApplies (t, interior) || ! GradientRows::handles (gradient))
    {
        // The dim goes on before the panel's fill, over the whole clip, with the panel's own area
        // included.
        if (dimmed)
            exactFillAll (g, dim);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, corner);
        return;
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        // Cuts the interior out for the dim as well as for the panel's edge: both are blended
        // there in one run further down, and dimming it here would darken it twice.
        g.excludeClipRegion (interior);
        if (dimmed)
            exactFillAll (g, dim);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, corner);
    }
    // Restoring the state has brought back the earlier fill. Setting the gradient again gives
    // GradientRows the right opacity and leaves the context as the other ways do.
    g.setGradientFill (gradient);
    const auto inner = targetOf (g);
    if (! inner)
        return;
    const GradientRows rows (gradient, *inner);
    const auto device = interior + inner->offset;
    const auto under = dim.getPixelARGB();
    forEachDeviceRow (*inner, device, [&] (int y, juce::uint8* p, int stride, int n, bool rgb) {
        if (dimmed)
            blendColourRun (p, stride, n, under, rows.at (y), rgb);
        else
            blendColourRun (p, stride, n, rows.at (y), rgb);
    });
}

// `colours` must hold one entry for each row of `area`, counted from its top, however little of it
// the clip shows.
void exactFillRowColours (juce::Graphics& g, juce::Rectangle<int> area, const juce::Colour* colours)
{
    if (area.isEmpty())
        return;
    if (const auto t = targetOf (g))
    {
        const auto device = area + t->offset;
        // Taken before the clip cuts the area, so the index stays right when upper rows are
        // hidden: for an area at y 10 with offset 5, top is 15, and a clip starting at 17 begins
        // with colours[2].
        const int top = device.getY();
        forEachDeviceRowInBands (*t, device, [colours, top] (int y, juce::uint8* p, int stride, int n, bool rgb) {
            blendColourRun (p, stride, n, colours[y - top].getPixelARGB(), rgb);
        });
        return;
    }
    // The loop changes the context's colour; saving the state keeps that from the caller, as the
    // direct way does not touch the colour at all.
    juce::Graphics::ScopedSaveState state (g);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        g.setColour (colours[y - area.getY()]);
        g.fillRect (area.withY (y).withHeight (1));
    }
}

} // namespace tq
