#pragma once

// Where the roll reads time, the mouse buttons, the modifier keys and the pointer. The roll
// holds one pointer to a RollClock (the system one by default); tests put a stepped one in.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class RollClock
{
public:
    virtual ~RollClock() = default;

    // The three clocks: the millisecond counter, the high-resolution counter in milliseconds
    // and the wall clock in milliseconds since 1970.
    virtual juce::uint32 millisecondCounter() const;
    virtual double highResolutionMs() const;
    virtual juce::int64 wallClockMs() const;

    // Any mouse button held (left, right, middle, and the side buttons where reported) and the
    // modifier keys, as the last mouse or key event handled left them.
    virtual bool isAnyMouseButtonDown() const;
    virtual juce::ModifierKeys currentModifiers() const;
    // The pointer over the component or one of its children, and its position there.
    virtual bool isPointerOver (const juce::Component& c) const;
    virtual juce::Point<float> pointerPosition (const juce::Component& c) const;
    // The component is on screen.
    virtual bool isShowing (const juce::Component& c) const { return c.isShowing(); }

    // The clock every roll starts with.
    static RollClock& system();
};

// A clock that only moves when told to, with settable buttons, modifiers and pointer.
class SteppedRollClock : public RollClock
{
public:
    juce::uint32 millisecondCounter() const override { return static_cast<juce::uint32> (nowMs); }
    double highResolutionMs() const override { return nowMs; }
    juce::int64 wallClockMs() const override { return wallBaseMs + static_cast<juce::int64> (nowMs); }
    bool isAnyMouseButtonDown() const override { return buttonDown; }
    juce::ModifierKeys currentModifiers() const override { return modifiers; }
    bool isPointerOver (const juce::Component&) const override { return pointerOver; }
    juce::Point<float> pointerPosition (const juce::Component&) const override { return pointer; }
    bool isShowing (const juce::Component&) const override { return showing; }

    void advance (double ms) { nowMs += ms; }

    double nowMs = 1000.0;
    juce::int64 wallBaseMs = 1700000000000;
    bool buttonDown = false;
    juce::ModifierKeys modifiers;
    bool pointerOver = true;
    juce::Point<float> pointer;
    bool showing = true;
};

} // namespace tq
