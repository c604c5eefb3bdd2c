#pragma once

// State of the roll's in-canvas Set Pitch modal: what it sets, its input mode and reference,
// its three text editors and the rectangles its drawing stores for the press handler.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

// A single-line editor of the modal. Escape goes on to the roll's keys (which close the
// modal); Return runs onApply, which may delete the editor.
class SetPitchTextEditor : public juce::TextEditor
{
public:
    std::function<void()> onApply;

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::escapeKey))
            return false;
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            if (auto apply = onApply)  // a copy: applying deletes this editor
                apply();
            return true;
        }
        return juce::TextEditor::keyPressed (key);
    }
};

struct RollSetPitchState
{
    enum Mode
    {
        noteMode = 0,
        frequencyMode = 1
    };

    std::set<std::pair<int, int>> points;  // (note id, point index)
    std::set<int> notes;                   // notes set as a whole
    int inputMode = noteMode;
    double referenceHz = 440.0;
    double currentPitch = 60.0;
    std::unique_ptr<SetPitchTextEditor> noteEditor, frequencyEditor, referenceEditor;

    // Stored by the drawing.
    juce::Rectangle<float> panel, close, apply, cancel, noteModeButton, frequencyModeButton;
};

// A frequency or reference field of the modal: true for a plain positive number.
bool readSetPitchNumber (const juce::String& text, double& value);

} // namespace tq
