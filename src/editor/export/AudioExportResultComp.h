#pragma once

// The "Audio rendered" panel: what was rendered, a card to drag the file out to another
// program, "SAVE AS..." and "SHOW IN FOLDER".

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class AudioExportResultComp : public juce::Component
{
public:
    AudioExportResultComp (juce::File file, juce::String lengthText, juce::String sizeText, juce::String description,
                           juce::String statsText, juce::String warningText = {});
    ~AudioExportResultComp() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::Rectangle<int> getCardArea() const { return { 0, 26, getWidth(), 92 }; }
    juce::Rectangle<int> getSaveAsArea() const { return { 0, getHeight() - 28, getWidth() / 2 - 4, 28 }; }
    juce::Rectangle<int> getShowArea() const { return { getWidth() / 2 + 4, getHeight() - 28, getWidth() / 2 - 4, 28 }; }
    juce::String getInfoLine() const;

    juce::File file;
    juce::String lengthText, sizeText, description, statsText, warningText;
    bool hoverCard = false;
    bool dragStarted = false;
    int hoveredButton = 0;  // 1 "SAVE AS...", 2 "SHOW IN FOLDER"
    std::function<void()> onSaveAs;
    // Empty: the framework's reveal and external file drag.
    std::function<void (const juce::File&)> onReveal, onDragOut;
    // The hand shown over the card (the editor gives the roll's; the framework's own hand
    // image trips a decoder fault in the framework).
    juce::MouseCursor cardCursor;

private:
    void updateHover (juce::Point<int> p);
    void drawButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool hovered) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportResultComp)
};

} // namespace tq
