#pragma once

// The processor's host parameters: the text conversion of "state_select", the host state
// index derived from it, the default mapping of the built-in synth's controls onto the first
// mapping slots and the values that a slot's 0..1 position gives each built-in control.

#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

inline constexpr int kNumMappableParameters = 128;
inline constexpr int kNumHostParameters = kNumMappableParameters + 3;

// "Off" when value x 8 rounds to 0 or less, else the state number 1..8.
juce::String stateSelectToText(float value);

// "off" (any case) gives 0; otherwise the leading integer of the trimmed text (0 when none),
// clamped to 0..8, over 8.
float textToStateSelect(const juce::String& text);

// value x 8 to the nearest integer (halves away from zero), clamped to 0..8.
int stateParamToIndex(float value) noexcept;

struct BuiltInMapping
{
    int slot;
    int target;
    const char* name;
};

// Applied by resetParameterMappings.
inline constexpr std::array<BuiltInMapping, 15> kBuiltInMappings{ {
    { 0, 0, "Cutoff" },     { 1, 1, "Resonance" },  { 2, 2, "Attack" },   { 3, 3, "Decay" },
    { 4, 4, "Sustain" },    { 5, 5, "Release" },    { 6, 6, "Detune" },   { 7, 7, "Level" },
    { 8, 8, "Macro 1" },    { 9, 9, "Macro 2" },    { 10, 10, "Macro 3" }, { 11, 11, "Macro 4" },
    { 12, 12, "Glide" },    { 13, 18, "Vel Range" }, { 14, 19, "Vel > Cutoff" },
} };

inline constexpr int kNumBuiltInTargets = 20;

// The value that slot position v (0..1) gives built-in target 0..19: cutoff in Hz, times in
// seconds, detune in cents, level in dB, filter-envelope amount in octaves, else 0..1 or
// 0..3 factors. Targets outside 0..19 give 0.
double builtInTargetValue(int target, float v) noexcept;

}  // namespace tq
