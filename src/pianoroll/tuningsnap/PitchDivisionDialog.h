#pragma once

// The custom pitch division overlay: covers the roll, dims it and asks for the number of
// equal divisions of the octave in a centred card. Hands back the entered number (Apply,
// Return) or -1 (Cancel, Escape, a press outside the card) once, then deletes itself.

#include "tools/dialogs/GeneratorWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

struct PitchDivisionLayout
{
    float scale = 1.0f, margin = 0.0f, cardWidth = 0.0f, cardHeight = 0.0f;
    float titleY = 0.0f, titleHeight = 0.0f, promptY = 0.0f, promptHeight = 0.0f;
    float captionY = 0.0f, captionHeight = 0.0f, fieldY = 0.0f, fieldHeight = 0.0f;
    float hintY = 0.0f, hintHeight = 0.0f, buttonsY = 0.0f, buttonsHeight = 0.0f;
    float buttonWidth = 0.0f, buttonGap = 0.0f;
    float cardX = 0.0f, cardY = 0.0f;  // inside the dialog

    juce::Rectangle<float> card() const { return { cardX, cardY, cardWidth, cardHeight }; }
};

class PitchDivisionDialog : public juce::Component
{
public:
    explicit PitchDivisionDialog (int initialDivisions);
    ~PitchDivisionDialog() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;

    void focusEditor();
    int getEnteredValue() const;
    void closeWithResult (int result);
    PitchDivisionLayout computeLayout() const;

    std::function<void (int)> onResult;
    juce::TextEditor divisionsField;
    GlowButton applyButton, cancelButton;

private:
    bool closing = false;
};

} // namespace tq
