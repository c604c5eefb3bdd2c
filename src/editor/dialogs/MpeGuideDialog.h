#pragma once

// Numbered setup steps under a title on a card over the dimmed owner: a synth's MPE setup guide
// (its guide text split into steps, or the two pitch-wheel steps for a synth without MPE) or any
// other list of steps. The close box, OK, a click outside the card, Escape and Return call
// onClose; the owner removes the dialog (dialog::dismissSlot).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class MpeGuideDialog : public juce::Component
{
public:
    MpeGuideDialog (juce::String title, const juce::String& guideText);

    // The steps of a guide text: the two pitch-wheel steps for a synth without MPE, else the
    // text split at unit separators (or at commas without any), trimmed, empty ones dropped;
    // the text itself when nothing is left.
    static juce::StringArray splitGuideSteps (const juce::String& guideText);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The card and its two buttons for the current size and UI scale.
    void updateLayout();

    juce::String title;
    bool pitchWheelSetup = false;
    juce::StringArray steps;
    juce::Rectangle<float> card, closeBox, okBox;
    bool closeHovered = false, okHovered = false;
    std::function<void()> onClose;

private:
    float textWidth() const;
    juce::TextLayout layoutStep (const juce::String& text) const;
    float stepHeight (const juce::TextLayout& layout) const;
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MpeGuideDialog)
};

} // namespace tq
