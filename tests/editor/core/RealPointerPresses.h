#pragma once

// Presses with the X server's own pointer: the pointer is put where the press is, then the
// press goes in through the window's peer, so a real menu, which asks the pointer where it is,
// sees it there. Include it last: the X headers define macros (KeyPress, None).

#include "support/SettleUntil.h"
#include "support/XTestInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline void settleMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline int openModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class RealPointerPresses
{
public:
    // `settleAfterMs`: the messages run after each event.
    RealPointerPresses (XTestInput& in, juce::Component& w, int settleAfterMs)
        : input (in), window (w), settleAfter (settleAfterMs)
    {
    }

    void send (juce::Point<int> screen, juce::ModifierKeys mods)
    {
        input.moveTo (screen);
        settleMessages (30);
        time += 300;  // no double click
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, (screen - window.getScreenPosition()).toFloat(),
                                    mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        settleMessages (settleAfter);
    }

    void click (juce::Point<int> screen)
    {
        send (screen, {});
        send (screen, juce::ModifierKeys::leftButtonModifier);
        send (screen, {});
    }

private:
    XTestInput& input;
    juce::Component& window;
    int settleAfter;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace tq::test
