#pragma once

// One percussive trigger pad as the panel lists it: its settings, its teach takes and its
// one-shot sample. A value type; the list is touched by the message thread only.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

struct PercussiveTrigger
{
    enum Kind { autoKind = 0, kick, snare, hiHat, click, reject };

    static constexpr int kMaxTakes = 12;
    static constexpr int kFeatures = 32;
    static constexpr int kProfile = 16;
    static constexpr int kPeaks = 48;

    juce::String name { "Kick" };
    int note = 36;
    int type = autoKind;
    bool vel = true;

    int takeCount = 0;
    std::array<float, kMaxTakes> takeDb {};
    std::array<float, kProfile> tmpl {};
    int tmplN = 0;
    juce::String sample;
    float simLo = 1.0f;
    std::array<std::array<float, kFeatures>, kMaxTakes> bank {};
    std::array<float, kMaxTakes> takeDbE {};
    std::array<float, kPeaks> samplePeaks {};
    bool sampleLoaded = false;
    std::array<float, kMaxTakes> takeBr {};
    float guardMs = 30.0f;
    bool cutSelf = false;
    std::array<juce::AudioBuffer<float>, kMaxTakes> takeAudio;
    std::array<bool, kMaxTakes> takeHasAudio {};

    // Kick-like, snare-like ... from the takes; 0 with fewer than two.
    int guessKind() const noexcept;
    // `type`, or the guess for an Auto pad.
    int getEffectiveKind() const noexcept;
    bool isReject() const noexcept { return type == reject; }
    int storedTakes() const noexcept { return juce::jlimit (0, kMaxTakes, takeCount); }
};

} // namespace tq
