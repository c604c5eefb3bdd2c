#pragma once

// YIN pitch evidence of mono audio: a long and a short window per hop, candidates weighed by
// votes over 24 thresholds, a fine re-estimate of the best one, and energy onsets.

#include "analysis/ExtractTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tq
{

struct NativeYinSettings
{
    double minHz = 30.0, maxHz = 4200.0;
    float threshold = 0.6f;
    std::int64_t sampleLimit = kExtractMaxSamples;
};

// The analysis sizes for a rate and band.
struct NativeYinSizes
{
    int window = 0, hop = 0, shortWindow = 0;  // shortWindow is used only when below window
    int smallestLag = 0, largestLag = 0, shortLargestLag = 0;
    int fftSize = 0, shortFftSize = 0;
    double lowestHz = 0.0, highestHz = 0.0;
};

class NativeYinAnalyser
{
public:
    static constexpr const char* kAnalyserId = "native-yin/2";

    struct Candidate
    {
        float lag = 0.0f;
        float value = 0.0f;  // cumulative-mean-normalised difference
    };

    struct WindowResult
    {
        std::vector<Candidate> candidates;
        float best = 1.0f;
        float flatness = 1.0f;
        bool valid = false;
    };

    static NativeYinSizes sizesFor (double rate, double minHz, double maxHz) noexcept;

    static PitchEvidence analyse (const float* samples, std::int64_t count, double rate,
                                  const NativeYinSettings& settings, const std::atomic<bool>* cancel);

    // One window of W samples through an FFT of `fftSize` (a power of two, at least 2 W); the
    // analysis itself keeps one set of plans and buffers per window length.
    static WindowResult analyseWindow (const float* window, int W, int fftSize, int smallestLag, int largestLag,
                                       float threshold, double rate, double minHz, double maxHz);
};

} // namespace tq
