#pragma once

// A film's soundtrack as peaks for the video window's strip, and the frame rate of its video
// stream, read with FFmpeg's libraries.

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace tq
{

// n peaks (0..1) of the first audio stream decoded to 16-bit PCM: films over 180 s by n seeks of
// up to 3 decoded frames, shorter ones in full (at most 2,000,000 packets). Empty on failure,
// on silence (no peak above 0.0005) or when cancelled; the cancel flag is checked per packet.
std::vector<float> decodeSoundtrackPeaks (const juce::File& file, int n, double& durationOut,
                                          const std::atomic<bool>& cancel);

// The first video stream's average frame rate, 0 unless strictly between 1 and 1000.
double probeVideoStreamFps (const juce::File& file);

} // namespace tq
