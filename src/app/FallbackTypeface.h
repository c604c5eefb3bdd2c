#pragma once

// A typeface that draws each character with its primary face when that face maps it, and with
// the first fallback face that maps it otherwise (the embedded faces lack the symbols: crosses,
// warning signs, box rules, arrows). Text the primary draws whole keeps the primary's metrics,
// glyphs and kerning exactly; the name, style, ascent and descent are the primary's. A
// character no face maps goes to the primary (which draws its missing-glyph box). When the
// primary's map is unknown (a face the system resolved), the fallbacks take only what they map.
// Message thread, like every typeface.

#include "app/GlyphCoverage.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tq
{

class FallbackTypeface : public juce::Typeface
{
public:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        GlyphCoverage coverage;
    };

    FallbackTypeface (juce::Typeface::Ptr primary, std::optional<GlyphCoverage> primaryCoverage,
                      std::vector<Face> fallbacks);

    // 0 for the primary, 1 and up for the fallbacks in order.
    int faceIndexFor (juce::juce_wchar c) const noexcept;
    // True unless the primary's map is known and no face maps the character.
    bool canDraw (juce::juce_wchar c) const noexcept;
    const juce::Typeface::Ptr& getPrimary() const noexcept { return primary; }

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;
    bool isHinted() const override { return primary->isHinted(); }

private:
    bool primaryDrawsAll (const juce::String& text) const noexcept;
    juce::Typeface& face (int index) const noexcept;
    // The face and its own glyph number behind one of this typeface's glyph numbers.
    juce::Typeface& faceOfGlyph (int& glyphNumber) const noexcept;
    // Calls back once per run of characters drawn by one face, in order.
    template <typename Visit>
    void forEachRun (const juce::String& text, Visit&& visit) const;

    const juce::Typeface::Ptr primary;
    const std::optional<GlyphCoverage> primaryCoverage;
    const std::vector<Face> fallbacks;
};

// Paths for the few symbols no installed face has (the target mark U+1F3AF), as a face of its
// own, and the characters it maps.
juce::Typeface::Ptr makeDrawnSymbolTypeface();
GlyphCoverage drawnSymbolCoverage();

} // namespace tq
