#pragma once

// Synthetic mouse events, a UI scale held for one test, and pixel reads of painted components.

#include "app/AppSettings.h"
#include "support/PaintToImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tq::test
{

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, clicks, false);
}

inline const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys kMiddle { juce::ModifierKeys::middleButtonModifier };
inline const juce::ModifierKeys kAltLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys kShiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// Sets the UI scale for the lifetime of the object.
class ScopedUiScale
{
public:
    explicit ScopedUiScale (int percent)
        : saved (static_cast<int> (std::lround (AppSettings::getInstance().getUiScale() * 100.0f)))
    {
        AppSettings::getInstance().setUiScalePercent (percent);
    }
    ~ScopedUiScale() { AppSettings::getInstance().setUiScalePercent (saved); }

private:
    int saved;
};

} // namespace tq::test
