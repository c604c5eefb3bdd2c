#pragma once

// The editor's side of the "MIDI Settings" window: the tab shown last, the port layer and the
// refresh's live figures, plus the rules its handlers follow (pure, so tests reach them).

#include "editor/seams/MidiPorts.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace tq
{

struct MidiSettingsState
{
    int lastMidiSettingsTab = -1;  // negative until the window has been opened
    // The system's ports unless a test put fakes here (made on first use).
    std::unique_ptr<MidiPortSystem> ports;
    // The built-in synth panel's copy of "midiOutputEnabled" (its feature fills it).
    std::function<void (bool)> showBuiltInMidiOutput;
    // Asks the hosted synth for an MPE configuration (member channels); empty: SynthHost's.
    std::function<void (int)> sendMpeConfiguration;
    // Milliseconds since the last block that brought a note, -1 when unknown (last refresh).
    int msSinceLastNote = -1;
};

inline constexpr int kMaxInputNameTable = 16;
inline constexpr juce::uint32 kAudioStallMs = 250;

// The MPE configuration the hosted synth is asked for after the output settings changed
// (15: lower zone with 15 member channels, 0: MPE off), or none.
std::optional<int> mpeConfigurationAfterChange (int oldMode, bool oldMultiChannel, int newMode, bool newMultiChannel);

// The index (in the new order) of the first name not in the old list; -1 when none or when
// the old list was empty.
int firstNewInput (const juce::StringArray& oldNames, const juce::StringArray& newNames);

// The first of the four visible input rows that shows row `index`, from the current offset.
int inputScrollOffsetFor (int index, int offset, int rowCount);

// Incoming MIDI waits because audio processing stopped.
bool isAudioStalled (bool hardwareInputOpen, juce::uint32 lastAudioBlockMs, int queuedMessages, juce::uint32 nowMs);

// Milliseconds since the stamp, -1 for a stamp of 0.
int msSinceStamp (juce::uint32 stampMs, juce::uint32 nowMs);

} // namespace tq
