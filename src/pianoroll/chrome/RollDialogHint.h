#pragma once

// The roll's transient hint beside an open tool dialog. The status line that shows hints lies
// under the dialogs placed low in the roll (Quantize, Groove) and yields to any dialog over it:
// a hint given while a tool dialog is open (the "Apply or cancel ... first" of undo, a held state
// switch) is shown just above the dialog, or below it, or over the tool row when the dialog
// fills the roll. It is a child of the roll only while shown; clicks pass through it. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class PianoRollEditor;

// The open tool dialog, shown in the roll, whose preview is in the notes; null: none.
juce::Component* openToolDialogComponent (const PianoRollEditor& roll);

class RollDialogHint : public juce::Component, private juce::Timer
{
public:
    explicit RollDialogHint (PianoRollEditor& roll);
    ~RollDialogHint() override;

    // Adds the hint to the roll; it lives as long as the roll.
    static void installInto (PianoRollEditor& roll);
    static RollDialogHint* of (const PianoRollEditor& roll);

    // Shows, moves or hides it for the roll's hint and dialogs now.
    void update();

    // Where it goes for a text of that width beside the dialog's bounds (roll coordinates).
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> dialog, juce::Rectangle<int> roll, int toolRowBottom,
                                             int textWidth, float scale);
    static juce::Font font (float scale);

    void paint (juce::Graphics& g) override;

    juce::String shownText;

private:
    void timerCallback() override { update(); }

    PianoRollEditor& roll;
};

} // namespace tq
