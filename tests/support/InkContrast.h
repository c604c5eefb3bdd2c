#pragma once

// Contrast measured on painted pixels: the WCAG ratio of two colours, and the best ratio the
// ink of a label or icon reaches against the fill beside it.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace tq::test
{

inline float relativeLuminance (juce::Colour c)
{
    const auto lin = [] (float v) { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin (c.getFloatRed()) + 0.7152f * lin (c.getFloatGreen()) + 0.0722f * lin (c.getFloatBlue());
}

inline float luminanceRatio (juce::Colour a, juce::Colour b)
{
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

// The best contrast any pixel of the box's middle rows (`halfRows` above and below its centre)
// reaches against the fill beside it (the pixel `fillInset` in from the box's left edge on the
// same row): what the text or icon gives.
inline float inkContrast (const juce::Image& image, juce::Rectangle<float> box, float fillInset, float inkInset, int halfRows = 4)
{
    const auto r = box.toNearestInt();
    float best = 1.0f;
    for (int y = r.getCentreY() - halfRows; y <= r.getCentreY() + halfRows; ++y)
    {
        const auto fill = image.getPixelAt (r.getX() + juce::roundToInt (fillInset), y);
        for (int x = r.getX() + juce::roundToInt (inkInset); x < r.getRight() - juce::roundToInt (inkInset); ++x)
            best = std::max (best, luminanceRatio (image.getPixelAt (x, y), fill));
    }
    return best;
}

// Whether the pixel that gives inkContrast its value is lighter than its fill: the label or
// icon is drawn light (white) rather than dark.
inline bool inkLighterThanFill (const juce::Image& image, juce::Rectangle<float> box, float fillInset, float inkInset,
                                int halfRows = 4)
{
    const auto r = box.toNearestInt();
    float best = 1.0f;
    bool lighter = false;
    for (int y = r.getCentreY() - halfRows; y <= r.getCentreY() + halfRows; ++y)
    {
        const auto fill = image.getPixelAt (r.getX() + juce::roundToInt (fillInset), y);
        for (int x = r.getX() + juce::roundToInt (inkInset); x < r.getRight() - juce::roundToInt (inkInset); ++x)
        {
            const auto ink = image.getPixelAt (x, y);
            const float ratio = luminanceRatio (ink, fill);
            if (ratio > best)
            {
                best = ratio;
                lighter = relativeLuminance (ink) > relativeLuminance (fill);
            }
        }
    }
    return lighter;
}

// A lit label or icon in `box` reads at 3:1 against its fill (sampled `fillInset` in from the
// box's left edge) and, where white reads over the whole fill (near its top and bottom), is
// still drawn light.
inline void expectLitLabelReads (const juce::Image& image, juce::Rectangle<float> box, float fillInset)
{
    EXPECT_GE (inkContrast (image, box, fillInset, 6.0f), 3.0f);
    const auto r = box.toNearestInt();
    const int x = r.getX() + juce::roundToInt (fillInset);
    const auto top = image.getPixelAt (x, r.getY() + 3), bottom = image.getPixelAt (x, r.getBottom() - 4);
    if (std::min (luminanceRatio (juce::Colours::white, top), luminanceRatio (juce::Colours::white, bottom)) >= 3.4f)
    {
        EXPECT_TRUE (inkLighterThanFill (image, box, fillInset, 6.0f)) << "white reads here, but the label is dark";
    }
}

} // namespace tq::test
