#pragma once

// Whether a drawn symbol came out as itself rather than as a font's missing-glyph box (whose
// ink runs along the four sides of its bounds) or as nothing (no ink at all).

#include <juce_graphics/juce_graphics.h>

namespace tq::test
{

// The bounds of the pixels in the area that differ from the background by more than the
// tolerance in any channel.
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                       int tolerance = 40)
{
    area = area.getIntersection (image.getBounds());
    juce::Rectangle<int> ink;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const bool inked = std::abs (p.getRed() - background.getRed()) > tolerance
                               || std::abs (p.getGreen() - background.getGreen()) > tolerance
                               || std::abs (p.getBlue() - background.getBlue()) > tolerance;
            if (! inked)
                continue;
            const juce::Rectangle<int> one (x, y, 1, 1);
            ink = any ? ink.getUnion (one) : one;
            any = true;
        }
    return ink;
}

inline bool inkedAt (const juce::Image& image, juce::Rectangle<int> r, juce::Colour background, int tolerance)
{
    return ! inkBounds (image, r, background, tolerance).isEmpty();
}

// A cross mark: ink through the middle of its ink's bounds, none at the middles of their sides.
inline bool looksLikeCross (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 40)
{
    const auto ink = inkBounds (image, area, background, tolerance);
    if (ink.getWidth() < 5 || ink.getHeight() < 5)
        return false;
    const int cx = ink.getCentreX(), cy = ink.getCentreY();
    return inkedAt (image, { cx - 1, cy - 1, 3, 3 }, background, tolerance)
           && ! inkedAt (image, { ink.getX(), cy, 1, 1 }, background, tolerance)
           && ! inkedAt (image, { ink.getRight() - 1, cy, 1, 1 }, background, tolerance)
           && ! inkedAt (image, { cx, ink.getY(), 1, 1 }, background, tolerance)
           && ! inkedAt (image, { cx, ink.getBottom() - 1, 1, 1 }, background, tolerance);
}

// A warning triangle: its ink's top corners are empty (the apex is at the top middle) and its
// bottom row spans most of the width (the base).
inline bool looksLikeWarningSign (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                  int tolerance = 40)
{
    const auto ink = inkBounds (image, area, background, tolerance);
    if (ink.getWidth() < 5 || ink.getHeight() < 5)
        return false;
    const auto base = inkBounds (image, ink.withTop (ink.getBottom() - 1), background, tolerance);
    return ! inkedAt (image, { ink.getX(), ink.getY(), 2, 2 }, background, tolerance)
           && ! inkedAt (image, { ink.getRight() - 2, ink.getY(), 2, 2 }, background, tolerance)
           && inkedAt (image, { ink.getCentreX() - 1, ink.getY(), 3, 2 }, background, tolerance)
           && base.getWidth() * 2 > ink.getWidth();
}

// A close mark drawn into its area of a painted image: a cross on the background that the
// area's top-left corner shows.
inline bool closeMarkIsACross (const juce::Image& image, juce::Rectangle<float> area)
{
    const auto r = area.toNearestInt();
    if (r.getWidth() < 4 || r.getHeight() < 4)
        return false;
    return looksLikeCross (image, r.reduced (1), image.getPixelAt (r.getX() + 1, r.getY() + 1));
}

} // namespace tq::test
