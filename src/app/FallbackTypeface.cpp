/*
 * Splits text into runs by the face that maps each character, and lets that face measure the run
 * and number its glyphs. The numbers handed out carry the face's index in their upper bits, so the
 * outline and edge table calls find the face again from the number alone. Text that stays wholly
 * with the primary face skips the splitting. A small face built from paths supplies the target
 * symbol, with its coverage beside it.
 */
#include "app/FallbackTypeface.h"

namespace tq
{
namespace
{

// Each face numbers its glyphs by character (below 2^21); a fallback glyph carries its face's
// index above bit 24.
constexpr int faceShift = 24;
// The low 24 bits. Glyph 0x41 of the first fallback travels as 0x01000041; a primary glyph has
// index 0 and so keeps its own number.
constexpr int glyphMask = (1 << faceShift) - 1;

constexpr juce::juce_wchar targetMark = 0x1F3AF;

} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, std::optional<GlyphCoverage> primaryCover,
                                    std::vector<Face> fallbackFaces)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      primaryCoverage (std::move (primaryCover)),
      fallbacks (std::move (fallbackFaces))
{
}

// The first fallback in list order wins. 0 has two meanings, mapped by the primary or by no face
// at all, so a caller that must tell them apart has to ask the coverage as well.
int FallbackTypeface::faceIndexFor (juce::juce_wchar c) const noexcept
{
    // control characters and spaces stay the primary's whatever its map says
    if (c <= 0x20 || (primaryCoverage.has_value() && primaryCoverage->contains (c)))
        return 0;
    for (size_t i = 0; i < fallbacks.size(); ++i)
        if (fallbacks[i].typeface != nullptr && fallbacks[i].coverage.contains (c))
            return static_cast<int> (i) + 1;
    return 0;
}

bool FallbackTypeface::canDraw (juce::juce_wchar c) const noexcept
{
    return ! primaryCoverage.has_value() || c <= 0x20 || primaryCoverage->contains (c) || faceIndexFor (c) != 0;
}

juce::Typeface& FallbackTypeface::face (int index) const noexcept
{
    return index == 0 ? *primary : *fallbacks[static_cast<size_t> (index - 1)].typeface;
}

// Strips the index from the caller's number only when it names a usable fallback; any other number
// goes to the primary unchanged.
juce::Typeface& FallbackTypeface::faceOfGlyph (int& glyphNumber) const noexcept
{
    const int index = glyphNumber >> faceShift;
    if (index <= 0 || index > static_cast<int> (fallbacks.size()) || fallbacks[static_cast<size_t> (index - 1)].typeface == nullptr)
        return *primary;
    glyphNumber &= glyphMask;
    return face (index);
}

bool FallbackTypeface::primaryDrawsAll (const juce::String& text) const noexcept
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        if (faceIndexFor (t.getAndAdvance()) != 0)
            return false;
    return true;
}

// Neighbouring characters with the same face index form one run, so kerning inside a run is the
// face's own, while none is applied across a change of face. Empty text gives no calls.
template <typename Visit>
void FallbackTypeface::forEachRun (const juce::String& text, Visit&& visit) const
{
    for (auto start = text.getCharPointer(); ! start.isEmpty();)
    {
        const int index = faceIndexFor (*start);
        auto end = start;
        while (! end.isEmpty() && faceIndexFor (*end) == index)
            ++end;
        visit (face (index), juce::String (start, end), index);
        start = end;
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    if (primaryDrawsAll (text))
        return primary->getStringWidth (text);
    float width = 0.0f;
    forEachRun (text, [&] (juce::Typeface& f, const juce::String& run, int) { width += f.getStringWidth (run); });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    if (primaryDrawsAll (text))
    {
        primary->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }
    // There is one more offset than there are glyphs: the start, then the end of each glyph.
    xOffsets.add (0.0f);
    forEachRun (text,
                [&] (juce::Typeface& f, const juce::String& run, int index)
                {
                    juce::Array<int> runGlyphs;
                    juce::Array<float> runOffsets;
                    f.getGlyphPositions (run, runGlyphs, runOffsets);
                    // Read before the loop appends. The run's own leading 0 is skipped and its
                    // other offsets are shifted by x: runs with offsets 0, 0.5, 1.0 and 0, 0.6
                    // join as 0, 0.5, 1.0, 1.6.
                    const float x = xOffsets.getLast();
                    for (int i = 0; i < runGlyphs.size() && i + 1 < runOffsets.size(); ++i)
                    {
                        glyphs.add (runGlyphs[i] | (index << faceShift));
                        xOffsets.add (x + runOffsets[i + 1]);
                    }
                });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    auto& f = faceOfGlyph (glyphNumber);
    return f.getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                          float fontHeight)
{
    auto& f = faceOfGlyph (glyphNumber);
    return f.getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

juce::Typeface::Ptr makeDrawnSymbolTypeface()
{
    // glyph units: the face's height is 1, the baseline at 0, ascent 0.8 above it
    auto face = new juce::CustomTypeface();
    face->setCharacteristics ("Tonquill Symbols", "Regular", 0.8f, 0);

    juce::Path target;
    // y grows downwards, so the centre lies above the baseline. The largest circle spans 0.07 to
    // 0.83 across, within the 0.9 advance, and -0.70 to 0.06 in height.
    const float cx = 0.45f, cy = -0.32f;
    for (const float r : { 0.38f, 0.24f, 0.1f })
    {
        target.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        if (r > 0.1f)
        {
            const float inner = r - 0.06f;
            target.addEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner);
        }
    }
    // Even-odd filling turns the five nested circles into two rings and a dot: filled from radius
    // 0.38 to 0.32, empty to 0.24, filled to 0.18, empty to 0.1, then filled to the centre.
    target.setUsingNonZeroWinding (false);
    face->addGlyph (targetMark, target, 0.9f);
    return face;
}

GlyphCoverage drawnSymbolCoverage() { return GlyphCoverage::ofCharacters ({ targetMark }); }

} // namespace tq
