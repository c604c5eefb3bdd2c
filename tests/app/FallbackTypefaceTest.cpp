// The embedded typefaces draw the symbols their fonts lack with the fallback face, and draw
// everything else exactly as their own fonts do.

#include "app/FallbackTypeface.h"
#include "app/GlyphCoverage.h"
#include "app/UiStyle.h"
#include "support/GlyphInk.h"

#include <TonquillFonts.h>

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Keeps the getter and not the typeface, so that no face is loaded during static initialisation,
// before a test has set up JUCE.
struct FaceCase
{
    const char* name;
    juce::Typeface::Ptr (*get)();
};

const FaceCase embeddedFaces[] = {
    { "Jura Medium", getJuraTypeface },          { "Jura SemiBold", getJuraSemiBoldTypeface },
    { "Jura Bold", getJuraBoldTypeface },        { "Saira Regular", getSairaRegularTypeface },
    { "Saira SemiBold", getSairaSemiBoldTypeface }, { "Saira Bold", getSairaBoldTypeface },
};

// Throws instead of returning null, so a face of the wrong type fails the test under its own name
// and callers can use the result unchecked. The reference holds no count, so the face has to be
// kept alive elsewhere.
FallbackTypeface& fallbackOf (const FaceCase& c)
{
    auto* face = dynamic_cast<FallbackTypeface*> (c.get().get());
    if (face == nullptr)
        throw std::runtime_error (std::string (c.name) + " is not a fallback typeface");
    return *face;
}

// A juce::String built straight from a char pointer expects plain ASCII, so literals with UTF-8
// escapes go through here.
juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

TEST (GlyphCoverage, ReadsTheCharacterMapsOfTheEmbeddedAndFallbackFonts)
{
    const auto saira = GlyphCoverage::fromFontData (TonquillFonts::SairaSemiCondensed_400Regular_ttf,
                                                    static_cast<size_t> (TonquillFonts::SairaSemiCondensed_400Regular_ttfSize));
    const auto jura = GlyphCoverage::fromFontData (TonquillFonts::Jura_600SemiBold_ttf,
                                                   static_cast<size_t> (TonquillFonts::Jura_600SemiBold_ttfSize));
    const auto dejavu = GlyphCoverage::fromFontData (TonquillFonts::DejaVuSans_ttf,
                                                     static_cast<size_t> (TonquillFonts::DejaVuSans_ttfSize));
    struct Case
    {
        juce::juce_wchar c;
        bool inSaira, inJura, inDejaVu;
    };
    // The rows fall into three groups: four characters that all three fonts have, five symbols
    // found only in DejaVu, and three code points that none of them has. 0x1F3AF and 0x10FFFF also
    // take the lookup beyond 16 bits.
    const Case cases[] = {
        { 'A', true, true, true },         { '~', true, true, true },         { 0x2014, true, true, true },
        { 0x2212, true, true, true },      { 0x2715, false, false, true },    { 0x26A0, false, false, true },
        { 0x2500, false, false, true },    { 0x2713, false, false, true },    { 0x25BE, false, false, true },
        { 0x1F3AF, false, false, false },  { 0xE000, false, false, false },   { 0x10FFFF, false, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (saira.contains (c.c), c.inSaira) << std::hex << c.c;
        EXPECT_EQ (jura.contains (c.c), c.inJura) << std::hex << c.c;
        EXPECT_EQ (dejavu.contains (c.c), c.inDejaVu) << std::hex << c.c;
    }
}

TEST (GlyphCoverage, DamagedFontDataCoversNothingAndReadsNoFurther)
{
    const auto* font = reinterpret_cast<const juce::uint8*> (TonquillFonts::SairaSemiCondensed_400Regular_ttf);
    const auto size = static_cast<size_t> (TonquillFonts::SairaSemiCondensed_400Regular_ttfSize);
    // a table directory that claims far more tables than the data holds
    const juce::uint8 manyTables[12] = { 0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0 };
    EXPECT_TRUE (GlyphCoverage::fromFontData (nullptr, 100).isEmpty());
    EXPECT_TRUE (GlyphCoverage::fromFontData (font, 0).isEmpty());
    // Eleven bytes is one short of the 12-byte header that opens a TrueType file.
    EXPECT_TRUE (GlyphCoverage::fromFontData (font, 11).isEmpty());
    EXPECT_TRUE (GlyphCoverage::fromFontData (manyTables, sizeof (manyTables)).isEmpty());
    // every cut of the file reads within the bytes given (the sanitizer watches the copies)
    for (const size_t cut : { size_t (12), size_t (200), size / 50, size / 10, size / 3, size / 2, size - 1 })
    {
        // The copy is exactly as long as the cut, so a read past its end leaves the allocation. In
        // the embedded array the same read would land on the rest of the font and go unnoticed.
        std::vector<juce::uint8> copy (font, font + cut);
        const auto cover = GlyphCoverage::fromFontData (copy.data(), copy.size());
        // A cut font may still cover some characters, so this asks only for one that the whole
        // font lacks: damage must not add coverage.
        EXPECT_FALSE (cover.contains (0x2715)) << cut;
    }
    // scrambled bytes after the table directory
    std::vector<juce::uint8> scrambled (font, font + size);
    // A fixed seed scrambles the same bytes on each run, so a failure can be repeated. The result
    // is dropped because no particular coverage is expected, only that the parse returns.
    juce::Random random (116);
    for (size_t i = 200; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<juce::uint8> (random.nextInt (256));
    (void) GlyphCoverage::fromFontData (scrambled.data(), scrambled.size());
}

// Compares with EXPECT_EQ and no tolerance: text the primary font covers must give the very same
// floats, so even a rounding difference from measuring it in pieces would fail. The samples
// include non-ASCII characters, which must not be sent to the fallback just for lying outside
// ASCII.
TEST (FallbackTypeface, TextTheEmbeddedFontDrawsKeepsItsMetricsAndGlyphs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::String printable;
    for (juce::juce_wchar c = 0x20; c < 0x7F; ++c)
        printable += juce::String::charToString (c);
    const juce::String samples[] = { printable, "AVATAR To Wa 120 BPM", text ("\xe2\x80\x94 \xe2\x88\x92 caf\xc3\xa9"), "" };
    for (const auto& c : embeddedFaces)
    {
        auto& face = fallbackOf (c);
        auto& own = *face.getPrimary();
        EXPECT_EQ (face.getAscent(), own.getAscent()) << c.name;
        EXPECT_EQ (face.getDescent(), own.getDescent()) << c.name;
        EXPECT_EQ (face.getName(), own.getName()) << c.name;
        for (const auto& s : samples)
        {
            EXPECT_EQ (face.getStringWidth (s), own.getStringWidth (s)) << c.name << " " << s;
            juce::Array<int> glyphs, ownGlyphs;
            juce::Array<float> offsets, ownOffsets;
            face.getGlyphPositions (s, glyphs, offsets);
            own.getGlyphPositions (s, ownGlyphs, ownOffsets);
            EXPECT_EQ (glyphs, ownGlyphs) << c.name << " " << s;
            EXPECT_EQ (offsets, ownOffsets) << c.name << " " << s;
        }
    }
}

TEST (FallbackTypeface, MixedTextPlacesTheFallbackSymbolsBetweenTheFontsOwnGlyphs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the C
    // and D would be read as part of \x95.
    const auto s = text ("AB\xe2\x9c\x95" "CD");
    for (const auto& c : embeddedFaces)
    {
        auto& face = fallbackOf (c);
        auto& own = *face.getPrimary();
        juce::Array<int> glyphs, ownGlyphs;
        juce::Array<float> offsets, ownOffsets;
        face.getGlyphPositions (s, glyphs, offsets);
        own.getGlyphPositions ("AB", ownGlyphs, ownOffsets);
        // Five characters give five glyphs and six offsets, the sixth being the end of the text.
        // These are ASSERTs because the checks below index both arrays.
        ASSERT_EQ (glyphs.size(), 5) << c.name;
        ASSERT_EQ (offsets.size(), 6) << c.name;
        // "AB" as the font places it, then the cross, then "CD" after it
        EXPECT_EQ (offsets[1], ownOffsets[1]) << c.name;
        EXPECT_EQ (offsets[2], ownOffsets[2]) << c.name;
        EXPECT_GT (offsets[3], offsets[2]) << c.name;
        // The offsets after the cross are sums that include its width, so the width of "CD" comes
        // back through a float subtraction and needs a small tolerance.
        EXPECT_NEAR (offsets[5] - offsets[3], own.getStringWidth ("CD"), 1.0e-5f) << c.name;
        EXPECT_NEAR (face.getStringWidth (s), offsets[5], 1.0e-5f) << c.name;
        juce::Path cross, ownC;
        // A glyph number from the combined face goes back to that same face, which has to tell
        // from the number alone which font draws it. The cross must come from the fallback and the
        // C from the primary.
        EXPECT_TRUE (face.getOutlineForGlyph (glyphs[2], cross)) << c.name;
        EXPECT_FALSE (cross.isEmpty()) << c.name;
        EXPECT_TRUE (face.getOutlineForGlyph (glyphs[3], ownC)) << c.name;
        juce::Path expectedC;
        // Passes the character itself as the glyph number, so this relies on the primary face
        // numbering its glyphs by character code.
        own.getOutlineForGlyph ('C', expectedC);
        EXPECT_EQ (ownC.getBounds(), expectedC.getBounds()) << c.name;
    }
}

// Each call uses the same size, colours, height and centring, so two results differ only by what
// the face draws for the text.
juce::Image drawAlone (juce::Typeface::Ptr face, const juce::String& s)
{
    juce::Image image (juce::Image::RGB, 48, 48, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (face).withHeight (32.0f));
    g.drawText (s, image.getBounds(), juce::Justification::centred, false);
    return image;
}

// Walks the size of the first image, so both must be equally large; pixels that only the second
// has would be ignored.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The symbols the interface draws that the embedded fonts lack, drawn alone: each leaves ink
// and is not the fonts' missing-glyph box (what a private-use character draws).
TEST (FallbackTypeface, SymbolsTheFontsLackDrawVisibleMarks)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The last symbol is U+1F3AF, which the coverage test finds in none of its three fonts, DejaVu
    // included. It must still leave ink and differ from the box.
    const char* symbols[] = { "\xe2\x9c\x95", "\xe2\x9a\xa0", "\xe2\x94\x80", "\xe2\x9c\x93", "\xe2\x96\xbe",
                              "\xe2\x86\x92", "\xe2\x97\x8f", "\xf0\x9f\x8e\xaf" };
    for (const auto& c : embeddedFaces)
    {
        const auto box = drawAlone (c.get(), juce::String::charToString (0xE000));
        for (const auto* utf8 : symbols)
        {
            const auto image = drawAlone (c.get(), text (utf8));
            // Indexing a juce::String gives a whole code point, so the four-byte symbol is
            // reported as U+1f3af and not as its first byte.
            const auto name = std::string (c.name) + " U+" + juce::String::toHexString (static_cast<int> (text (utf8)[0])).toStdString();
            EXPECT_FALSE (test::inkBounds (image, image.getBounds(), juce::Colours::black).isEmpty()) << name;
            EXPECT_FALSE (samePixels (image, box)) << name;
        }
        // the close cross and the warning sign by their shapes, which the box has neither of
        const auto all = juce::Rectangle<int> (48, 48);
        EXPECT_TRUE (test::looksLikeCross (drawAlone (c.get(), text ("\xe2\x9c\x95")), all, juce::Colours::black)) << c.name;
        EXPECT_TRUE (test::looksLikeWarningSign (drawAlone (c.get(), text ("\xe2\x9a\xa0")), all, juce::Colours::black)) << c.name;
        // Shows that the shape checks can say no: if they also accepted the box, the two passes
        // above would prove nothing.
        EXPECT_FALSE (test::looksLikeCross (box, all, juce::Colours::black)) << c.name;
        EXPECT_FALSE (test::looksLikeWarningSign (box, all, juce::Colours::black)) << c.name;
    }
}

} // namespace
} // namespace tq
