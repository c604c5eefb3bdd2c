/*
 * Holds the built-in skins and derives from the current one the shades that panels draw with. A
 * brightness test usually decides whether a shade moves darker or lighter, and an optional colour
 * of 0 sends the accessors to a fallback. The user's skin is found by its place at the end of the
 * list, and its colours are saved and restored through one attribute table.
 */
#include "app/Theme.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

juce::Colour colour (Argb argb) { return juce::Colour (argb); }

// The custom skin's colours in the order of the "Theme" element.
struct CustomAttribute
{
    const char* name;
    Argb Skin::*field;
};

// Writing and reading both walk this table, so an entry here carries a colour both ways. The names
// are part of the saved form: after a rename, colours stored under the old name are no longer
// found.
const CustomAttribute customAttributes[] = {
    { "customBg", &Skin::background },     { "customHeader", &Skin::header },
    { "customAccent", &Skin::accent },     { "customAccent2", &Skin::accent2 },
    { "customNote", &Skin::note },         { "customGrid", &Skin::grid },
    { "customPlayhead", &Skin::playhead }, { "customPlay", &Skin::play },
    { "customButton", &Skin::button },     { "customNoteTop", &Skin::noteTop },
    { "customNavBar", &Skin::navBar },     { "customLaneBg", &Skin::laneBg },
    { "customRulerBg", &Skin::rulerBg },   { "customToolbarBg", &Skin::toolbarBg },
    { "customTopBarBg", &Skin::topBarBg },
};

// Whole-number attribute read as a 64-bit value, so that unsigned colour texts parse too.
juce::int64 largeIntAttribute (const juce::XmlElement& e, const char* name)
{
    return e.getStringAttribute (name).getLargeIntValue();
}

// The order matters: a saved skinIndex is a position in this list, so moving a skin changes what
// stored sketches show. "Custom" must stay last, since the state functions take the last skin as
// the user's.
std::vector<Skin> builtInSkins()
{
    // name, background, header, accent, accent2, note, grid, playhead, play, gridOpacity,
    // button, noteTop, navBar, laneBg, rulerBg, toolbarBg, topBarBg
    return {
        { "Midnight", 0xFF11151F, 0xFF000000, 0xFF22C534, 0xFF3B82F6, 0xFF41CC58, 0xFF141A25, 0xFFFBBF24, 0xFF40DF14, 0.65f,
          0, 0xFF4DEB66, 0xFF0A0F18, 0xFF0D1016, 0, 0xFF060B11, 0 },
        { "Verdant", 0xFFFFFFFF, 0xFF111811, 0xFF22C534, 0xFF3B82F6, 0xFF41CC58, 0xFF9AA4AD, 0xFFFBBF24, 0xFF1FE000, 0.3f,
          0xFF0A0E18, 0xFF4DEB66, 0xFFE4EBE5, 0, 0, 0, 0xFFFFFFFF },
        { "Krypt", 0xFF111111, 0xFF0A0A0A, 0xFFA78BFA, 0xFF2DD4BF, 0xFF8B5CF6, 0xFF222222, 0xFFF472B6, 0xFFD134D8, 0.65f,
          0xFF191919, 0, 0xFF0C0C0C, 0, 0, 0, 0 },
        { "Deep Ocean", 0xFF03060B, 0xFF020408, 0xFF38BDF8, 0xFFF59E0B, 0xFF0EA5E9, 0xFF162640, 0xFF67E8F9, 0xFF22C55E, 0.65f,
          0xFF081426, 0, 0xFF02050B, 0, 0, 0, 0 },
        { "Ember", 0xFF1A0A0A, 0xFF120606, 0xFFF97316, 0xFF38BDF8, 0xFFEA580C, 0xFF2A1515, 0xFFEF4444, 0xFF22C55E, 0.65f,
          0xFF231111, 0, 0xFF110606, 0, 0, 0, 0 },
        { "Slate", 0xFF1E1E2E, 0xFF151520, 0xFF94A3B8, 0xFF60A5FA, 0xFF64748B, 0xFF2A2A3A, 0xFFF1F5F9, 0xFF22C55E, 0.65f,
          0xFF262638, 0, 0xFF13131D, 0, 0, 0, 0 },
        { "Harbour", 0xFF15232D, 0xFF000000, 0xFFE49220, 0xFF16FB8F, 0xFF7CE683, 0xFF3F4C59, 0xFFFBBF24, 0xFF10D731, 0.65f,
          0, 0xFF57EC94, 0xFF121634, 0xFF001524, 0xFF181E2A, 0xFF24313A, 0 },
        { "8BIT", 0xFF0E0E0E, 0xFF131313, 0xFFFF7514, 0xFF36EBF1, 0xFFD95606, 0xFF000000, 0xFFFBBF24, 0xFFFF6C00, 0.65f,
          0xFF111111, 0xFFFB7C24, 0xFF0A0A0A, 0, 0, 0, 0 },
        { "Paper", 0xFFF0F0F0, 0xFFDEDEDE, 0xFFFFFFFF, 0xFF666666, 0xFF333333, 0xFF005762, 0xFFEF4444, 0xFF48F309, 0.12f,
          0xFF1D1D1E, 0, 0xFFD9D9D9, 0, 0xFF000000, 0, 0 },
        { "Crimson", 0xFF000000, 0xFF120404, 0xFFBD3131, 0xFFFBBF24, 0xFFB91C1C, 0xFF270000, 0xFFFBBF24, 0xFF22C55E, 0.65f,
          0xFF160505, 0, 0xFF0B0202, 0, 0, 0, 0 },
        { "Neon", 0xFF070915, 0xFF040610, 0xFF91F61B, 0xFFF472B6, 0xFF7DDD15, 0xFF0E1225, 0xFF22C55E, 0xFF22C55E, 0.65f,
          0xFF0A1024, 0, 0xFF04060F, 0, 0, 0, 0 },
        { "Cloudscape", 0xFF7EC8F0, 0xFF2D4A61, 0xFF1C7AB8, 0xFF3FBF5F, 0xFFF2FBFF, 0xFF4AA8DE, 0xFFFFFFFF, 0xFF34A853, 0.3f,
          0xFF1C3246, 0, 0xFF5AA3D6, 0, 0, 0, 0xFF2D4A61 },
        { "Custom", 0xFF0F172A, 0xFF0A0F1A, 0xFF22C55E, 0xFF3B82F6, 0xFF52BA63, 0xFF1E293B, 0xFFFBBF24, 0xFF22C55E, 0.65f,
          0xFF0A0E18, 0, 0, 0, 0, 0, 0 },
    };
}

} // namespace

bool isLightColour (juce::Colour c)
{
    // The largest channel decides, so a saturated colour counts as light: pure blue gives 255 /
    // 255 = 1. The limit falls between 127 (0.498) and 128 (0.502).
    const auto largest = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    return static_cast<float> (largest) / 255.0f > 0.5f;
}

// ---- Skin ---------------------------------------------------------------------------------

juce::Colour Skin::getShadedCustomBackground() const
{
    // A top bar colour is used as it stands; only the fallback is darkened.
    if (topBarBg != 0)
        return colour (topBarBg);
    return getCustomOrBackground().darker (0.05f);
}

juce::Colour Skin::getCustomOrBackground() const { return colour (toolbarBg != 0 ? toolbarBg : background); }
juce::Colour Skin::getHeaderOrCustom() const { return colour (rulerBg != 0 ? rulerBg : header); }
bool Skin::isLight() const { return isLightColour (getCustomOrBackground()); }
juce::Colour Skin::getAccentColour() const { return colour (accent); }
// Judges the plain background, while isLight judges toolbarBg when that is set, so the two can
// differ.
bool Skin::isLightFlag() const { return isLightColour (colour (background)); }

juce::Colour Skin::getButtonColour() const
{
    if (button != 0)
        return colour (button);
    // Harbour sets no button colour; its background's largest channel is 0x2D, 45 / 255 = 0.18, so
    // it gets the dark one.
    return colour (isLightFlag() ? 0xFFE2E8F0 : 0xFF0A0E18);
}

juce::Colour Skin::getShadedBackground() const
{
    // darker (x) divides each channel by 1 + x: Verdant's white 255 becomes 242, Midnight's red of
    // 17 becomes 14.
    return colour (background).darker (isLightFlag() ? 0.05f : 0.15f);
}

// ---- Theme --------------------------------------------------------------------------------

Theme::Theme() : skins (builtInSkins()) {}

Theme& getTheme()
{
    static Theme theme;
    return theme;
}

int Theme::getLastSkinIndex() const { return static_cast<int> (skins.size()) - 1; }

void Theme::setSkinIndex (int index)
{
    if (index >= 0 && index < static_cast<int> (skins.size()))
        current = index;
}

void Theme::setGridTone (float value) { gridTone = juce::jlimit (-1.0f, 1.0f, value); }

const Skin& Theme::getCurrentSkin() const
{
    // The index is a public field that can be set without setSkinIndex, so it is limited again
    // here: with thirteen skins, 20 picks index 12. The list must hold at least one skin.
    return skins[static_cast<size_t> (juce::jlimit (0, getLastSkinIndex(), current))];
}

juce::Colour Theme::getBackgroundColour() const { return colour (getCurrentSkin().background); }
juce::Colour Theme::getAccentColour() const { return colour (getCurrentSkin().accent); }
juce::Colour Theme::getAccent2Colour() const { return colour (getCurrentSkin().accent2); }
juce::Colour Theme::getPlayColour() const { return colour (getCurrentSkin().play); }
bool Theme::isLightSkin() const { return isLightColour (getBackgroundColour()); }

juce::Colour Theme::getPanelColour() const
{
    // Steps away from the background towards the middle: Midnight's red of 17 rises to about 34,
    // where a darker shade would hardly show.
    return isLightSkin() ? getBackgroundColour().darker (0.08f) : getBackgroundColour().brighter (0.08f);
}

juce::Colour Theme::getRaisedBackground() const
{
    // The same direction as the panel colour with a larger step, so that a raised area stands
    // apart from a panel too.
    return isLightSkin() ? getBackgroundColour().darker (0.12f) : getBackgroundColour().brighter (0.1f);
}

juce::Colour Theme::getShadedBackground() const { return getCurrentSkin().getShadedBackground(); }

juce::Colour Theme::getShadowColour() const
{
    const auto shaded = getShadedBackground();
    // Darkening alone would leave a light shade pale (Verdant's 242 would only fall to 179), so
    // light shades get a fixed near-black.
    return isLightColour (shaded) ? colour (0xFF0A0D13) : shaded.darker (0.35f);
}

juce::Colour Theme::getTextColour() const { return colour (isLightSkin() ? 0xFF111111 : 0xFFF1F5F9); }
juce::Colour Theme::getSecondaryTextColour() const { return colour (isLightSkin() ? 0xFF555555 : 0xFFB0BEC5); }
juce::Colour Theme::getFaintTextColour() const { return colour (isLightSkin() ? 0xFF777777 : 0xFF8896A4); }

juce::Colour Theme::getHeaderTextColour() const
{
    // Judged by the header's own colour, not the background: Verdant is a light skin with a dark
    // header, so its header text is the pale one.
    return colour (isLightColour (getCurrentSkin().getHeaderOrCustom()) ? 0xFF334155 : 0xFFD6DDE8);
}

juce::Colour Theme::getCustomColourOr (juce::Colour fallback, bool brighten) const
{
    // As in the three methods below, a skin without a button colour returns the caller's fallback
    // unchanged, with no shading applied.
    const auto button = getCurrentSkin().button;
    if (button == 0)
        return fallback;
    return brighten ? colour (button).brighter (0.12f) : colour (button);
}

juce::Colour Theme::getDimmedCustomColour (juce::Colour fallback) const
{
    const auto button = getCurrentSkin().button;
    if (button == 0)
        return fallback;
    // A dark button needs the larger step for the change to be seen.
    return colour (button).darker (isLightColour (colour (button)) ? 0.1f : 0.35f);
}

juce::Colour Theme::getMutedCustomColour (juce::Colour fallback) const
{
    const auto button = getCurrentSkin().button;
    if (button == 0)
        return fallback;
    if (isLightColour (colour (button)))
        return colour (button).darker (0.35f);
    // Mixes in about a quarter of white: 8BIT's channels of 17 end near 79.
    return colour (button).interpolatedWith (juce::Colours::white, 0.26f);
}

juce::Colour Theme::getOverlayColour (juce::Colour fallback) const
{
    const auto button = getCurrentSkin().button;
    if (button == 0)
        return fallback;
    // The button colour only picks between black and white here and is not part of the result. The
    // alphas of 16 and 21 out of 255 are about 6 and 8 percent, so what lies below stays visible.
    return isLightColour (colour (button)) ? juce::Colours::black.withAlpha (static_cast<juce::uint8> (16))
                                           : juce::Colours::white.withAlpha (static_cast<juce::uint8> (21));
}

// ---- "Theme" element ----------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> writeThemeState (const Theme& theme)
{
    auto element = std::make_unique<juce::XmlElement> ("Theme");
    element->setAttribute ("skinIndex", theme.current);
    const auto& custom = theme.skins.back();
    // Colours are written as signed 32-bit numbers, so an opaque one is negative: 0xFF0F172A is
    // stored as -15788246.
    for (const auto& attribute : customAttributes)
        element->setAttribute (attribute.name, static_cast<int> (static_cast<std::int32_t> (custom.*(attribute.field))));
    return element;
}

void readThemeState (Theme& theme, const juce::XmlElement& element)
{
    if (! element.hasTagName ("Theme"))
        return;

    if (element.hasAttribute ("skinIndex"))
    {
        // An index outside the list leaves the current skin as it is, while a missing attribute
        // selects the first skin.
        const auto index = largeIntAttribute (element, "skinIndex");
        if (index >= 0 && index <= theme.getLastSkinIndex())
            theme.current = static_cast<int> (index);
    }
    else
    {
        theme.current = 0;
    }

    // This attribute stands for the whole set: without it the other custom colours are ignored
    // even when present. With it, each missing colour keeps the value the skin has now.
    if (! element.hasAttribute ("customBg"))
        return;

    auto& custom = theme.skins.back();
    // The mask keeps the low 32 bits, so -15788246 and 4279179050 both read back as 0xFF0F172A.
    for (const auto& attribute : customAttributes)
        if (element.hasAttribute (attribute.name))
            custom.*(attribute.field) = static_cast<Argb> (largeIntAttribute (element, attribute.name) & 0xffffffff);
}

float perceivedBrightness (juce::Colour c)
{
    // Green weighs most: pure green gives about 0.83, pure blue about 0.26. Alpha is not
    // considered.
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

namespace
{
float relativeLuminance (juce::Colour c)
{
    // Undoes the sRGB curve before weighting, since luminance adds up in linear light: a channel
    // of 0.5 counts as about 0.214.
    const auto channel = [] (float v) { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel (c.getFloatRed()) + 0.7152f * channel (c.getFloatGreen()) + 0.0722f * channel (c.getFloatBlue());
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b)
{
    // Sorting by luminance makes the order of the arguments irrelevant. White and black give 1.05
    // / 0.05 = 21, two equal colours give 1.
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour readableOn (juce::Colour fillA, juce::Colour fillB, juce::Colour preferred)
{
    // A candidate is judged by the end of the fill where it reads worse, so a good contrast at one
    // end cannot hide a poor one at the other.
    const auto worst = [&] (juce::Colour c) { return std::min (contrastRatio (c, fillA), contrastRatio (c, fillB)); };
    if (worst (preferred) >= 3.0f)
        return preferred;
    const juce::Colour dark (0xFF111111), light (juce::Colours::white);
    // For white preferred on an all-white fill the ratio is 1, below 3; the dark colour reaches
    // about 18.9 there and is chosen. A tie also goes to dark.
    return worst (dark) >= worst (light) ? dark : light;
}

} // namespace tq
