#pragma once

// JUCE 7 has no FontOptions; this is the small part of it the program uses, so that fonts
// are described the same way: typeface, height, style and extra kerning, then made into a
// juce::Font with makeFont.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (juce::Typeface::Ptr face) : typeface (std::move (face)) {}

    [[nodiscard]] FontOptions withTypeface (juce::Typeface::Ptr face) const { auto o = *this; o.typeface = std::move (face); return o; }
    [[nodiscard]] FontOptions withHeight (float h) const { auto o = *this; o.height = h; return o; }
    [[nodiscard]] FontOptions withStyleFlags (int flags) const { auto o = *this; o.styleFlags = flags; return o; }
    [[nodiscard]] FontOptions withKerningFactor (float k) const { auto o = *this; o.kerning = k; return o; }

    juce::Typeface::Ptr getTypeface() const { return typeface; }
    float getHeight() const noexcept { return height; }
    int getStyleFlags() const noexcept { return styleFlags; }
    float getKerningFactor() const noexcept { return kerning; }

private:
    juce::Typeface::Ptr typeface;
    float height = 14.0f;
    int styleFlags = juce::Font::plain;
    float kerning = 0.0f;
};

inline juce::Font makeFont (const FontOptions& options)
{
    juce::Font font = options.getTypeface() != nullptr ? juce::Font (options.getTypeface()) : juce::Font();
    font.setHeight (options.getHeight());
    // Setting the flags of a bold typeface to plain would drop the typeface itself.
    if (options.getTypeface() == nullptr || options.getStyleFlags() != juce::Font::plain)
        font.setStyleFlags (options.getStyleFlags());
    font.setExtraKerningFactor (options.getKerningFactor());
    return font;
}

} // namespace tq
