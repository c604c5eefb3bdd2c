#pragma once

// Where the roll's centre banner is drawn: the band of rows its card covers, which is all a step
// of its fade needs repainted.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// The banner's card in a roll of `size`, lifted by `yOffset`, at UI scale `s` (the text is drawn
// centred across the card's span).
inline juce::Rectangle<float> centreBannerCard (juce::Point<float> size, float yOffset, float span, float s)
{
    const float block = 54.0f * s;
    const float top = size.y / 2.0f - yOffset - block / 2.0f;
    return { size.x / 2.0f - (span + 40.0f * s) / 2.0f, top - 12.0f * s, span + 40.0f * s, block + 24.0f * s };
}

// The rows the card covers at `yOffset`, the roll's full width (a text wider than the card still
// lands inside), with a pixel to spare above and below.
inline juce::Rectangle<int> centreBannerBand (juce::Point<float> size, float yOffset, float s)
{
    const auto card = centreBannerCard (size, yOffset, 0.0f, s);
    return juce::Rectangle<float> (0.0f, card.getY(), size.x, card.getHeight()).getSmallestIntegerContainer().expanded (0, 1);
}

// Where the banner is drawn in a roll of `size` whose grid starts at `top` (below the tool row and
// the ruler): the two-line card
// lifted by `lift` (the lift clears an open Quick Start strip when there is room above or below
// it, see PianoRollEditor::centreBannerLift), else, while the strip would lie under it, the title
// and the text on one line just above the strip, or, where that has no room either, the card
// drawn opaque over the strip (the banner is translucent: it would print over the strip's text).
struct CentreBannerPlacement
{
    juce::Rectangle<float> card;
    bool oneLine = false;
    bool opaque = false;
};
CentreBannerPlacement placeCentreBanner (juce::Point<float> size, float top, float lift, float span, float oneLineWidth,
                                         juce::Rectangle<float> strip, float s);

} // namespace tq
