#pragma once

// Sines pushed into a capture ring as the processor would push a block of output.

#include "processor/engine/ScopeCaptureRing.h"

#include <cmath>
#include <vector>

namespace tq::test
{

// n samples of the sum of sines at `frequencies`, continuing from sample `written` (advanced).
inline void pushSines (ScopeCaptureRing& ring, long long& written, int n, const std::vector<double>& frequencies,
                       double rate = 44100.0, float amplitude = 0.5f)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<float> block (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (double f : frequencies)
            v += std::sin (2.0 * pi * f * static_cast<double> (written + i) / rate);
        block[static_cast<size_t> (i)] = amplitude * static_cast<float> (v);
    }
    ring.push (block.data(), n);
    written += n;
}

} // namespace tq::test
