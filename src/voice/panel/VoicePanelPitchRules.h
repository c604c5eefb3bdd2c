#pragma once

// Rules of the voice panel's spectrum, pitch lane and pitch dial, apart from the drawing.

#include <array>

namespace tq
{

// Magnitude of the second-order Butterworth display filter at frequency f.
double filterMagnitude (double cutoffHz, double frequencyHz, double sampleRate, bool isHighPass);

// The FFT bins [first, end) of spectrum band 0..39 (rates below 8000 count as 8000).
std::array<int, 2> spectrumBandBins (int band, double sampleRate);

// One paint's move of a lane centre toward the newest pitch: jumps when unset (negative), holds
// inside a dead zone of 0.17 x span, else moves 0.08 of the way to the zone's edge.
float laneCentreStep (float centre, float newest, float span);

struct PitchDialReading
{
    float pitchClass = 0.0f;  // 0..12
    int nearestClass = 0;
    int cents = 0;
    bool inTune = false;      // within 12 cents
};
PitchDialReading pitchDialReading (float pitch);
// The needle's move: 0.35 of the shortest way round; jumps when unset.
float dialAngleStep (float angle, float pitchClass);

} // namespace tq
