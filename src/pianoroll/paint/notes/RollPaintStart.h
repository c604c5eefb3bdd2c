#pragma once

// The start of the roll's paint under way (message thread; 0 outside one): within it the note
// layer's deferred images keep to the whole paint's time, the rows under and over the notes
// included, not only to their own row's.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tq
{

class RollClock;
struct RollNoteDeferral;

std::int64_t& rollPaintStartTicks();

// The pointer over the roll (as Component::getMouseXYRelative and the clock give it) and the
// modifier keys as the paint under way first read them. Asking the window system waits for its
// answer: with the system clock a paint takes them from the last mouse and key events instead.
// Outside a paint, read each time.
juce::Point<int> paintMouseXY (const juce::Component& roll);
juce::Point<float> paintPointer (const RollClock& clock, const juce::Component& roll);
juce::ModifierKeys paintModifiers (const RollClock& clock);
// Lets go of the desktop-wide mouse listener that keeps the last pointer position for the
// paints (with it the desktop runs a timer); the next read takes it again. The last editor to
// close calls it, on the message thread, so no timer of ours runs when a host unloads the
// plug-in off it.
void stopPointerTracking();

// Takes what a cold paint cut short drew after its images into the deferral's tailMs: at the end
// of the notes' row outside the roll's paint, at the end of the paint within it.
void noteDeferralTail (RollNoteDeferral& deferral);

} // namespace tq
