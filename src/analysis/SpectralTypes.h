#pragma once

// The frozen input of one spectral analysis and its immutable result: a level matrix on a
// quarter-semitone grid (348 rows from MIDI note 21), one level per column and up to 24 peaks
// per column, placed on the beat timeline.

#include <memory>
#include <vector>

namespace tq
{

constexpr int kSpectralRows = 348;          // MIDI 21 .. 108 in quarter semitones
constexpr double kSpectralLowestPitch = 21.0;
constexpr int kSpectralMaxColumns = 8192;
constexpr int kSpectralMaxPeaks = 24;
constexpr int kBlendDetail = 5;             // the multi-resolution mode "BLEND"

// FFT size, its base-2 order and its label for an FFT detail setting.
int spectralFftSize (int fftDetail) noexcept;
int spectralFftOrder (int fftDetail) noexcept;
const char* spectralDetailLabel (int fftDetail) noexcept;
// Hop in samples for a hop divisor setting.
int spectralHop (int fftSize, int hopDivisor) noexcept;

struct SpectralPeak
{
    float pitch = 0.0f;       // MIDI pitch with fraction
    float level = 0.0f;       // 0..1 relative to the column's strongest kept peak
    float confidence = 0.0f;  // agreement of the neighbouring bins' reassigned frequencies
};

struct SpectralSourceContext
{
    std::shared_ptr<const std::vector<float>> samples;  // the plain mono copy
    double sampleRate = 48000.0;
    int sampleCount = 0;

    int fftSize = 1024, fftOrder = 10, fftDetail = 0, hop = 256, blendMode = 0, channel = 0;
    bool multiResolution = false;

    double projectTempo = 120.0, originBeat = 0.0;
    double audioBpm = -1.0;  // -1 when unknown or not used
    double audioOffsetBeats = 0.0, mp3DelayBeats = 0.0;
    float tuningA4 = 440.0f;

    // Beat of the analysed signal's first sample.
    double baseBeat() const noexcept { return originBeat + audioOffsetBeats - mp3DelayBeats; }
};

struct SpectralAnalysisSnapshot
{
    std::vector<float> levels;        // frames x rows, frame-major; empty in a fine analysis
    std::vector<float> frameLevel;    // per column, before the column's scaling
    std::vector<float> framePeakMax;  // per column, the strongest kept peak before scaling (may be empty)
    int frames = 0, rows = kSpectralRows;
    double startBeat = 0.0, endBeat = 0.0;
    double audioStartBeat = 0.0, audioEndBeat = 0.0;
    double columnBeats = 0.0;
    double projectTempo = 120.0;
    int generation = 0;
    std::vector<SpectralPeak> peaks;  // column by column, ascending pitch
    std::vector<int> peakIndex;       // frames + 1 entries
    std::shared_ptr<const SpectralSourceContext> source;
};

// What one analysis pass produces (the snapshot's contents before placement).
struct SpectralAnalysisOutput
{
    std::vector<float> levels, frameLevel, framePeakMax;
    std::vector<SpectralPeak> peaks;
    std::vector<int> peakIndex;
    int frames = 0;
    double firstBeat = 0.0, lastBeat = 0.0;  // centres of the first and last columns
    double hopBeats = 0.0, columnBeats = 0.0;
};

} // namespace tq
