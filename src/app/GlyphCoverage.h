#pragma once

// Which characters a TrueType or OpenType font maps to a glyph, read from the font file's
// character map (formats 4, 12 and 0 of its Unicode or symbol subtables). A damaged or
// unknown file covers nothing.

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tq
{

class GlyphCoverage
{
public:
    GlyphCoverage() = default;

    static GlyphCoverage fromFontData (const void* data, size_t size);
    // Exactly the given characters.
    static GlyphCoverage ofCharacters (std::initializer_list<juce::juce_wchar> characters);

    bool contains (juce::juce_wchar c) const noexcept;
    bool isEmpty() const noexcept { return ranges.empty(); }

private:
    void add (juce::uint32 first, juce::uint32 last);
    void normalise();

    std::vector<std::pair<juce::uint32, juce::uint32>> ranges;  // inclusive, sorted, disjoint
};

} // namespace tq
