#pragma once

// Tempo change without pitch change: overlap-add of 2048-sample Hann frames, each input
// frame moved by up to 640 samples to where it continues the previous one best.

#include <atomic>
#include <vector>

namespace tq
{

// Returns round(n x ratio) samples; a plain copy when the input is shorter than 8192 samples,
// the ratio lies outside (0.05, 20] or the output would be shorter than 2048 samples; empty
// when `cancel` was raised.
std::vector<float> timeStretchWsola (const std::vector<float>& input, double ratio, const std::atomic<bool>* cancel);

} // namespace tq
