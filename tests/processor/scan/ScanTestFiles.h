#pragma once

// Scan sources for the analyzer tests and waiting for an analyzer's loads.

#include "processor/scan/SpectralAnalyzer.h"

#include "support/ScanAudio.h"

#include <chrono>
#include <thread>

namespace tq::test
{

// Waits until the analyzer is neither loading nor running fine detail; false after a minute.
inline bool waitIdle (const SpectralAnalyzer& a, bool alsoFine = false)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while (a.isLoading() || (alsoFine && a.isFineBusy()))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

// A mono WAV of a sine.
inline juce::File sineWav (const TempFolder& dir, const juce::String& name, double hz, double seconds, double rate = 44100.0)
{
    const auto f = dir.child (name);
    writeScanWav (f, rate, { sineSamples (hz, rate, static_cast<int> (seconds * rate)) });
    return f;
}

} // namespace tq::test
