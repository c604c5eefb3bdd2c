#pragma once

// State of the roll's status-hint line: the hints the handlers set and the queries of
// features built elsewhere that the hint and the modal blocker ask.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tq
{

struct RollStatusState
{
    juce::String hoverHint;  // what is under the pointer
    juce::String modeHint;   // a running mode's hint
    bool eraserHold = false; // the "Hold to Erase" key is held

    // Filled by their owners; an empty function reads as false or empty.
    std::function<bool()> midiInputHeld;        // a note is held on the MIDI input
    std::function<bool()> triggerMode;          // the playback mode is TRIGGER
    std::function<juce::String()> auditionKeyText;
    std::function<juce::String()> chordFamilyName;
    std::function<juce::String()> currentChordName;
    std::function<bool()> freeTransformActive;
    std::function<bool()> lfoGeneratorOpen;
    std::function<bool()> linkSwapActive;
    // Live notes: held on the MIDI input (ascending), held on the computer keyboard, and the
    // audition sweep's notes with their last 14-bit bend.
    std::function<std::vector<int>()> midiInputNotes, keyboardHeldNotes;
    std::function<std::vector<std::pair<int, int>>()> sweepNotes;
};

// The hint of one tool. K: the tool's key upper-cased; M: the highlight-select modifier's
// name; H: the hold-to-erase suffix (empty when unbound).
struct ToolHintInputs
{
    int tool = 0;
    juce::String key, modifier, eraseSuffix;
    int rightClickMode = 0, rightClickPointsMode = 1;
    juce::String auditionKey, chordFamily, chord;
    bool takeRecording = false;
    int expressionMode = 0;
    double expressionValue = 0.0;
};
juce::String toolHintText (const ToolHintInputs& in);

} // namespace tq
