#pragma once

// One record of the pointer for every step of a gesture: press, drag, release and hover. The
// press handler fills `press` once; each later event is read into a new record that carries the
// press over and grows the largest distance seen.

#include "pianoroll/core/RollClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

struct RollPointer
{
    juce::Point<float> position;      // in the roll
    juce::Point<float> pressPosition; // where the button went down
    juce::ModifierKeys modifiers;     // as the event saw them
    juce::ModifierKeys globalModifiers;  // as they are now (the clock's query)
    int roundedDistance = 0;          // distance from the press, rounded to an integer
    float largestDistance = 0.0f;     // largest distance from the press during the gesture
    int clickCount = 0;
    double timeMs = 0.0;              // the clock's high-resolution time of this event
    double pressTimeMs = 0.0;

    // The press: position and press position are the same.
    static RollPointer pressed (const juce::MouseEvent& e, const RollClock& clock);
    // A later event of the gesture; `previous` is the record of the event before it (or the press).
    static RollPointer following (const juce::MouseEvent& e, const RollClock& clock, const RollPointer& previous);

    float distanceFromPress() const { return position.getDistanceFrom (pressPosition); }
    // Still a click: never 4 pixels from the press, and the rounded distance below 4.
    bool isClick() const { return largestDistance < 4.0f && roundedDistance < 4; }
    // A pending press becomes a drag beyond these distances (resize and pending clicks 4,
    // copy-on-drag 5, handle pull-out 8).
    bool movedBeyond (float pixels) const { return largestDistance >= pixels; }
    double heldMs() const { return timeMs - pressTimeMs; }
};

} // namespace tq
