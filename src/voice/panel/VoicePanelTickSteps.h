#pragma once

// The rules behind the voice panel's tick readouts, apart from the panel: the delay readout and
// its tooltips, the stream warnings, the clipping advice, the calibration line and the tables
// the TRACK and TUNE controls share.

#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

struct VoiceProfile;

// Nearest integer, ties to even.
int roundTiesEven (double x) noexcept;

struct DelayInputs
{
    double rate = 0.0;      // the processor's, 0 when unknown
    int block = 0;
    bool standalone = true;
    double deviceRate = 0.0;  // the standalone device's, 0 without one
    int deviceBlock = 0;
    float minOnsetMs = 15.0f;
    double msPerFrame = 5.8;
    int onsetFrames = 3;
    double queueMs = 0.0;
};

struct DelayReadout
{
    double B = 0, R = 0, W = 0, O = 0, Q = 0, T = 0;
    juce::String label, tooltip;  // the tooltip without the stream warnings
};
DelayReadout computeDelayReadout (const DelayInputs& in);

struct TriggerDelayReadout
{
    int total = 0;
    juce::String label, tooltip;
};
// type: the selected pad's type 0..5, -1 without a pad; framesToAverage: the tracker's setting.
TriggerDelayReadout computeTriggerDelay (const DelayInputs& in, const DelayReadout& d, int type, int framesToAverage,
                                         bool altFeatures);

// The stream warnings appended to the delay tooltip (empty when all is well).
juce::String streamWarningText (double hostRate, double recorderRate, bool capturing, double streamRateRatio);

struct ClipAdvice
{
    float reduceDb = 0.0f;
    juce::String text;
};
// peakDb at least -60; gainDb the GAIN knob's value.
ClipAdvice clipAdvice (float peakDb, bool autoGain, float gainDb);

// The calibration line while no guided calibration runs.
juce::String calibrationStatusText (const VoiceProfile* profile);

struct CorrectionPreset
{
    const char* name;
    std::array<double, 5> values;  // AUTO-TUNE %, RETUNE ms, FLEX %, HUMANIZE %, SMOOTH
};
const std::array<CorrectionPreset, 6>& correctionPresets();

// Scale list id 1..8 to its pitch-class mask (bit 0 the root); 4095 outside.
int scaleMaskForId (int scaleId) noexcept;

} // namespace tq
