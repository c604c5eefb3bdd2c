#pragma once

// The voice panel's look: dark buttons, tabs, tick boxes, combo boxes, text editors, plain
// sliders, menus and rich tooltips, following the theme's accent and the panel's scale.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// Kinds of tooltip line.
enum class VoiceTipLine
{
    plain = 0,
    label = 1,    // "Name: text"
    tip = 2,      // "TIP: ..."
    heading = 3,  // "WORD - text"
};

VoiceTipLine classifyVoiceTipLine (const juce::String& line);

// The corner radii of a tab button w x h: (rx, ry).
juce::Point<float> voiceTabRadii (float w, float h);
// The tab outline (open at the bottom edge).
juce::Path makeVoiceTabPath (float w, float h);

// The text button font size before the UI scale: 18 for glyph buttons, else 0.46 x height in 9..12.5.
float voiceButtonFontSize (bool glyph, int buttonHeight);

class VoiceLnF : public juce::LookAndFeel_V4
{
public:
    VoiceLnF();

    // Scale of the tooltip metrics and fonts; the panel's layout sets it.
    float tipScale = 1.0f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int w, int h, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int w, int h, juce::TextEditor&) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int w, int h, bool down, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int w, int h, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int w, int h) override;

    // Tooltip pieces, public for the tests.
    juce::AttributedString buildTipLine (const juce::String& line, VoiceTipLine kind) const;
    int tipUnits (float n) const;
    // Height of one styled line laid out at the text width (at least 40).
    int tipLineHeight (const juce::AttributedString& line, int textWidth) const;
    // The tooltip's width for the text inside a parent of that width.
    int tipWidth (const juce::String& text, int parentWidth) const;
    int tipHeight (const juce::String& text, int width) const;

private:
    juce::Font tipFont (float size) const;
};

} // namespace tq
