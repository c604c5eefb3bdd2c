#pragma once

// The pad record's helpers: levels, kinds, take audio trimming and its text form in kits.

#include "voice/panel/PercussiveTrigger.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tq
{

// 20 log10(max(level, 0.00001)), floored at -60.
float triggerDb (float level) noexcept;

// 45 Kick, 40 Snare, 30 any other kind.
float guardDefaultForKind (int kind) noexcept;

// "Kick", "Snare", "Hi-hat", "Click", "Reject"; any other value "Auto".
juce::String triggerTypeName (int kind);

// Cosine of two rows, in double precision; the denominator floored at 1e-9.
double triggerCosine (const float* a, const float* b, int dims) noexcept;

// ((x0 + x1 + x2 + x3) - (x12 + x13 + x14 + x15)) / 4: the low bands against bands 12..15.
float triggerTilt (const float* x) noexcept;

// A fresh record as the kit reader starts each pad: empty name, everything else default.
PercussiveTrigger initTriggerDefaults();

// Keeps 480 samples before the loud part and 2400 after its tail (channel 0).
void trimTakeAudio (juce::AudioBuffer<float>& buffer);

// Largest take text a kit may hold: the longest take (24000 samples at 8 kHz, the lowest source
// rate) at 22050 Hz in 16 bits, plus a margin.
constexpr std::size_t kMaxTakeAudioBytes = 2u * (24000u * 22050u / 8000u) + 4096u;

// 16-bit 22050 Hz audio in the framework's memory-block base-64 form; empty without audio.
juce::String encodeTakeAudio (const juce::AudioBuffer<float>& buffer, double sampleRate);
// The reverse at the rate; false (buffer emptied) for empty, undecodable, too short or
// oversized text.
bool decodeTakeAudio (const juce::String& text, juce::AudioBuffer<float>& buffer, double sampleRate);

// Empties a take buffer: no channel, no sample.
inline void clearTakeAudio (juce::AudioBuffer<float>& buffer) { buffer.setSize (0, 0); }

} // namespace tq
