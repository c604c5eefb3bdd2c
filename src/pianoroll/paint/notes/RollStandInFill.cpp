/*
 * Fills whole-pixel boxes of one colour directly in the pixels of a software-rendered
 * juce::Graphics, or hands them to g.fillRect when its state does not qualify. StandInFill decides
 * the route once, on construction, and each fill then follows it: nothing to draw, keep for later,
 * let g fill, or blend now. Kept boxes gather in a StandInBoxes that may serve several StandInFill
 * objects in turn, and reach the pixels when blend runs or when take meets another target.
 * Overlapping translucent boxes make order matter, so kept boxes are blended before anything drawn
 * after them through g.
 */
#include "pianoroll/paint/notes/RollStandInFill.h"

#include "app/ExactBlend.h"
#include "app/RendererState.h"
#include "model/ParallelChunks.h"

#include <algorithm>
#include <atomic>

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq
{

namespace
{
// The software renderer's state drawing a colour into ARGB or RGB pixels through a list of
// rectangles, translated only; null otherwise, or when fills go through the framework.
renderer::State* colourStateOf (juce::Graphics& g, bool& empty)
{
    empty = false;
    if (frameworkFillsForced())
        return nullptr;
    auto* state = renderer::pixelStateOf (g);
    if (state == nullptr || ! state->transform.isOnlyTranslated || ! state->fillType.isColour())
        return nullptr;
    // No clip region means nothing can be drawn, which is a different answer from "leave it to g":
    // the null result comes with empty set, and fill then returns at once.
    if (state->clip == nullptr)
    {
        empty = true;
        return nullptr;
    }
    return dynamic_cast<const renderer::ListRegion*> (state->clip.get()) != nullptr ? state : nullptr;
}

// The static_cast is unchecked, so the state must be one that colourStateOf returned: that
// function has already tested the clip with a dynamic_cast.
const juce::RectangleList<int>& clipOf (const renderer::State& state)
{
    return static_cast<const renderer::ListRegion*> (state.clip.get())->clip;
}
} // namespace

StandInFill::StandInFill (juce::Graphics& context, StandInBoxes* keep) : g (context)
{
    auto* state = colourStateOf (g, empty);
    if (state == nullptr)
    {
        // From here g draws straight into its pixels, so boxes kept earlier have to land first or
        // they would cover what comes after them.
        if (keep != nullptr)
            keep->blend (1);
        return;
    }
    if (keep != nullptr && keep->take (g))
    {
        kept = keep;
        return;
    }
    // This points into the renderer's own state and is no copy, so the object must not be used
    // once g's clip has changed. The offset and colour are copies taken now.
    clip = &clipOf (*state);
    offset = state->transform.offset;
    colour = state->fillType.colour.getPixelARGB();
    data.emplace (state->image, juce::Image::BitmapData::readWrite);
    rgb = data->pixelFormat == juce::Image::RGB;
}

void StandInFill::fill (juce::Rectangle<int> area)
{
    if (empty)
        return;
    if (kept != nullptr)
        return kept->add (area);
    if (clip == nullptr)
        return g.fillRect (area);
    // The pixels are addressed in device coordinates, so the translation g.fillRect would have
    // applied is added here.
    if (rgb)
        blend<juce::PixelRGB> (area + offset);
    else
        blend<juce::PixelARGB> (area + offset);
}

namespace
{
// n pixels of a row of ARGB pixels, each as PixelARGB::blend (colour): every channel becomes
// min (255, s + ((d * (256 - source alpha)) >> 8)).
void blendArgbRun (juce::uint8* p, int n, juce::PixelARGB colour)
{
    // Counts finished pixels across all three stages. A run of 7 takes one group of four, one pair
    // and one single pixel; without SSE2 the last loop does the whole run.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8 (_mm_set1_epi32 (static_cast<int> (colour.getNativeARGB())), zero);
    // With 16 bits to a channel, the largest product is 255 * 256 = 65280, which still fits
    // unsigned; hence the logical shift. For source alpha 128, a channel of 200 keeps (200 * 128)
    // >> 8 = 100 before the source is added. Sums reach at most 510, and the saturating pack
    // brings them down to 255.
    const __m128i alpha = _mm_set1_epi16 (static_cast<short> (256 - colour.getAlpha()));
    const auto blend = [&] (__m128i d16) { return _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (d16, alpha), 8)); };
    for (; i + 4 <= n; i += 4)
    {
        auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
        const __m128i d = _mm_loadu_si128 (at);
        _mm_storeu_si128 (at, _mm_packus_epi16 (blend (_mm_unpacklo_epi8 (d, zero)), blend (_mm_unpackhi_epi8 (d, zero))));
    }
    // At most three pixels are left. The 64-bit load and store touch exactly two of them, so
    // nothing beyond the run is read or written.
    if (i + 2 <= n)
    {
        auto* at = reinterpret_cast<__m128i*> (p + 4 * i);
        const __m128i d = _mm_loadl_epi64 (at);
        _mm_storel_epi64 (at, _mm_packus_epi16 (blend (_mm_unpacklo_epi8 (d, zero)), zero));
        i += 2;
    }
#endif
    for (; i < n; ++i)
        reinterpret_cast<juce::PixelARGB*> (p + 4 * i)->blend (colour);
}
} // namespace

namespace
{
// The box's rows within [top, bottom) under the clip, as the renderer's solid fill.
template <typename Pixel>
void blendBox (const juce::Image::BitmapData& data, const juce::RectangleList<int>& clip, juce::Rectangle<int> device,
               juce::PixelARGB colour)
{
    const bool opaque = colour.getAlpha() >= 0xff;
    const int stride = data.pixelStride;
    for (const auto& part : clip)
    {
        const auto r = part.getIntersection (device);
        if (r.isEmpty())
            continue;
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* p = data.getPixelPointer (r.getX(), y);
            // The run blender steps four bytes a pixel, so it needs tightly packed ARGB. Opaque
            // colours, RGB and other strides go through the loop below, where an opaque colour
            // overwrites the pixel instead of blending.
            if constexpr (std::is_same_v<Pixel, juce::PixelARGB>)
                if (! opaque && stride == 4)
                {
                    blendArgbRun (p, r.getWidth(), colour);
                    continue;
                }
            for (int x = 0; x < r.getWidth(); ++x, p += stride)
            {
                auto* px = reinterpret_cast<Pixel*> (p);
                if (opaque)
                    px->set (colour);
                else
                    px->blend (colour);
            }
        }
    }
}
} // namespace

template <typename Pixel>
void StandInFill::blend (juce::Rectangle<int> device)
{
    blendBox<Pixel> (*data, *clip, device, colour);
}

// On false the kept boxes are untouched, and the caller has to blend them before drawing through
// g, as StandInFill's constructor does.
bool StandInBoxes::take (juce::Graphics& g)
{
    bool empty = false;
    auto* state = colourStateOf (g, empty);
    if (state == nullptr)
        return false;
    const auto& now = clipOf (*state);
    // Boxes store device positions but no image or clip, so all of them must share one target. The
    // clips are compared rectangle by rectangle in order; the same region split differently counts
    // as a change and only costs an early blend. Colour is no part of the test, as each box
    // carries its own.
    if (target != state->image.getPixelData() || offset != state->transform.offset
        || ! std::equal (now.begin(), now.end(), clip.begin(), clip.end()))
    {
        blend (1);
        target = state->image.getPixelData();
        offset = state->transform.offset;
        clip = now;
        data.emplace (state->image, juce::Image::BitmapData::readWrite);
    }
    colour = state->fillType.colour.getPixelARGB();
    return true;
}

void StandInBoxes::add (juce::Rectangle<int> area)
{
    // Cutting to the clip's bounds keeps each box inside the rows that blend divides into bands,
    // and keeps far-off area out of the pixel total that decides the thread count.
    const auto device = (area + offset).getIntersection (clip.getBounds());
    if (device.isEmpty())
        return;
    boxes.push_back ({ device, colour });
    total += static_cast<size_t> (device.getWidth()) * static_cast<size_t> (device.getHeight());
}

void StandInBoxes::blendRows (int top, int bottom) const
{
    const bool rgb = data->pixelFormat == juce::Image::RGB;
    for (const auto& b : boxes)
    {
        // Each box is cut to the band, and the boxes stay in list order, so a pixel gets the same
        // sequence of blends whether the rows are done at once or in bands.
        const int y0 = std::max (top, b.area.getY()), y1 = std::min (bottom, b.area.getBottom());
        if (y0 >= y1)
            continue;
        const juce::Rectangle<int> rows (b.area.getX(), y0, b.area.getWidth(), y1 - y0);
        if (rgb)
            blendBox<juce::PixelRGB> (*data, clip, rows, b.colour);
        else
            blendBox<juce::PixelARGB> (*data, clip, rows, b.colour);
    }
}

void StandInBoxes::blend (size_t threads)
{
    // Boxes come in only through add, after a take that opened data; with none kept, data may
    // still be unset and must not be read.
    if (boxes.empty())
        return;
    // Bands of rows apart touch no pixel in common: each blends every box in order.
    constexpr size_t kMinPixelsPerThread = size_t { 1 } << 16;
    const auto bounds = clip.getBounds();
    // One thread per full 65536 pixels of box area, overlaps counted each time: 200000 pixels ask
    // for 3 threads, cut to 2 if threads is 2. Small totals, or threads of 0, give 1.
    const size_t wanted = std::clamp<size_t> (total / kMinPixelsPerThread, 1, std::max<size_t> (1, threads));
    if (wanted == 1)
        blendRows (bounds.getY(), bounds.getBottom());
    else
    {
        // Four bands per thread let a thread with sparse rows go on to another band while a
        // crowded one is still being blended.
        const int bands = static_cast<int> (wanted) * 4, height = bounds.getHeight();
        std::atomic<int> next { 0 };
        // The chunk arguments are ignored: each call draws band numbers from the shared counter
        // until none remain. Multiplying before dividing makes each band end where the next
        // begins: height 10 in 8 bands has edges 0, 1, 2, 3, 5, 6, 7, 8, 10. Bands without rows
        // are skipped by blendRows.
        runInChunks (wanted, 1, [&] (size_t, size_t, size_t) {
            for (int i = next.fetch_add (1); i < bands; i = next.fetch_add (1))
                blendRows (bounds.getY() + height * i / bands, bounds.getY() + height * (i + 1) / bands);
        });
    }
    // Target, clip and pixel access stay as they are, so a later take for the same target can add
    // boxes without setting up again.
    boxes.clear();
    total = 0;
}

} // namespace tq
