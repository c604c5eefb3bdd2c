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

// Rich tooltips: each line of the tip is a plain line (a sentence or heading), a key line
// ("Off:  every trigger ...": the part up to the first colon at index 13 or lower set off in
// grey-blue) or a tip line ("TIP: ...", in amber under a separator). The tip is sized to its
// text between a least and a greatest width and placed on the side of the pointer with room.
class TipLnF : public juce::LookAndFeel_V4
{
public:
    TipLnF() = default;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

enum class TipLineKind
{
    plain = 0,
    key = 1,
    tip = 2
};

// How a line of a tooltip is drawn (decided on the untrimmed line).
TipLineKind classifyTooltipLine (const juce::String& line);
// The line as it is drawn: left-justified, word-wrapped, in the fonts and colours of its kind.
juce::AttributedString buildTooltipLine (const juce::String& line, TipLineKind kind);

} // namespace tq::VoiceStyle
