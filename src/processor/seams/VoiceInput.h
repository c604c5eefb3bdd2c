#pragma once

// Inert stand-ins of the voice input: the recorder that captures voice and audio input and its
// calibration profile. They keep the calls and fields that the processor's prepare step uses;
// no capture ever runs.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tq
{

class InputRecorder
{
public:
    bool isCaptureHeldOff() const noexcept { return heldOff; }
    bool isCaptureActive() const noexcept { return active; }
    double getSampleRate() const noexcept { return sampleRate; }
    void setSampleRate(double rate) noexcept { sampleRate = rate; }
    bool getModeFlag() const noexcept { return modeFlag; }
    // Starts the capture at the rate unless one already runs.
    void startCapture(double rate, bool mode) noexcept
    {
        if (active)
            return;
        juce::ignoreUnused(rate, mode);
    }
    // Stops the analysis thread (with a time limit) and clears the running flag.
    void stopAnalysis(int /*timeoutMs*/) noexcept { active = false; }

    bool heldOff = false;

private:
    bool active = false;
    bool modeFlag = false;
    double sampleRate = 0.0;
};

struct VoiceEngineSettings
{
};

struct VoiceProfile
{
};

}  // namespace tq
