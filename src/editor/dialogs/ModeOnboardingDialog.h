#pragma once

// Asks a new user once how notes go to the synth: two cards, MPE (left, mode 0) and Pitch
// Wheel (right, mode 1). A click anywhere in a card reports its mode through onChoose; the
// owner applies it and removes the dialog. It takes no keys and no focus.

#include "ui/CachedDropShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

class ModeOnboardingDialog : public juce::Component
{
public:
    ModeOnboardingDialog();
    ~ModeOnboardingDialog() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onChoose;  // 0 MPE, 1 Pitch Wheel

    // Recorded by paint, in the dialog's pixels; empty until the first paint.
    juce::Rectangle<float> mpeCard, wheelCard, soundHintLine, mpeButton, wheelButton;
    bool mpeHovered = false, wheelHovered = false;
    // The factor the cards are drawn at: 1, or less in a window too low for them at the scale.
    float fitZoom = 1.0f;

private:
    // Returns the card's button.
    juce::Rectangle<float> drawChoiceCard (juce::Graphics& g, juce::Rectangle<float> card, bool mpe, bool hovered, float s);
    void drawBullet (juce::Graphics& g, juce::Rectangle<float> line, const juce::String& text, juce::Colour dot, float s);

    CachedDropShadow shadow;  // the card's blur, made again only when it or the painted area changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeOnboardingDialog)
};

std::unique_ptr<ModeOnboardingDialog> makeModeOnboardingDialog();

} // namespace tq
