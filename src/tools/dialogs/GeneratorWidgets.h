#pragma once

// The widgets every generator and timing panel shares, all in the panels' dark style: a text
// button, an icon button, the slider look and the row of the saved-shape menu.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

// Each of red, green and blue multiplied by the factor in single precision, truncated; alpha kept.
juce::Colour scaleColourChannels (juce::Colour c, float factor);

// A text button with a glow look while lit or pressed; `accent` colours it.
// A click action that calls the callback when it is set at click time (the callback outlives
// the button: both are members of one panel).
inline std::function<void()> callingWhenSet (std::function<void()>& callback)
{
    return [&callback] {
        if (callback)
            callback();
    };
}

class GlowButton : public juce::Component
{
public:
    GlowButton();

    void setText (const juce::String& newText);
    void setAccentColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::String text;
    bool lit = false;
    juce::Colour accent { 0xFF22C55E };
};

// A button showing a small curve or one of the glyphs 'V', 'H', '<', '>'.
class WaveformIconButton : public juce::Component
{
public:
    WaveformIconButton();

    // Samples the curve at 41 times 0..1 into the icon; unipolar values 0..1 map onto -1..1.
    void setIconFromCurve (const CCPointList& curve, bool unipolar);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    bool selected = false;
    std::vector<juce::Point<float>> icon;  // x 0..1, y -1..1
    juce::juce_wchar glyph = 0;
};

// The thin horizontal slider with a small lit thumb.
class PitchPointSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
};

// A row of the saved-shape menu: thumbnail, name and a delete cross at the right. A release
// in the delete zone calls onDelete first; every release then dismisses the menu with the row.
class SavedShapeRow : public juce::PopupMenu::CustomComponent
{
public:
    SavedShapeRow (const juce::String& name, const juce::Image& thumbnail, std::function<void()> onDelete);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int deleteZoneWidth() const { return std::min (getWidth(), 26); }
    bool inDeleteZone (juce::Point<int> p) const;

    juce::String name;
    juce::Image thumbnail;
    std::function<void()> onDelete;
    bool deleteHover = false;
};

} // namespace tq
