/*
 * Reduces an ARGB image to tight sub-images holding its visible pixels and blits them back in
 * place. cut() boxes the visible pixels, then cutInto() halves that box recursively while enough
 * empty area falls away, and copies each final box into its own image with an offset. drawAt()
 * adds those offsets to the sprite's position, so the pieces land where the whole image would have
 * put them.
 */
#include "pianoroll/paint/notes/RollSpritePieces.h"

#include "app/ExactBlend.h"

#include <algorithm>
#include <cstring>

namespace tq
{

namespace
{
using Pixel = juce::PixelARGB;

// Smallest box inside r holding every pixel of r that is not fully transparent; empty if none.
juce::Rectangle<int> tightBounds (const juce::Image::BitmapData& bd, juce::Rectangle<int> r)
{
    // The bounds start inverted, so the first visible row sets them all and a fully transparent r
    // is still recognisable at the end by x1 < x0.
    int x0 = r.getRight(), x1 = r.getX() - 1, y0 = r.getBottom(), y1 = r.getY() - 1;
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        const auto* row = reinterpret_cast<const Pixel*> (bd.getLinePointer (y));
        int first = r.getX();
        while (first < r.getRight() && row[first].getAlpha() == 0)
            ++first;
        if (first == r.getRight())
            continue;
        // Needs no bounds check: the forward scan stopped on a visible pixel of this row, so this
        // one stops there at the latest.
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
    // The bounds are inclusive, the rectangle's right and bottom are not: columns 3 to 5 give a
    // right edge of 6 and a width of 3.
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1 + 1, y1 + 1);
}

// Boxes under this many pixels are not cut further; a cut must leave out a fifth of its box.
constexpr int kSmallestCut = 192;
// Four levels of halving give at most 16 pieces per sprite.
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
        // A 40x10 box has 400 pixels, so its halves must tighten to 320 or fewer together; at 330
        // it stays whole.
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
    // Left uncleared, since the row copies below overwrite every pixel.
    piece.image = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData dst (piece.image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < box.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), bd.getPixelPointer (box.getX(), box.getY() + y),
                     static_cast<size_t> (box.getWidth()) * sizeof (Pixel));
    // The origin passes unchanged through the recursion, so offsets never depend on the parent
    // box.
    piece.offset = box.getPosition() - origin;
    out.push_back (std::move (piece));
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
    ExactImageBlits blits (g);
    for (const auto& p : pieces)
        blits.drawImageAt (p.image, x + p.offset.x, y + p.offset.y);
}

} // namespace tq
