#pragma once

// Small pieces the settings modals share: their number fields, the cross of their close
// buttons and the loop-count text.

#include "pianoroll/modals/kit/RollModalKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

class PianoRollEditor;

// The stretch modal's tempo fields: creates a field of at most 7 characters called `name` into
// an empty slot (added to the roll), and in every case sets its text to the value with two
// decimals.
void createInlineNumberEditor (PianoRollEditor& roll, std::unique_ptr<juce::TextEditor>& slot, const juce::String& name,
                               double value);

// A single-line field called `name` taking at most maxChars of "0123456789.": background
// 0xFF0E1220, white text, outline 0xFF334155, the accent when focused, Jura Medium 15, centred.
std::unique_ptr<juce::TextEditor> makeSettingsNumberField (const juce::String& name, int maxChars);

// The close button of a small modal: a faint square while hovered and the two diagonals of a
// 9s square, white when hovered, else slate.
void drawSettingsCross (const RollModalKit& k, juce::Rectangle<float> button);

// "∞" for 0 or less, the whole number when it has no fraction, else two decimals.
juce::String formatLoopCount (double count);

} // namespace tq
