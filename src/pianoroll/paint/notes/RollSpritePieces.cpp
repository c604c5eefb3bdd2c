#include "pianoroll/paint/notes/RollSpritePieces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq
{

namespace
{
using Pixel = juce::PixelARGB;

// Smallest box inside r holding every pixel of r that is not fully transparent; empty if none.
juce::Rectangle<int> tightBounds (const juce::Image::BitmapData& bd, juce::Rectangle<int> r)
{
    int x0 = r.getRight(), x1 = r.getX() - 1, y0 = r.getBottom(), y1 = r.getY() - 1;
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        const auto* row = reinterpret_cast<const Pixel*> (bd.getLinePointer (y));
        int first = r.getX();
        while (first < r.getRight() && row[first].getAlpha() == 0)
            ++first;
        if (first == r.getRight())
            continue;
        int last = r.getRight() - 1;
        while (row[last].getAlpha() == 0)
            --last;
        x0 = std::min (x0, first);
        x1 = std::max (x1, last);
        y0 = std::min (y0, y);
        y1 = y;
    }
    if (x1 < x0)
        return {};
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1 + 1, y1 + 1);
}

// Boxes under this many pixels are not cut further; a cut must leave out a fifth of its box.
constexpr int kSmallestCut = 192;
constexpr int kMaxDepth = 4;
constexpr double kKeptShare = 0.8;

void cutInto (const juce::Image::BitmapData& bd, juce::Rectangle<int> box,
              juce::Point<int> origin, int depth, std::vector<SpritePieces::Piece>& out)
{
    const auto area = [] (juce::Rectangle<int> r) { return static_cast<double> (r.getWidth()) * r.getHeight(); };
    if (depth < kMaxDepth && area (box) >= kSmallestCut)
    {
        const bool wide = box.getWidth() >= box.getHeight();
        const int half = (wide ? box.getWidth() : box.getHeight()) / 2;
        const auto first = wide ? box.withWidth (half) : box.withHeight (half);
        const auto second = wide ? box.withTrimmedLeft (half) : box.withTrimmedTop (half);
        const auto a = tightBounds (bd, first), b = tightBounds (bd, second);
        if (area (a) + area (b) <= kKeptShare * area (box))
        {
            if (! a.isEmpty())
                cutInto (bd, a, origin, depth + 1, out);
            if (! b.isEmpty())
                cutInto (bd, b, origin, depth + 1, out);
            return;
        }
    }
    SpritePieces::Piece piece;
    piece.image = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData dst (piece.image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < box.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), bd.getPixelPointer (box.getX(), box.getY() + y),
                     static_cast<size_t> (box.getWidth()) * sizeof (Pixel));
    piece.offset = box.getPosition() - origin;
    out.push_back (std::move (piece));
}

using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;

// The software renderer's current state (its state stack is protected).
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState* of (juce::LowLevelGraphicsContext& context)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (renderer == nullptr)
            return nullptr;
        constexpr auto stack = &RendererState::stack;
        return &*(renderer->*stack);
    }
};

// Blends a row of premultiplied pixels over another exactly as the renderer's image fill does at
// full opacity: each channel becomes min (255, s + (d * (256 - source alpha) >> 8)).
void blendRow (juce::uint32* dest, const juce::uint32* src, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i lanes = _mm_set1_epi32 (0x00ff00ff), top = _mm_set1_epi16 (255), full = _mm_set1_epi32 (256);
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const __m128i d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        __m128i a = _mm_sub_epi32 (full, _mm_srli_epi32 (s, 24));
        a = _mm_or_si128 (a, _mm_slli_epi32 (a, 16));
        __m128i rb = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (d, lanes), a), 8);
        __m128i ag = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (_mm_srli_epi32 (d, 8), lanes), a), 8);
        rb = _mm_min_epi16 (_mm_add_epi16 (rb, _mm_and_si128 (s, lanes)), top);
        ag = _mm_min_epi16 (_mm_add_epi16 (ag, _mm_and_si128 (_mm_srli_epi32 (s, 8), lanes)), top);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_or_si128 (rb, _mm_slli_epi32 (ag, 8)));
    }
#endif
    auto* d = reinterpret_cast<Pixel*> (dest);
    const auto* s = reinterpret_cast<const Pixel*> (src);
    for (; i < count; ++i)
        d[i].blend (s[i]);
}

// Blits the pieces at full opacity into the renderer's image, clipped to its rectangle list,
// with the pixels its own image fill gives; false (nothing drawn) where that fill is not the one
// the renderer would use: another context or target format, a transform, a path clip.
bool blitIntoRenderer (juce::Graphics& g, const std::vector<SpritePieces::Piece>& pieces, int x, int y)
{
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr || state->clip == nullptr || ! state->transform.isOnlyTranslated
        || state->fillType.colour.getAlpha() != 255 || state->image.getFormat() != juce::Image::ARGB)
        return false;
    const auto* region = dynamic_cast<const SavedState::RectangleListRegionType*> (state->clip.get());
    if (region == nullptr)
        return false;
    const auto origin = juce::Point<int> (x, y) + state->transform.offset;
    // Far positions: the renderer rounds them through floats.
    constexpr int kFar = 1 << 22;
    if (std::abs (origin.x) > kFar || std::abs (origin.y) > kFar)
        return false;
    for (const auto& p : pieces)
        if (p.image.getFormat() != juce::Image::ARGB)
            return false;

    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const auto bounds = state->image.getBounds();
    for (const auto& p : pieces)
    {
        const juce::Rectangle<int> placed (origin.x + p.offset.x, origin.y + p.offset.y, p.image.getWidth(), p.image.getHeight());
        const auto area = placed.getIntersection (bounds);
        if (area.isEmpty() || ! region->clip.intersects (area))
            continue;
        const juce::Image::BitmapData src (p.image, juce::Image::BitmapData::readOnly);
        for (const auto& r : region->clip)
        {
            const auto part = r.getIntersection (area);
            for (int row = part.getY(); row < part.getBottom(); ++row)
                blendRow (reinterpret_cast<juce::uint32*> (dest.getPixelPointer (part.getX(), row)),
                          reinterpret_cast<const juce::uint32*> (src.getPixelPointer (part.getX() - placed.getX(), row - placed.getY())),
                          part.getWidth());
        }
    }
    return true;
}
} // namespace

SpritePieces SpritePieces::cut (const juce::Image& image, juce::Rectangle<int> area)
{
    SpritePieces s;
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || image.getFormat() != juce::Image::ARGB)
        return s;
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
    const auto box = tightBounds (bd, area);
    if (! box.isEmpty())
        cutInto (bd, box, area.getPosition(), 0, s.pieces);
    return s;
}

size_t SpritePieces::pixels() const
{
    size_t n = 0;
    for (const auto& p : pieces)
        n += static_cast<size_t> (p.image.getWidth()) * static_cast<size_t> (p.image.getHeight());
    return n;
}

void SpritePieces::drawAt (juce::Graphics& g, int x, int y) const
{
    if (pieces.empty())
        return;
    // Images are drawn at the context's opacity: blit at full opacity, then restore.
    juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);
    if (blitIntoRenderer (g, pieces, x, y))
        return;
    for (const auto& p : pieces)
        g.drawImageAt (p.image, x + p.offset.x, y + p.offset.y);
}

} // namespace tq
