#pragma once

// The editor's own modal: a dimmed overlay with a centred panel holding a title, one content
// component (whose size sets the panel's) and up to two buttons. It reports one result through
// onResult: true confirmed (the confirm button or Enter), false dismissed (the dismiss button,
// Escape or a press outside the panel). The creator closes it in onResult (DialogCommon.h).

#include "ui/DialogCommon.h"

#include <functional>
#include <memory>

namespace tq
{

class HouseModal : public dialog::AnswerOnceOverlay
{
public:
    // An empty confirmText means there is no confirm button.
    HouseModal (juce::String title, std::unique_ptr<juce::Component> content, juce::String confirmText,
                juce::String dismissText);
    ~HouseModal() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Sends the result once; later calls are ignored.
    void finish (bool result);
    bool hasConfirmButton() const { return confirmText.isNotEmpty(); }

    // In the overlay's pixels.
    juce::Rectangle<float> getPanelBounds() const;
    juce::Rectangle<float> getConfirmBounds() const;  // empty without a confirm button
    juce::Rectangle<float> getDismissBounds() const;
    // The factor the panel and its content are drawn at: 1 unless followsScale, then the UI
    // scale, or the smaller one the overlay holds the panel at.
    float getZoom() const;
    juce::Component* getContent() const { return content.get(); }

    std::function<void (bool)> onResult;
    bool dismissOnOutsideClick = true;
    // The panel, its buttons and its content (laid out at 100 %, its fonts made free of the
    // scale) drawn at getZoom().
    bool followsScale = false;
    float padding = 18.0f;
    float headerHeight = 44.0f;
    float footerHeight = 52.0f;
    juce::String title;
    std::unique_ptr<juce::Component> content;
    juce::String confirmText, dismissText;
    int hover = 0;  // 0 none, 1 dismiss, 2 confirm

private:
    int buttonAt (juce::Point<float> p) const;
    // The same boxes in the panel's units (the overlay's pixels over the zoom).
    juce::Rectangle<float> panelUnits() const;
    juce::Rectangle<float> confirmUnits() const;
    juce::Rectangle<float> dismissUnits() const;
    juce::Font chromeFont (const juce::Font& f) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HouseModal)
};

} // namespace tq
