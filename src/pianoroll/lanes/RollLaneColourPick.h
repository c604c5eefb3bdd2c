#pragma once

// A lane's colour chooser: a colour selector that reports every change to onColourPicked
// (opaque when the selector shows no alpha channel).

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace tq
{

class LaneColourPick : public juce::ColourSelector, private juce::ChangeListener
{
public:
    explicit LaneColourPick (int selectorFlags = showColourAtTop | showSliders | showColourspace)
        : juce::ColourSelector (selectorFlags), flags (selectorFlags)
    {
        addChangeListener (this);
        setSize (260, 320);
    }
    ~LaneColourPick() override { removeChangeListener (this); }

    std::function<void (juce::Colour)> onColourPicked;

private:
    const int flags;

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        auto c = getCurrentColour();
        if ((flags & showAlphaChannel) == 0)
            c = c.withAlpha (static_cast<juce::uint8> (255));
        if (onColourPicked)
            onColourPicked (c);
    }
};

} // namespace tq
