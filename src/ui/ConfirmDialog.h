#pragma once

// The one yes/no question: a card over a dimmed owner with a title, a message of up to two
// lines, a text-only cancel button and a filled confirm button. It answers once through
// onResult (true = confirm) and applies nothing; the owner removes it (see DialogCommon.h).
// With `notice` and `alternativeLabel` set before it shows, the card grows by a line in the
// warning colour and a third button, answered through onAlternative instead.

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
    juce::Rectangle<float> getAlternativeButtonBounds() const;  // empty without an alternative
    juce::Rectangle<float> getNoticeBounds() const;             // empty without a notice

    juce::String title, message, confirmLabel, cancelLabel;
    juce::String notice, alternativeLabel;
    bool destructive = false;
    std::function<void (bool)> onResult;
    std::function<void()> onAlternative;
    int hoveredButton = 0;  // 0 none, 1 cancel, 2 confirm, 3 the alternative

private:
    void answer (bool confirmed);
    bool hasAlternative() const { return alternativeLabel.isNotEmpty(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};

} // namespace tq
