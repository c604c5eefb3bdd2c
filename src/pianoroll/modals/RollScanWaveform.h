#pragma once

// The peak overview of an audio file that the scan confirm modal shows: 600 columns read on
// a background thread. A newer request cancels the running read and voids its result.

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tq
{

struct RollScanWaveform
{
    static constexpr int columns = 600;

    int generation = 0;
    std::vector<float> peaks;  // empty while a request runs
    double durationSeconds = 0.0;
    double sectionStart = 0.0, sectionEnd = 0.0;
    int sectionDrag = 0;      // 0 none, 1 start handle, 2 end handle, 3 the whole section
    float grabOffset = 0.0f;  // whole-section drag: pointer x minus the start's x at the press
    bool readFailed = false;  // the file could not be read
    // The newest generation, shared with the running job so that it can stop early.
    std::shared_ptr<std::atomic<int>> latest = std::make_shared<std::atomic<int>> (0);
};

// The peaks of a file, one per column: the largest absolute sample over the channels of the
// samples that fall into it. 600 zeros and duration 0 when the file cannot be decoded; an
// empty result when `stillWanted` turned false between two blocks.
struct ScanWaveformResult
{
    std::vector<float> peaks;
    double durationSeconds = 0.0;
    bool cancelled = false;
};
ScanWaveformResult readScanWaveform (const juce::File& file, const std::function<bool()>& stillWanted);

} // namespace tq
