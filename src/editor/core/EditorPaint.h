#pragma once

// Pure parts of the editor window's background painting: the status word, the callout's
// place beside the output-mode pill and the logo's colours.

#include "app/VersionText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{

struct StatusWordInputs
{
    bool ownPlaying = false;
    bool previewActive = false;
    int previewMode = 0;
    bool hostPlaying = false;
    bool playlistVisible = false;
    bool timelineSource = false;
    bool playlistTrivial = true;
    bool shortLabel = false;
};

struct StatusWord
{
    juce::String word;    // "PLAYING", "DAW" or "IDLE"
    juce::String suffix;  // "", " ROLL" or " TIMELINE"
};

StatusWord getStatusWord (const StatusWordInputs& in);
juce::Colour getStatusColour (const juce::String& word, juce::Colour playColour, bool lightSkin);

// The callout's rectangle beside the pill, right of the logo and of the header's status block
// (scope or label) when one shows, or none when there is less than 125 x s of room.
std::optional<juce::Rectangle<float>> getCalloutRect (juce::Rectangle<float> logo, std::optional<juce::Rectangle<float>> scope,
                                                     juce::Rectangle<float> pill, float s, float headerHeight);
// The close box in the callout's top right corner.
juce::Rectangle<float> getCalloutCloseRect (juce::Rectangle<float> callout, float s);

// The logo's three colours: text, accent and background.
struct LogoColours
{
    juce::Colour text, accent, background;
    bool operator== (const LogoColours& o) const { return text == o.text && accent == o.accent && background == o.background; }
};
LogoColours getLogoColours (bool lightSkin, juce::Colour accent, juce::Colour shadedBackground);

// The logo artwork recoloured; null when it cannot be built.
std::unique_ptr<juce::Drawable> buildLogo (const LogoColours& colours);

} // namespace tq
