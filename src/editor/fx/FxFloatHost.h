#pragma once

// The content of a floating effect editor window: a strip with "RE-DOCK", "PINNED"/"AUTO" and
// "MIDI" and a stacking hint over the effect's editor, which it centres below the strip. The
// window owns the editor; the host only lays it out.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class FxFloatHost : public juce::Component
{
public:
    FxFloatHost() = default;
    ~FxFloatHost() override = default;

    // The editor to lay out (not owned); nullptr forgets it.
    void setEditor (juce::Component* editor);
    juce::Component* getEditor() const { return editor.getComponent(); }

    // Button rectangles for the current state (paint stores them too).
    void layoutButtons();
    int stripHeight() const;
    juce::String hintText() const { return pinned ? "Stays above all windows" : "Normal stacking"; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onRedock;
    std::function<void (bool)> onPinChanged;
    std::function<bool()> isMidiOn;
    std::function<void (bool)> setMidiOn;
    bool pinned = true;
    juce::Rectangle<float> redockButton, pinButton, midiButton;
    int hoverCode = 0;  // 0 none, 1 RE-DOCK, 2 pin, 3 MIDI

private:
    int hoverCodeAt (juce::Point<float> p) const;

    juce::Component::SafePointer<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxFloatHost)
};

} // namespace tq
