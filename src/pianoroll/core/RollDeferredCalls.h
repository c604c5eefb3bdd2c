#pragma once

// Calls the roll posts to the message loop, the narrow repaint of the host cursor's columns
// and the timer's host-cursor step.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class PianoRollEditor;

// Repaints the whole roll later on the message thread; nothing when the roll is gone by then.
// Safe to post from any thread: the pointer must have been made on the message thread, posting
// only copies it.
void postRollRepaint (juce::Component::SafePointer<PianoRollEditor> roll);

// Later on the message thread: deletes the roll's open Note Settings dialog (if any) and
// repaints the roll; nothing when the roll is gone. The dialog's own callbacks post this.
void postNoteSettingsClose (juce::Component::SafePointer<PianoRollEditor> roll);

// Repaints the 10 px column centred on x over the grid's rows (truncated to whole pixels) and
// returns it; empty, and nothing repainted, when it lies wholly outside the roll.
juce::Rectangle<int> repaintCursorColumn (juce::Component& roll, juce::Rectangle<float> grid, float x);

// What one host-cursor step of the timer repainted.
struct HostCursorStep
{
    bool moved = false;
    double beat = 0.0;                            // the host's beat on the roll's timeline
    std::array<juce::Rectangle<int>, 2> columns;  // at the old and the new beat
    std::array<juce::Rectangle<int>, 2> markers;  // the navigation bar's marker there
};

// Plug-in builds, while the roll itself is not playing and once the host has reported a
// position: moves the drawn host cursor to the host's last position, repainting only the two
// columns and the two marker boxes. Nothing when it moved 1e-6 beat or less.
HostCursorStep stepHostCursor (PianoRollEditor& roll);

} // namespace tq
