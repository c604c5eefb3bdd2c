#pragma once

// The one yes/no question: a card over a dimmed owner with a title, a message of up to two
// lines, a text-only cancel button and a filled confirm button. It answers once through
// onResult (true = confirm) and applies nothing; the owner removes it (see DialogCommon.h).

#include "ui/DialogCommon.h"

#include <functional>

namespace tq
{

class ConfirmDialog : public dialog::AnswerOnceOverlay
{
public:
    ConfirmDialog (juce::String title, juce::String message, juce::String confirmLabel, bool destructive,
                   juce::String cancelLabel = "Cancel");
    ~ConfirmDialog() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getConfirmButtonBounds() const;
    juce::Rectangle<float> getCancelButtonBounds() const;

    juce::String title, message, confirmLabel, cancelLabel;
    bool destructive = false;
    std::function<void (bool)> onResult;
    int hoveredButton = 0;  // 0 none, 1 cancel, 2 confirm

private:
    void answer (bool confirmed);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};

} // namespace tq
