#pragma once

// Look-and-feels of the shared style: framework widgets in the instrument's dark,
// thin-outlined look. Each overrides only what it restyles.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::VoiceStyle
{

// A link toggle drawn as a chain icon: grey when off, green when on.
class LinkLnF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

// The audio device settings panel: combo boxes, labels, buttons, tick boxes and menus.
class AudioSetupLnF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool enabled, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;
};

// Chamfered buttons of the voice panel and the parameter-mapping strip.
class ModalBtnLF : public juce::LookAndFeel_V4
{
public:
    ModalBtnLF (juce::Colour accent, bool useAccentColour);
    ~ModalBtnLF() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    juce::Colour accentColour;
    bool useAccent;
    float fontSize = 11.0f;
};

} // namespace tq::VoiceStyle
