#pragma once

// The colours of every panel: a process-wide list of named skins and the index in use. The
// last skin, "Custom", is the one the user edits and the only one whose colours travel with
// the sketch (element "Theme"). Panels use the accessors, which derive lighter, darker and
// contrasting shades by fixed rules so that light and dark skins both look consistent.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

using Argb = std::uint32_t;

// Brightness (largest of red, green and blue, / 255) above 0.5.
bool isLightColour (juce::Colour colour);

// Perceived brightness 0..1: sqrt (0.241 R² + 0.691 G² + 0.068 B²).
float perceivedBrightness (juce::Colour c);

// Contrast ratio of two opaque colours, 1..21 (relative luminance, (L1 + 0.05) / (L2 + 0.05)).
float contrastRatio (juce::Colour a, juce::Colour b);

// The colour for text or an icon over a fill running from `fillA` to `fillB`: `preferred` while
// it keeps a contrast of at least 3 against both ends, else whichever of near-black and white
// keeps the larger one.
juce::Colour readableOn (juce::Colour fillA, juce::Colour fillB, juce::Colour preferred);

struct Skin
{
    juce::String name;
    Argb background = 0;
    Argb header = 0;
    Argb accent = 0;
    Argb accent2 = 0;
    Argb note = 0;
    Argb grid = 0;
    Argb playhead = 0;
    Argb play = 0;
    float gridOpacity = 0.65f;
    // Optional colours: 0 means not set, and the accessors fall back.
    Argb button = 0;
    Argb noteTop = 0;
    Argb navBar = 0;
    Argb laneBg = 0;
    Argb rulerBg = 0;
    Argb toolbarBg = 0;
    Argb topBarBg = 0;

    juce::Colour getShadedCustomBackground() const;
    juce::Colour getCustomOrBackground() const;
    juce::Colour getHeaderOrCustom() const;
    bool isLight() const;
    juce::Colour getAccentColour() const;
    bool isLightFlag() const;
    juce::Colour getButtonColour() const;
    juce::Colour getShadedBackground() const;
};

class Theme
{
public:
    Theme();  // the thirteen built-in skins, the first one current

    float gridTone = 0.0f;  // -1..1
    std::vector<Skin> skins;
    int current = 0;

    int getLastSkinIndex() const;
    void setSkinIndex (int index);  // ignored when out of range
    void setGridTone (float value);

    const Skin& getCurrentSkin() const;

    juce::Colour getBackgroundColour() const;
    juce::Colour getAccentColour() const;
    juce::Colour getAccent2Colour() const;
    juce::Colour getPlayColour() const;
    bool isLightSkin() const;
    juce::Colour getPanelColour() const;
    juce::Colour getRaisedBackground() const;
    juce::Colour getShadedBackground() const;
    juce::Colour getShadowColour() const;
    juce::Colour getTextColour() const;
    juce::Colour getSecondaryTextColour() const;
    juce::Colour getFaintTextColour() const;
    juce::Colour getHeaderTextColour() const;
    juce::Colour getCustomColourOr (juce::Colour fallback, bool brighten) const;
    juce::Colour getDimmedCustomColour (juce::Colour fallback) const;
    juce::Colour getMutedCustomColour (juce::Colour fallback) const;
    juce::Colour getOverlayColour (juce::Colour fallback) const;
};

// The process-wide theme, built on first use.
Theme& getTheme();

// The sketch's "Theme" element: the skin index and the fifteen colours of the custom skin.
std::unique_ptr<juce::XmlElement> writeThemeState (const Theme& theme);
void readThemeState (Theme& theme, const juce::XmlElement& element);

} // namespace tq
