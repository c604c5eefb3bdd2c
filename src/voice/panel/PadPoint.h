#pragma once

#include <vector>

namespace tq
{

// One point of a curve pad: x and y in 0..1; bend in -1..1 shapes the segment that starts here
// (0 = straight line).
struct PadPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float bend = 0.0f;
};

using PadPointList = std::vector<PadPoint>;

} // namespace tq
