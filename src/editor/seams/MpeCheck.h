#pragma once

// The MPE behaviour test of a hosted synth, run on a hidden second instance of it: its result
// and the test itself, which the MPE check feature supplies (it renders test notes on the
// instance it is given, on the calling worker thread).

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tq
{

struct MpeCheckResult
{
    juce::String error;              // empty when the test ran
    bool producesSound = false;
    bool pitchBendWorks = false;
    bool otherChannelIsolated = false;
    bool bendRangeMatches = false;
    float detectedBendRange = 0.0f;  // semitones
    bool pressureResponds = false;
    bool cc74Responds = false;
};

// (instance, sample rate, expected per-note bend range in semitones) -> result.
using MpeCheckFunction = std::function<MpeCheckResult (juce::AudioPluginInstance&, double, int)>;

} // namespace tq
