#pragma once

// The editor timer's input watch, as functions of their inputs: the feedback check on the
// processor's probe rings, the first-run MIDI inputs of the standalone program, the MIDI port
// lines of the debug trace and the voice bus sender's liveness. Message thread.

#include "editor/seams/MidiPorts.h"
#include "processor/block/ProcessorBlockState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace tq
{

class VoiceBus;

// ---- feedback -----------------------------------------------------------------------------------

// The largest normalised correlation between the newest 1024 input entries and the output
// entries at lags 0, 3, ... 900 (every second entry); none when the counter is at most 1932
// or either side's energy is at most 1e-4.
std::optional<float> feedbackCorrelationPeak (const float* inputRing, const float* outputRing, std::uint32_t counter);

struct FeedbackWatch
{
    int tickCounter = 0;
    int cooldown = 0;  // in 30-tick checks
};

// One tick: every 30th runs the check (cooling down first); true when the warning is due, which
// starts a cooldown of 20 checks.
bool stepFeedbackWatch (FeedbackWatch& watch, const MeterFeeds& meters);

inline const char* const kFeedbackTipTitle = "Audio feedback loop detected";
inline const char* const kFeedbackTipText =
    "The audio reaching Tonquill is its OWN output. Tonquill FX is probably on the master bus - move it to the mic track only.";

// ---- first-run MIDI inputs (standalone) ----------------------------------------------------------

struct FirstRunMidiOutcome
{
    juce::StringArray enabled;  // names to store in the processor (empty: leave them)
    bool markChosen = false;
    juce::String tipTitle, tipText;  // empty title: no tip
};

// Without saved names and before any choice: every input is switched on (the callback attached
// to those that opened), and the tip tells what happened. With saved names: those are switched
// on again, quietly.
FirstRunMidiOutcome settleFirstRunMidiInputs (MidiPortSystem& ports, const juce::StringArray& savedNames,
                                              bool inputsChosen, juce::MidiInputCallback* callback);

// The names of the enabled inputs of the device manager.
juce::StringArray enabledManagerInputs (MidiPortSystem& ports);

// "MIDI-IN [ON ] name" / "MIDI-IN [off] name" per input, then "MIDI-OUT name" or "MIDI-OUT (none)".
juce::StringArray midiPortTraceLines (MidiPortSystem& ports, const juce::String& openOutput);

// ---- voice bus sender ------------------------------------------------------------------------------

struct VoiceBusLiveness
{
    bool watching = true;  // cleared when the sender went quiet; set again by a bus change
    std::uint64_t lastSum = ~std::uint64_t {};
    double lastChangeMs = 0.0;
};

// False while not watching; true without a mapped bus; otherwise true while the writer and
// reader counters move, false (and no longer watching) once they stood still for 2000 ms. A
// foreign block is left to VoiceBus::checkForeign; the block itself is never written here.
bool isVoiceBusSenderAlive (VoiceBusLiveness& state, const VoiceBus* bus, double nowMs);

} // namespace tq
