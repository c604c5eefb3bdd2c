#pragma once

// The press fixture with the roll's menus and prompts answered by the test, and helpers to
// place a drawn control's rectangle.

#include "pianoroll/commands/RollMenuCapture.h"
#include "RollPressFixture.h"

#include <functional>
#include <vector>

namespace tq::test
{

class RollBandPressTest : public RollPressTest, protected RollMenuCapture
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        captureMenusOf (*roll);
    }

    // A 20 x 16 control at (x, y); pressing its centre hits it.
    static juce::Rectangle<float> control (float x, float y) { return { x, y, 20.0f, 16.0f }; }

    // Something draws the slot (a panel or modal that may open).
    void drawSlot (PaintSlot slot) { roll->paintSlots.fill (slot, [] (juce::Graphics&) {}); }

    int noteCount() const { return seq.getNumNotes(); }

};

// A left press at the point through the roll's whole chain.
inline void leftPressAt (PianoRollEditor& roll, juce::Point<float> at)
{
    RollPointer p;
    p.position = p.pressPosition = at;
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.clickCount = 1;
    roll.pressAt (p);
}

// The texts of a menu's items with ids, in order.
inline std::vector<std::pair<int, juce::String>> menuTexts (const RollMenuItems& items)
{
    std::vector<std::pair<int, juce::String>> out;
    for (const auto& item : items)
        if (item.id != 0)
            out.emplace_back (item.id, item.text);
    return out;
}

} // namespace tq::test
