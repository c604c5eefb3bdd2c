#pragma once

// The seven tool buttons at the right end of the toolbar band: their layout, shared by the
// drawing and the press and hover handlers, and the glossy fill of a lit button.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

struct PlaybackBarLayout
{
    float toolButtonWidth = 0.0f;
    float toolButtonHeight = 0.0f;  // 24 x UI scale
    float toolButtonGap = 5.0f;
    float firstToolButtonX = 0.0f;
    float toolButtonY = 0.0f;
    int toolButtonCount = 7;

    // Button i (0 .. count - 1) of the strip.
    juce::Rectangle<float> getButton (int i) const
    {
        return { firstToolButtonX + static_cast<float> (i) * (toolButtonWidth + toolButtonGap), toolButtonY,
                 toolButtonWidth, toolButtonHeight };
    }
};

// The strip of a roll `width` wide at UI scale s with a toolbar `toolbarHeight` high, given the
// width of the playback group's "Playback:" label: the buttons share the room right of the
// centred playback group, each 26 s to 36 s wide, the strip ending 6 pixels from the edge.
PlaybackBarLayout computePlaybackBarLayout (float width, float s, float toolbarHeight, float playbackLabelWidth);

// The roll's top row across a roll `width` wide at UI scale s, in the roll's x: where its icon
// buttons at the left end, where the playback group starts and ends (with the plug-in builds'
// Space pill when it fits), and where the tool strip starts.
struct ToolRowFit
{
    float iconsEnd = 0.0f, groupStart = 0.0f, groupEnd = 0.0f, firstToolX = 0.0f;
    bool spaceShown = false;

    // How far the pieces run into one another (0 when they lie apart).
    float overlap() const;
};

ToolRowFit fitToolRow (float width, float s, float playbackLabelWidth, bool plugin);

// A vertical gradient from the colour lightened (top) to the colour darkened (bottom), then,
// inside the path, a faint white rim inset by 1 and a brighter top line.
void fillGlossyPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour);

} // namespace tq
