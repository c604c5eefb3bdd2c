#pragma once

// The one time base of the video window, its sync model and its trace: monotonic seconds.

#include <chrono>

namespace tq
{

inline double videoNowSeconds()
{
    using namespace std::chrono;
    return duration<double> (steady_clock::now().time_since_epoch()).count();
}

} // namespace tq
