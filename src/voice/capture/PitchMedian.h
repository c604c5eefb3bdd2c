#pragma once

// The analysis thread's pitch smoothing: from the third confident frame in a row on, a frame's
// pitch becomes the median of the last three confident pitches. Any other frame ends the run
// and keeps its own pitch.

#include <algorithm>

namespace tq
{

struct PitchMedian
{
    float pitches[3] = {};
    int run = 0;  // confident frames in a row, counted up to 5 and then cycled 3..5

    void reset() noexcept { run = 0; }

    float apply(float pitch, float clarity) noexcept
    {
        if (!(pitch > 0.0f && clarity > 0.2f))
        {
            run = 0;
            return pitch;
        }
        pitches[run % 3] = pitch;
        run = run >= 5 ? 3 : run + 1;
        if (run < 3)
            return pitch;
        return std::max(std::min(pitches[0], pitches[1]), std::min(std::max(pitches[0], pitches[1]), pitches[2]));
    }
};

}  // namespace tq
