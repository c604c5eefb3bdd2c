#pragma once

// The guided calibration: measures the room for 1.2 seconds, then four short held notes on each
// of five vowels, and fills a VoiceProfile. Frames arrive on the analysis thread; reset, the
// texts and the finished profile belong to the message thread.

#include "voice/engine/PitchTrackerFrame.h"
#include "voice/engine/VoiceProfile.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

class VoiceCalibration
{
public:
    // Lists of one hold's (or one vowel's) samples: F1 Hz, F2 Hz, brightness, reso, f0 Hz.
    // Fixed capacity, so frames never allocate; samples past it are dropped.
    struct SampleStats
    {
        static constexpr int kCapacity = 8192;
        enum { kF1, kF2, kBrightness, kReso, kF0, kLists };
        std::array<std::array<float, kCapacity>, kLists> values{};
        std::array<int, kLists> counts{};

        void clear() noexcept { counts.fill(0); }
        void add(int list, float v) noexcept;
        int count(int list) const noexcept { return counts[static_cast<size_t>(list)]; }
        // Element floor(n / 2) after sorting; 0 for an empty list. Sorts the list in place.
        float median(int list) noexcept;
        float spread(int list) const noexcept;  // max - min, 0 with fewer than two
    };

    static constexpr int kRoomLevels = 768;

    VoiceProfile profile;  // read by the message thread once finished is seen

    std::atomic<std::int32_t> state{ 0 };  // 0 idle, 1 room, 2 vowel holds, 3 captured
    std::atomic<std::int32_t> vowelIndex{ 0 };
    std::atomic<std::int32_t> holdIndex{ 0 };
    std::atomic<float> progress{ 0.0f };
    std::atomic<bool> tooNoisy{ false };
    std::atomic<bool> finished{ false };
    std::atomic<std::int32_t> framesSeen{ 0 };
    std::atomic<bool> hearingVoice{ false };
    std::atomic<float> currentRms{ 0.0f };

    void reset();
    void processFrame(const PitchTracker::Frame& frame, double sampleRate) noexcept;
    bool takeDoneFlags() noexcept;
    bool isRunning() const noexcept;
    juce::String describeStep() const;
    juce::String describePrompt() const;

private:
    void finishHold(double periodMs) noexcept;
    void finishVowel() noexcept;

    std::array<float, kRoomLevels> roomLevels{};
    int roomCount = 0, roomFrames = 0;
    int currentVowel = 0, currentHold = 0, vowelFrames = 0, voicedFrames = 0, silenceFrames = 0;
    float shapeSum[16] = {};
    int shapeCount = 0;
    float maxPeak = 0.0f;
    SampleStats holdSamples, vowelHolds;
};

}  // namespace tq
