#pragma once

// Text drawn through a cache of each glyph's coverage, blended into a software renderer's pixels
// with the renderer's own arithmetic: the bytes are those of the framework's drawText and
// drawFittedText. A glyph the cache cannot draw exactly (a clip that cuts it, a rotation, a
// gradient fill, another renderer) is drawn by the framework. Message thread only; on another
// thread the framework draws everything.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace tq
{

// As g.drawText (text, area, justification, useEllipses).
void exactDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, bool useEllipses = true);
void exactDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                    juce::Justification justification, bool useEllipses = true);

// As g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale).
void exactDrawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                          juce::Justification justification, int maximumLines, float minimumHorizontalScale = 0.0f);

// What the glyph cache holds and has done since the last reset (for tests and benchmarks).
struct ExactGlyphStats
{
    size_t entries = 0;
    size_t made = 0;       // coverages rasterised
    size_t drawn = 0;      // glyphs blended from the cache
    size_t framework = 0;  // glyphs left to the framework
};
ExactGlyphStats exactGlyphStats();
void resetExactGlyphCache();

} // namespace tq
