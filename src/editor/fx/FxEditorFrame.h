#pragma once

// A hosted effect's editor docked in a framed card with a title bar (float, close and "MIDI"
// buttons) over the synth view. The card follows the editor's size, drags by its title bar and
// keeps the editor's native window above itself. Its buttons only call their function objects;
// the owner deletes the frame later, never inside the press.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

class FxEditorFrame : public juce::Component, private juce::ComponentListener, private juce::Timer
{
public:
    FxEditorFrame (const juce::String& title, std::unique_ptr<juce::Component> editor, std::function<void()> onClose,
                   std::function<void()> onFloat);
    ~FxEditorFrame() override;

    // Sizes the frame around the editor (keeping its position).
    void fitToEditor();
    // Stops following the editor and hands it over (the frame is then empty).
    std::unique_ptr<juce::Component> takeEditor();
    juce::Component* getEditor() const { return editor.get(); }

    // The button rectangles for the current width (paint stores them too).
    void layoutButtons();
    // One timer step: fronts the frame when its editor has just become visible.
    void tick();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override { boundsChanged(); }
    void moved() override { boundsChanged(); }
    void resized() override { boundsChanged(); }

    juce::String title;
    std::function<void()> onClose, onFloat;
    std::function<bool()> isMidiOn;
    std::function<void (bool)> setMidiOn;
    juce::Rectangle<int> lastBounds;
    juce::Rectangle<float> floatButton, closeButton, midiButton;
    int hoverCode = 0;  // 0 none, 1 float, 2 close, 3 MIDI
    bool dragging = false;
    juce::Point<int> pressPosition;
    bool editorWasShowing = false;

private:
    void boundsChanged();
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void timerCallback() override { tick(); }
    int hoverCodeAt (juce::Point<float> p) const;

    std::unique_ptr<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxEditorFrame)
};

} // namespace tq
