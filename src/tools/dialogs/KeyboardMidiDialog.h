#pragma once

// The floating "Computer Keyboard" panel: which computer key plays which note in the chosen
// layout, the held keys lit, the layout tabs (the "keyboardLayout" setting), the octave and the
// Keyboard MIDI switch. It plays nothing itself: the roll owns the flag, the octave and the held
// keys, the panel reads them through pointers and asks for changes through the seam's callbacks.
// Message thread only.

#include "ui/RollNoteDialogs.h"

#include <array>

namespace tq
{

// The sharps name of a MIDI note with its octave, 60 "C4"; empty above 127.
juce::String getMidiNoteName (int note);

class KeyboardMidiDialog : public RollKeyboardMidiPanel
{
public:
    KeyboardMidiDialog() = default;
    ~KeyboardMidiDialog() override = default;

    void bind (const bool* enabled, const int* octave, const std::map<int, int>* heldNotes) override;

    const bool* enabledFlag = nullptr;   // null reads as off
    const int* octaveValue = nullptr;    // null reads as 3
    const std::map<int, int>* heldKeys = nullptr;  // key code -> note; null: none held

    juce::Rectangle<float> midiBar, closeCross, octaveDown, octaveUp;
    std::array<juce::Rectangle<float>, 3> layoutTabs;

    bool isMidiOn() const { return enabledFlag != nullptr && *enabledFlag; }
    int getOctave() const { return octaveValue != nullptr ? *octaveValue : 3; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void drawKeyRow (juce::Graphics& g, int row, float top, float height);

    juce::ComponentDragger dragger;
    bool dragging = false;
};

} // namespace tq
