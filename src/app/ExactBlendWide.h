#pragma once

// The colour blends of ExactBlend over 8 or 16 pixels at a time where the processor has the
// wider vector units (checked when the program runs). Each returns how many of the first pixels
// it blended, the rest left to the caller; the bytes are those of the narrower loop.

#include <juce_core/juce_core.h>

namespace tq
{

// Four-byte pixels: each channel becomes min (255, s + ((d * (256 - alpha)) >> 8)), with s the
// premultiplied colour (native ARGB) and alpha its alpha; an RGB pixel keeps its fourth byte.
int blendColourRunWide (juce::uint8* p, int n, juce::uint32 colour, int alpha, bool rgb);

// The same for `first`, then `second`, the first blend saturated before the second reads it.
int blendTwoColourRunWide (juce::uint8* p, int n, juce::uint32 first, int firstAlpha, juce::uint32 second,
                           int secondAlpha, bool rgb);

} // namespace tq
