#pragma once

// The room the mixer panel takes in the roll: the roll below its tool row. It draws nothing and
// takes no press of its own; a panel taller than the room shows its top at the room's top and
// scrolls under the wheel (what the panel does not use itself), a bar at its right edge telling
// how far. A surface of the roll let lie over the panel is drawn over it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class MixerRoom : public juce::Component
{
public:
    MixerRoom();

    // The room in the roll: all of it below `toolRowHeight`.
    void fitTo (const juce::Component& roll, int toolRowHeight);
    // The panel's top in the room for the place it asks for (room coordinates): inside the room
    // when it fits, else its top at the room's top or scrolled as far as the wheel took it.
    int topFor (const juce::Component& panel, int wantedY) const;
    // The place nearest `wanted` (room coordinates, the panel's top left as `topFor` gives it)
    // where the panel meets none of `others` (the room's parent's coordinates) within `gap`;
    // where every place meets one, the one meeting the least of them. The panel's height is
    // its shown part's where it is taller than the room.
    juce::Point<int> clearOf (const juce::Component& panel, juce::Point<int> wanted, const std::vector<juce::Rectangle<int>>& others,
                              int gap) const;
    // Every place `clearOf` weighs that meets none of `others`, the nearest first.
    std::vector<juce::Point<int>> placesClearOf (const juce::Component& panel, juce::Point<int> wanted,
                                                 const std::vector<juce::Rectangle<int>>& others, int gap) const;
    // The panel's part shown in the room, in the room's parent's coordinates.
    juce::Rectangle<int> shownPartOf (const juce::Component& panel) const;

    // A surface of the room's parent (the roll's Quick Start strip) shown over the panel: `area`
    // gives where it lies (the parent's coordinates, empty for none), `draw` draws it in the
    // parent's coordinates. Over the panel it is drawn on top and the presses there go to the
    // parent.
    struct Cover
    {
        std::function<juce::Rectangle<float>()> area;
        std::function<void (juce::Graphics&)> draw;
    };
    Cover cover;

    bool hitTest (int x, int y) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::Component* panel() const;
    juce::Rectangle<float> coverArea() const;  // (room coordinates)
    void paintScrollBar (juce::Graphics& g, const juce::Component& panel);
    struct Weighed
    {
        juce::Point<int> place;
        int64_t met;
        double distance;
    };
    std::vector<Weighed> weigh (const juce::Component& panel, juce::Point<int> wanted, const std::vector<juce::Rectangle<int>>& others,
                                int gap) const;
};

} // namespace tq
