#pragma once

// The pending long press on a curve handle and the ring that fills while it is held. The kind
// lives in PianoRollEditor::editFlashKind; the rest of the record is here.

#include <juce_core/juce_core.h>

namespace tq
{

struct RollEditFlash
{
    int target = -1;          // note id (kinds 1 and 3) or controller-lane id (kind 5)
    int point = -1;           // point index in that curve or lane
    bool inHandle = false;    // the in-handle, else the out-handle
    bool held = false;        // the long press fired: the ring stays full until release or a move
    float pressX = 0.0f, pressY = 0.0f;
    juce::uint32 startMillis = 0;  // millisecond counter at the press
    // The plot area of the lanes panel (top and height used), set by the lane drawing before
    // it draws layers 1 and 2.
    float lanePlotTop = 0.0f, lanePlotHeight = 0.0f;
};

// The drawing layer of a kind: 5 and 6 the controller lanes, 3 and 4 the expression lane,
// every other kind the note canvas.
int editFlashLayer (int kind);

// The ring's progress 0..1 `elapsed` milliseconds after the press (unsigned counter difference);
// negative while nothing is drawn yet (under 120 ms and not held).
float editFlashProgress (juce::uint32 elapsed, bool held);

} // namespace tq
