#pragma once

// Decoding a scan source: the chosen section of an audio file (WAV, AIFF, FLAC, Ogg Vorbis,
// MP3), capped in length, mixed or picked down to one channel.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace tq
{

// At most ten minutes of a source, and at most this many samples (ten minutes at 48 kHz) for
// memory: a faster rate gets less time.
constexpr double kScanSecondsCap = 600.0;
constexpr int kScanSampleCap = 28800000;

struct ScanDecodeRequest
{
    juce::String path;
    double sectionStart = -1.0, sectionEnd = -1.0;  // seconds; used when 0 <= start < end
    int channel = 0;                                // 0 mean of all, 1 left, 2 right
    int sampleCap = kScanSampleCap;
    double secondsCap = kScanSecondsCap;
};

struct ScanDecodeResult
{
    enum class Status { decoded, unreadable, outOfMemory, cancelled };
    Status status = Status::unreadable;
    juce::String cause;  // why the file is unreadable
    std::vector<float> mono;
    double sampleRate = 0.0;
    juce::int64 sectionStartSample = 0;
    double durationSeconds = 0.0, analysedSeconds = 0.0;
    int fileChannels = 0;
};

// The samples of a section of `sectionSamples` at `rate` that the caps let through.
juce::int64 scanSamplesKept (juce::int64 sectionSamples, double rate, int sampleCap, double secondsCap) noexcept;

// `onRead` runs once the samples are read, before the mono mix; the mono samples come without
// their offset (removeDcOffset).
ScanDecodeResult decodeScanSource (const ScanDecodeRequest& request, const std::atomic<bool>* cancel,
                                   const std::function<void()>& onRead = {});

// Takes a standing or slowly moving offset out of decoded samples: first where they rest (the mean
// of their quietest 100 ms), so a standing offset leaves the samples of the same sound without it;
// then, where what is left still moves, and moves where the samples rest (the stillest 100 ms of
// each half further apart than either moves), the line it moves along (subtractOffsetBaseline),
// which leaves the band the scans read as it was; what moves with rests that stay put is the
// sound's own, through a 10 Hz high-pass (two poles, run forward and back). Samples that no longer
// move (every 400 ms of them averaging 40 dB or more under their peak) are kept as they are. Can
// throw std::bad_alloc.
void removeDcOffset (float* samples, std::size_t count, double sampleRate);
inline void removeDcOffset (std::vector<float>& samples, double sampleRate)
{
    removeDcOffset (samples.data(), samples.size(), sampleRate);
}

// Samples [start, end) of a section in a file of `length` samples at `rate`; the whole file
// when no section is set or it is shorter than 50 ms.
juce::Range<juce::int64> scanSectionSamples (double sectionStart, double sectionEnd, double rate, juce::int64 length) noexcept;

} // namespace tq
