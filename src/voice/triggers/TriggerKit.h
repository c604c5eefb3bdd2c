#pragma once

// Trigger kits (".tqkit": root "TQKit", one "Trig" element per pad) and the one-shot samples of
// the pads: the checks a sample path from a kit must pass, decoding, and the hand-over to the
// processor's pad slots.

#include "voice/panel/PercussiveTrigger.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace tq
{

struct TriggerPads;

// "Kits" in "Voice Profiles" in "Tonquill" in the user's documents; empty without documents.
juce::File getTriggerKitsFolder();

// Appends one "Trig" element per pad. `sampleRate` is the take audio's rate (raised to 8000).
void writeTriggerList (juce::XmlElement& root, const std::vector<PercussiveTrigger>& pads, double sampleRate);

// The pads of a kit root; nothing when the root is not a kit. At most eight pads; one "Kick"
// when the kit holds none.
std::optional<std::vector<PercussiveTrigger>> readTriggerKit (const juce::XmlElement& root, double sampleRate);

// Writes the kit through a temporary sibling; false with a reason when any step fails (the
// target then keeps what it held).
bool writeTriggerKitFile (const juce::File& target, const std::vector<PercussiveTrigger>& pads, double sampleRate,
                          juce::String& error);

// Reads a kit file; nothing when it is missing, too large, not XML or not a kit.
std::optional<std::vector<PercussiveTrigger>> readTriggerKitFile (const juce::File& file, double sampleRate);

// The kit name the label shows: the file name without its extension.
juce::String kitDisplayName (const juce::File& kitFile);

// The save target for a chosen path: its extension replaced by ".tqkit".
juce::File kitTargetFor (const juce::File& chosen);

// ---- samples ----

constexpr double kMaxTriggerSampleSeconds = 4.0;
constexpr juce::int64 kMaxTriggerSampleFileBytes = 256ll * 1024 * 1024;

// A sample path as a kit names it: relative paths resolve against the kit's folder.
juce::File resolveTriggerSamplePath (const juce::String& path, const juce::File& kitFolder);

// Only regular files with an audio extension below the size cap may be opened as samples.
bool isAcceptableTriggerSample (const juce::File& file);

struct TriggerSample
{
    juce::AudioBuffer<float> buffer;  // 1 channel for a mono file, else 2
    std::array<float, PercussiveTrigger::kPeaks> peaks {};
};

// The first four seconds of the file at the destination rate; nothing when it cannot be read.
std::optional<TriggerSample> decodeTriggerSample (const juce::File& file, double destinationRate);

// The same for audio already in memory (source rate, all channels).
TriggerSample resampleTriggerSample (const juce::AudioBuffer<float>& source, int sourceSamples, double sourceRate,
                                     double destinationRate);

// Puts the buffer into slot min(slot, 8) under the pads' lock (the old one is handed back in
// `buffer`) and has the audio thread free the voices that played that slot.
void installTriggerSample (TriggerPads& pads, int slot, juce::AudioBuffer<float>& buffer);

} // namespace tq
