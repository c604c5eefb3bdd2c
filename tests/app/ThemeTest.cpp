/*
 * Checks the built-in skin table, the light/dark rule, the colours derived from a skin and the XML
 * form of the theme state. Selecting an index with setSkinIndex decides which skin the Theme's
 * colour getters work from, so the derived-colour checks switch skins between groups of
 * expectations and depend on that order. The last skin is the editable one: its colours are what
 * writeThemeState stores and readThemeState restores. Apart from the shared-instance check, the
 * tests work on local Theme objects, so edits to a skin do not carry over from one test to
 * another.
 */
#include "app/Theme.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The order matters because the saved state refers to a skin by its index: moving a row would make
// an existing skinIndex select another skin.
TEST (Theme, BuiltInSkinsInOrder)
{
    const Theme theme;
    ASSERT_EQ (theme.skins.size(), 13u);
    EXPECT_EQ (theme.getLastSkinIndex(), 12);
    EXPECT_EQ (theme.current, 0);

    const char* names[] = { "Midnight", "Verdant", "Krypt", "Deep Ocean", "Ember", "Slate", nullptr,
                            "8BIT", "Paper", "Crimson", "Neon", "Cloudscape", "Custom" };
    for (size_t i = 0; i < 13; ++i)
    {
        // The null entry at index 6 skips the exact comparison; that skin only has to have some
        // name.
        if (names[i] != nullptr)
        {
            EXPECT_EQ (theme.skins[i].name, names[i]);
        }
    }
    EXPECT_TRUE (theme.skins[6].name.isNotEmpty());

    // Spot checks across the table, one row and column each.
    EXPECT_EQ (theme.skins[0].toolbarBg, 0xFF060B11u);
    EXPECT_EQ (theme.skins[3].grid, 0xFF162640u);
    EXPECT_EQ (theme.skins[6].rulerBg, 0xFF181E2Au);
    EXPECT_EQ (theme.skins[7].noteTop, 0xFFFB7C24u);
    EXPECT_EQ (theme.skins[8].gridOpacity, 0.12f);
    EXPECT_EQ (theme.skins[11].topBarBg, 0xFF2D4A61u);
    EXPECT_EQ (theme.skins[12].button, 0xFF0A0E18u);
}

// The expected light skins are listed by name, so a new or recoloured skin that crosses the
// threshold fails here until the list is updated.
TEST (Theme, LightRuleGivesDarkTextOnlyOnLightSkins)
{
    Theme theme;
    for (int i = 0; i <= theme.getLastSkinIndex(); ++i)
    {
        theme.setSkinIndex (i);
        const auto& name = theme.getCurrentSkin().name;
        const bool light = name == "Paper" || name == "Verdant" || name == "Cloudscape";
        SCOPED_TRACE (name.toStdString());
        EXPECT_EQ (theme.isLightSkin(), light);
        EXPECT_EQ (theme.getTextColour().getARGB(), light ? 0xFF111111u : 0xFFF1F5F9u);
        EXPECT_EQ (theme.getSecondaryTextColour().getARGB(), light ? 0xFF555555u : 0xFFB0BEC5u);
    }
}

TEST (Theme, LightMeansLargestComponentAboveHalf)
{
    EXPECT_TRUE (isLightColour (juce::Colour (0xFF800000)));  // 128 / 255 = 0.502
    EXPECT_TRUE (isLightColour (juce::Colour (0xFF008100)));
    // The other side of the threshold: 127 / 255 = 0.498, just under a half.
    EXPECT_FALSE (isLightColour (juce::Colour (0xFF7F7F7F)));
    EXPECT_TRUE (isLightColour (juce::Colour (0x00FFFFFF)));  // alpha does not count
}

TEST (Theme, DerivedColours)
{
    Theme theme;
    // Midnight: dark, toolbar colour set, no button colour.
    const auto& midnight = theme.getCurrentSkin();
    EXPECT_EQ (midnight.getCustomOrBackground().getARGB(), 0xFF060B11u);
    EXPECT_EQ (midnight.getShadedCustomBackground().getARGB(), juce::Colour (0xFF060B11).darker (0.05f).getARGB());
    EXPECT_EQ (midnight.getButtonColour().getARGB(), 0xFF0A0E18u);
    EXPECT_EQ (theme.getShadedBackground().getARGB(), juce::Colour (0xFF11151F).darker (0.15f).getARGB());
    EXPECT_EQ (theme.getPanelColour().getARGB(), juce::Colour (0xFF11151F).brighter (0.08f).getARGB());
    EXPECT_EQ (theme.getRaisedBackground().getARGB(), juce::Colour (0xFF11151F).brighter (0.1f).getARGB());
    // With no button colour set the fallback comes back unchanged, even though the second argument
    // is true; Paper below, which has one, gets it brightened instead.
    EXPECT_EQ (theme.getCustomColourOr (juce::Colours::red, true), juce::Colours::red);
    EXPECT_EQ (theme.getHeaderTextColour().getARGB(), 0xFFD6DDE8u);

    // darker(k): components x 1 / (1 + k), truncated.
    EXPECT_EQ (juce::Colour (0xFF646464).darker (0.25f).getARGB(), 0xFF505050u);

    // Paper: light background, black ruler, dark button colour.
    theme.setSkinIndex (8);
    EXPECT_EQ (theme.getCurrentSkin().getShadedBackground().getARGB(), juce::Colour (0xFFF0F0F0).darker (0.05f).getARGB());
    // The panel shade changes direction with the skin: brighter by 0.08 on dark Midnight, darker
    // by 0.08 here.
    EXPECT_EQ (theme.getPanelColour().getARGB(), juce::Colour (0xFFF0F0F0).darker (0.08f).getARGB());
    EXPECT_EQ (theme.getShadowColour().getARGB(), 0xFF0A0D13u);
    EXPECT_EQ (theme.getHeaderTextColour().getARGB(), 0xFFD6DDE8u);  // from the black ruler colour
    // The empty colour passed as fallback is transparent black, so these results can only come
    // from the skin's own button colour.
    EXPECT_EQ (theme.getDimmedCustomColour ({}).getARGB(), juce::Colour (0xFF1D1D1E).darker (0.35f).getARGB());
    EXPECT_EQ (theme.getMutedCustomColour ({}).getARGB(),
               juce::Colour (0xFF1D1D1E).interpolatedWith (juce::Colours::white, 0.26f).getARGB());
    EXPECT_EQ (theme.getOverlayColour ({}).getARGB(), 0x15FFFFFFu);
    EXPECT_EQ (theme.getCustomColourOr ({}, true).getARGB(), juce::Colour (0xFF1D1D1E).brighter (0.12f).getARGB());

    // Verdant: light background and a light top bar colour.
    theme.setSkinIndex (1);
    EXPECT_EQ (theme.getCurrentSkin().getShadedCustomBackground().getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (theme.getHeaderTextColour().getARGB(), 0xFFD6DDE8u);

    // A light button colour.
    theme.skins[12].button = 0xFFE0E0E0;
    theme.setSkinIndex (12);
    // The overlay flips with the button colour: faint black over a light button, faint white over
    // Paper's dark one.
    EXPECT_EQ (theme.getOverlayColour ({}).getARGB(), 0x10000000u);
    EXPECT_EQ (theme.getDimmedCustomColour ({}).getARGB(), juce::Colour (0xFFE0E0E0).darker (0.1f).getARGB());
    // A light button is muted by darkening, while a dark one is mixed 26 % towards white.
    EXPECT_EQ (theme.getMutedCustomColour ({}).getARGB(), juce::Colour (0xFFE0E0E0).darker (0.35f).getARGB());
}

TEST (Theme, SkinIndexAndGridToneLimits)
{
    Theme theme;
    theme.setSkinIndex (4);
    // 13 is one past the last index. An index out of range is ignored rather than clamped, so 4
    // stays selected after both calls.
    theme.setSkinIndex (13);
    theme.setSkinIndex (-1);
    EXPECT_EQ (theme.current, 4);
    theme.setGridTone (3.0f);
    // Unlike the skin index, the grid tone is clamped: 3.0 becomes 1.0, while -0.4 lies within the
    // range and is kept.
    EXPECT_EQ (theme.gridTone, 1.0f);
    theme.setGridTone (-0.4f);
    EXPECT_EQ (theme.gridTone, -0.4f);
}

// parseXML returns null for malformed text and the caller dereferences the result unchecked, so
// each case needs well-formed XML.
std::unique_ptr<juce::XmlElement> parse (const char* xml)
{
    return juce::parseXML (juce::String (xml));
}

TEST (ThemeState, WriteAndReadRestoreTheCustomSkinExactly)
{
    Theme theme;
    auto& custom = theme.skins.back();
    custom.background = 0xFF123456;
    custom.accent = 0x80FEDCBA;
    custom.topBarBg = 0x7FFFFFFF;
    custom.navBar = 0;
    theme.setSkinIndex (12);

    const auto element = writeThemeState (theme);
    EXPECT_EQ (element->getTagName(), "Theme");
    EXPECT_EQ (element->getNumAttributes(), 16);
    EXPECT_EQ (element->getAttributeName (0), "skinIndex");
    EXPECT_EQ (element->getAttributeName (15), "customTopBarBg");
    // Colours are stored as signed 32-bit decimals, so an opaque one is negative: 0xFF123456 is
    // written as -15584170.
    EXPECT_EQ (element->getStringAttribute ("customBg"), juce::String (static_cast<std::int32_t> (0xFF123456)));
    EXPECT_TRUE (element->getStringAttribute ("customBg").startsWithChar ('-'));
    // A zero colour is written out as well, not left out.
    EXPECT_EQ (element->getStringAttribute ("customNavBar"), "0");

    Theme other;
    readThemeState (other, *element);
    EXPECT_EQ (other.current, 12);
    const auto& restored = other.skins.back();
    EXPECT_EQ (restored.background, 0xFF123456u);
    EXPECT_EQ (restored.accent, 0x80FEDCBAu);
    EXPECT_EQ (restored.topBarBg, 0x7FFFFFFFu);
    // Never edited above, so it must come back as the default.
    EXPECT_EQ (restored.button, 0xFF0A0E18u);
}

struct ReadCase
{
    const char* name;
    const char* xml;
    int expectedIndex;
    Argb expectedBackground;
    Argb expectedAccent;
};

class ReadThemeState : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P (ReadThemeState, Cases)
{
    Theme theme;
    // Starting from 5 tells a kept index (5) apart from a reset to the first skin (0) and from an
    // index that was read (2 or 12).
    theme.setSkinIndex (5);
    readThemeState (theme, *parse (GetParam().xml));
    EXPECT_EQ (theme.current, GetParam().expectedIndex);
    EXPECT_EQ (theme.skins.back().background, GetParam().expectedBackground);
    EXPECT_EQ (theme.skins.back().accent, GetParam().expectedAccent);
}

// A missing skinIndex selects 0, but one out of range keeps the current skin. customBg gates the
// other custom colours: without it customAccent is ignored, although the index is still applied.
// Both signed and unsigned decimals are read: -16777216 gives 0xFF000000 and 4278190335 gives
// 0xFF0000FF. The case name becomes part of the test's name, so it must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P (
    Cases, ReadThemeState,
    ::testing::Values (
        ReadCase { "noSkinIndexSelectsFirst", "<Theme/>", 0, 0xFF0F172A, 0xFF22C55E },
        ReadCase { "indexTooLargeKeepsCurrent", "<Theme skinIndex=\"13\"/>", 5, 0xFF0F172A, 0xFF22C55E },
        ReadCase { "negativeIndexKeepsCurrent", "<Theme skinIndex=\"-1\"/>", 5, 0xFF0F172A, 0xFF22C55E },
        ReadCase { "accentWithoutBgChangesNothing", "<Theme skinIndex=\"2\" customAccent=\"-1\"/>", 2, 0xFF0F172A, 0xFF22C55E },
        ReadCase { "otherTagIgnored", "<Skin skinIndex=\"2\" customBg=\"-1\"/>", 5, 0xFF0F172A, 0xFF22C55E },
        ReadCase { "partialColours", "<Theme skinIndex=\"12\" customBg=\"-16777216\" customAccent=\"4278190335\"/>", 12, 0xFF000000, 0xFF0000FF }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ThemeState, ProcessWideThemeIsShared)
{
    // Compares addresses, so a getter that returned equal but separate themes would fail.
    EXPECT_EQ (&getTheme(), &getTheme());
}

} // namespace
} // namespace tq
