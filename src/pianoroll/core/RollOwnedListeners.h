#pragma once

// Small timer and listener objects the roll owns.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class PianoRollEditor;

// A timer that calls onTick on every tick.
class RollDeleteFxTimer : public juce::Timer
{
public:
    std::function<void()> onTick;
    void timerCallback() override
    {
        if (onTick)
            onTick();
    }
};

// Refreshes the folded rows when a mouse button is released anywhere (refreshFoldedRows).
class RollFoldReleaseWatcher : public juce::MouseListener
{
public:
    explicit RollFoldReleaseWatcher (PianoRollEditor& r) : roll (r) {}
    void mouseUp (const juce::MouseEvent&) override;  // refreshFoldedRows
    PianoRollEditor& roll;
};

} // namespace tq
