#pragma once

// "Note Settings" of one keyboard row: a custom row name and an automatic colour for the notes
// placed on the row. The dialog only reports; the roll changes its map.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

class CustomNoteSettingsDialog : public juce::Component
{
public:
    struct Result
    {
        juce::String name;
        bool autoColour = false;
        Argb colour = 0xFF22C55E;
        bool clear = false;
    };

    static const std::array<Argb, 12>& swatchColours();

    CustomNoteSettingsDialog (int noteNumber, const juce::String& noteLabel, const juce::String& currentName, bool autoColour,
                              Argb colour, float uiScale = 1.0f);

    std::function<void (const Result&)> onResult;
    std::function<void()> onCancel;
    std::function<void (bool)> onAutoColourToggled;

    int getNoteNumber() const { return noteNumber; }
    bool isAutoColour() const { return autoColour; }
    Argb getColour() const { return colour; }
    juce::TextEditor& getNameEditor() { return nameEditor; }

    // Rectangles of the last layout, in the dialog's pixels.
    juce::Rectangle<float> toggleBounds() const { return toggle; }
    juce::Rectangle<float> swatchBounds (int index) const { return swatches[static_cast<size_t> (index)]; }
    juce::Rectangle<float> applyBounds() const { return applyButton; }
    juce::Rectangle<float> clearBounds() const { return clearButton; }
    juce::Rectangle<float> cancelBounds() const { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void resized() override;

private:
    const int noteNumber;
    const juce::String noteLabel;
    bool autoColour;
    Argb colour;
    const float s;
    juce::TextEditor nameEditor;
    juce::Rectangle<float> toggle, applyButton, clearButton, cancelButton;
    std::array<juce::Rectangle<float>, 12> swatches {};

    void layout();
    bool onControl (juce::Point<float> at) const;
};

} // namespace tq
