#pragma once

// What the roll keeps for the Design modal besides its open flag (designModalOpen), the header
// drag and sliders (panelSliders.design*), the wheel's scroll (hover.scrolls.designModalScroll),
// the edited swatch and its colour (inlineEntry.picker*) and the theme name entry
// (keyCommands.themeName): the tab, the measured content heights, and the control rectangles
// that the last paint drew (empty: not drawn, not pressable).

#include "app/FileChoosers.h"
#include "pianoroll/chrome/PlayheadPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{

constexpr int kDesignTabThemes = 0, kDesignTabLayout = 1, kDesignTabOptions = 2;
inline constexpr std::array<int, 6> kDesignUiScales { 75, 100, 125, 150, 175, 200 };
constexpr int kPlayheadShapeCount = 8;

struct RollDesignHits
{
    juce::Rectangle<float> panel, header, body, close;
    std::array<juce::Rectangle<float>, 3> tabs {};
    std::vector<std::pair<int, juce::Rectangle<float>>> cards;  // skin index, card
    juce::Rectangle<float> saveButton, dropdown, nameField, okButton;
    std::array<juce::Rectangle<float>, 15> swatches {};
    std::array<juce::Rectangle<float>, 3> colourBars {};  // hue, saturation, brightness
    juce::Rectangle<float> hexBox, eyedropper;
    std::array<juce::Rectangle<float>, 7> sliders {};  // by RollDesignSlider up to playheadSize
    std::array<juce::Rectangle<float>, 4> shading {};
    std::array<juce::Rectangle<float>, 3> mpeShading {};
    std::array<juce::Rectangle<float>, 3> toggles {};  // Clean UI, Flat Background, Realistic Keys
    std::array<juce::Rectangle<float>, 6> scales {};
    // CUSTOM PLAYHEAD
    juce::Rectangle<float> previewBox, picture, choose, remove, tint, sizeSlider;
    std::array<juce::Rectangle<float>, kPlayheadShapeCount> shapes {};
};

struct RollDesignModalState
{
    int tab = kDesignTabThemes;
    std::array<float, 3> contentHeight {};  // per tab, divided by the UI scale
    RollDesignHits hits;

    // The custom playhead: the error hint's flag, the shape buttons' pictures (loaded on the
    // section's first paint) and the chooser while it is open.
    bool playheadImageError = false;
    std::array<PlayheadPicture, kPlayheadShapeCount> shapePictures;
    bool shapesLoaded = false;
    std::unique_ptr<tq::ScaledFileChooser> chooser;
    // Replaces the native chooser (tests): called with the function that takes the answer.
    std::function<void (std::function<void (const juce::File&)>)> choosePicture;
};

// The built-in playhead shapes: a name and a 24 x 24 SVG text each.
struct PlayheadShape
{
    const char* name;
    const char* svg;
};
const std::array<PlayheadShape, kPlayheadShapeCount>& playheadShapes();

} // namespace tq
