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
    juce::String error;               // empty when the test ran
    bool madeSound = false;           // a plain note (A3) was heard
    bool hasClearPitch = false;
    bool bendTested = false;
    bool mpeOn = false;               // a bend on one note leaves the others alone
    bool bendRangeMeasured = false;
    double measuredPitchChange = 0.0; // semitones
    int sentRange = 0;                // the per-note bend range that was sent (1..96)
    int synthRange = 0;               // the synth's estimated bend range
    bool rangesMatch = false;
    bool pressureTested = false;
    bool pressureChangesSound = false;
    bool slideTested = false;
    bool slideChangesSound = false;   // controller 74
};

// (instance, sample rate, expected per-note bend range in semitones) -> result.
using MpeCheckFunction = std::function<MpeCheckResult (juce::AudioPluginInstance&, double, int)>;

} // namespace tq
