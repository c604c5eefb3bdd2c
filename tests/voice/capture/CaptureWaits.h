#pragma once

// Waiting for the recorder's analysis thread in tests.

#include "voice/capture/InputRecorder.h"

#include <chrono>
#include <thread>

namespace tq::test
{

// Until the analysis thread has analysed every sample handed to it (at most a minute).
inline void waitForAnalysis(const InputRecorder& rec)
{
    for (int i = 0; i < 60000 && rec.getFifoFill() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto polls = rec.getAnalysisIdlePolls();
    for (int i = 0; i < 60000 && rec.getAnalysisIdlePolls() == polls && rec.isAnalysisThreadRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace tq::test
