#pragma once

// Asks a new user once how notes go to the synth: two cards, MPE (left, mode 0) and Pitch
// Wheel (right, mode 1). A click anywhere in a card reports its mode through onChoose; the
// owner applies it and removes the dialog. It takes no keys and no focus.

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

    // Recorded by paint; empty until the first paint.
    juce::Rectangle<float> mpeCard, wheelCard, soundHintLine;
    bool mpeHovered = false, wheelHovered = false;

private:
    void drawChoiceCard (juce::Graphics& g, juce::Rectangle<float> card, bool mpe, bool hovered, float s);
    void drawBullet (juce::Graphics& g, juce::Rectangle<float> line, const juce::String& text, juce::Colour dot, float s);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeOnboardingDialog)
};

std::unique_ptr<ModeOnboardingDialog> makeModeOnboardingDialog();

} // namespace tq
