#pragma once

// Key presses as the framework reports them to the roll, and a fixture that puts the key
// bindings back after each test.

#include "pianoroll/core/RollFixture.h"
#include "app/ToolRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline constexpr int kShiftKey = juce::ModifierKeys::shiftModifier;
inline constexpr int kCtrlKey = juce::ModifierKeys::ctrlModifier;
inline constexpr int kAltKey = juce::ModifierKeys::altModifier;

// A character key: letters carry their upper-case key code.
inline juce::KeyPress charKey (juce::juce_wchar c, int modifiers = 0)
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c);
}

inline juce::KeyPress codeKey (int code, int modifiers = 0) { return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0); }

class RollKeyTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        getToolRegistry().resetToDefaults();
        roll->clock = &clock;
    }

    void TearDown() override
    {
        getToolRegistry().resetToDefaults();
        RollTest::TearDown();
    }

    bool press (juce::juce_wchar c, int modifiers = 0) { return roll->keyPressed (charKey (c, modifiers)); }
    bool pressCode (int code, int modifiers = 0) { return roll->keyPressed (codeKey (code, modifiers)); }

    SteppedRollClock clock;
};

} // namespace tq::test
