#pragma once

// The roll bound to a real processor, with a stepped clock and a fake physical key state,
// and the MIDI the roll posted to the processor's two rings.

#include "pianoroll/core/RollProcessorFixture.h"
#include "platform/PhysicalKeys.h"

#include <vector>

namespace tq::test
{

using MidiBytes = std::vector<std::vector<juce::uint8>>;

class RollKeyboardTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        roll->clock = &clock;
        savedLayout = AppSettings::getInstance().keyboardLayout;
        AppSettings::getInstance().keyboardLayout = 0;
    }

    void TearDown() override
    {
        AppSettings::getInstance().keyboardLayout = savedLayout;
        RollProcessorTest::TearDown();
    }

    static std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    MidiBytes takeUiEvents()
    {
        MidiBytes out;
        processor->drainUiEventsForTest ([&out] (const juce::MidiMessage& m) { out.push_back (bytesOf (m)); });
        return out;
    }

    MidiBytes takePerformedNotes()
    {
        MidiBytes out;
        processor->drainPerformedNotesForTest ([&out] (const juce::MidiMessage& m) { out.push_back (bytesOf (m)); });
        return out;
    }

    // A key press of a character key as the framework reports it (letters upper-case).
    static juce::KeyPress key (juce::juce_wchar c, int modifiers = 0)
    {
        return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c);
    }

    // Presses the key physically and hands the press to the roll.
    bool pressKey (juce::juce_wchar c)
    {
        const auto k = key (c);
        keys.press (k.getKeyCode());
        return roll->handleComputerKeyboardKey (k);
    }

    // Lets the key go physically and tells the roll a key went up.
    bool releaseKey (juce::juce_wchar c)
    {
        keys.release (key (c).getKeyCode());
        return roll->keyStateChanged (false);
    }

    SteppedRollClock clock;
    platform::FakePhysicalKeys keys;
    platform::ScopedPhysicalKeys keyScope { keys };
    int savedLayout = 0;
};

} // namespace tq::test
