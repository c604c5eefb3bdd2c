#pragma once

// Inert stand-ins of the voice input: the recorder that captures voice and audio input, its
// calibration profile and the voice-bus reader. They keep the calls and fields that the
// processor's prepare step uses; no capture ever runs.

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

class VoiceBusReader
{
public:
    VoiceBusReader() : readerId(static_cast<std::uint64_t>(juce::Random::getSystemRandom().nextInt64()) | 1u) {}

    bool isOpen() const noexcept { return open; }
    // Opens the bus with that index; stays closed in this stand-in.
    bool openBus(int index) noexcept
    {
        busIndex = index;
        return false;
    }
    void close() noexcept
    {
        open = false;
        busIndex = -1;
    }
    int getBusIndex() const noexcept { return busIndex; }
    std::uint64_t getReaderId() const noexcept { return readerId; }

private:
    bool open = false;
    int busIndex = -1;
    std::uint64_t readerId;
};

}  // namespace tq
