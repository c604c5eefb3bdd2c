#pragma once

// What every header control shares: a plain component with a tooltip, the pointing-hand cursor
// and no keyboard focus, whose hover and clock readings go through a replaceable clock, and the
// dark header panel most of them draw first.

#include "pianoroll/core/RollClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

// A component that counts the repaints it asks for, so the rules of when to repaint can be checked.
class CountedRepaintComponent : public juce::Component
{
public:
    int getRepaintRequests() const noexcept { return repaintRequests; }

protected:
    void requestRepaint()
    {
        ++repaintRequests;
        repaint();
    }

private:
    int repaintRequests = 0;
};

class HeaderWidget : public CountedRepaintComponent,
                     public juce::SettableTooltipClient
{
public:
    HeaderWidget();

    // Where hover, pointer position and time are read; the system clock unless a test sets one.
    const RollClock* clock = &RollClock::system();

    // Writes a state field; repaints only when the value changed. True when it changed.
    template <typename T>
    bool setField (T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        requestRepaint();
        return true;
    }

    void enablementChanged() override;

protected:
    bool isHovered() const { return clock->isPointerOver (*this); }
    // The event lies within the local bounds.
    bool isInside (const juce::MouseEvent& e) const;
};

// Calls a callback when it is set.
template <typename Fn, typename... Args>
void callIfSet (const Fn& fn, Args&&... args)
{
    if (fn)
        fn (std::forward<Args> (args)...);
}

// The header panel: the chamfered outline on the bounds inset by half a pixel, filled with the
// header gradient (lighter while hovered) and topped by the highlight line, which is
// w - highlightTrim wide. Returns the outline for the caller to stroke.
juce::Path fillHeaderPanel (juce::Graphics& g, float w, float h, bool hovered, float highlightTrim = 10.0f);
// The panel gradient of the scope and the transport toggles over `outline` (h high), lighter
// while hovered.
void fillHoverPanelGradient (juce::Graphics& g, const juce::Path& outline, float h, bool hovered);
// The muted outline colour of header panels.
juce::Colour headerMutedColour();
// The panel, stroked 0.8 wide in the muted colour.
void drawHeaderPanel (juce::Graphics& g, float w, float h, bool hovered);

// The colour moved k toward white: each channel c becomes 255 - (255 - c) x (1 - k); alpha kept.
juce::Colour towardWhite (juce::Colour c, float k);
// Each channel times f; alpha kept.
juce::Colour scaledChannels (juce::Colour c, float f);

} // namespace tq
