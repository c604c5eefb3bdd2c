#pragma once

// What the CAL page measures: the three cards (VOLUME, PITCH, VOWELS), their takes, the range
// histograms, the ten vowel holds and the running hold's sums. Message thread only, apart from
// the two values the paint reads with acquire loads.

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

constexpr int numCalibrationCards = 3;
constexpr int numCalibrationSteps = 6;
constexpr int numVowelHolds = 10;
constexpr int calibrationLevelWindow = 110;
constexpr int rangeTakeTicks = 150;
constexpr int pitchSequenceCapacity = 700;

struct CalibrationTake
{
    std::array<float, calibrationLevelWindow> levels {};
    std::int32_t count = 0;
    bool done = false;
    juce::String text;
    float levelDb = 0.0f;

    void append (float level) noexcept;
    void clear();
};

struct VowelHold
{
    bool done = false, captured = false;
    float jaw = 0.0f, tongue = 0.0f;
    float f1 = 0.0f, f2 = 0.0f, f1Spread = 0.0f, f2Spread = 0.0f;
    float brightness = 0.0f, reso = 0.0f, f0 = 0.0f;
    std::array<float, 16> shape {};
};

// The running hold's sums (cleared by resetVowelHold).
struct VowelHoldSums
{
    int ticks = 0;
    float jawSum = 0.0f, tongueSum = 0.0f;
    int positions = 0;
    float f1Sum = 0.0f, f1Min = 1e9f, f1Max = 0.0f;
    int f1Ticks = 0;
    float f2Sum = 0.0f, f2Min = 1e9f, f2Max = 0.0f;
    int f2Ticks = 0;
    float brightnessSum = 0.0f, resoSum = 0.0f, f0Sum = 0.0f;
    int bothTicks = 0;
    std::array<float, 16> shapeSums {};
    int snapshots = 0;
};

struct CalibrationState
{
    int currentCard = -1;
    bool guided = false;
    int recordingCard = -1, recordingStep = -1;
    std::array<int, numCalibrationCards> activeStep {};
    std::array<std::array<CalibrationTake, numCalibrationSteps>, numCalibrationCards> takes;

    std::array<std::array<std::int32_t, 128>, 2> rangeHistogram {};
    std::array<std::int32_t, 2> pickedNote { -1, -1 };
    float pickedLow = 0.0f, pickedHigh = 0.0f;
    std::int32_t rangeFrames = 0;
    juce::String rangeRefusal;
    std::int32_t rangeCountdown = 0;
    std::atomic<float> rangeBar { 0.0f };
    std::array<float, pitchSequenceCapacity> pitchSequence {};
    std::int32_t pitchSequenceCount = 0;

    std::array<VowelHold, numVowelHolds> holds;
    int armedHold = 0, lastHold = -1;
    bool vowelPass = false;
    int holdsMissingAtStart = 0;
    int breathCountdown = 0;
    VowelHoldSums sums;
    int vowelScore = -1;
    juce::String vowelVerdict;

    bool cardWasComplete = false;
    bool trackerStartedByCalibration = false;

    bool isRecording() const noexcept { return recordingCard >= 0; }
    bool hasPickedRange() const noexcept { return pickedHigh > pickedLow; }
    int doneHolds() const noexcept;
};

// Card table and step texts; card indices clamp to 0..2.
struct CalibrationCardInfo
{
    const char* name;
    const char* description;
    int steps;
};
const CalibrationCardInfo& calibrationCardInfo (int card) noexcept;
juce::String calibrationStepTitle (int card, int step);
juce::String calibrationStepPrompt (int card, int step);

// "C" .. "B" plus note div 12 (60 is "C5"); empty outside 0..127.
juce::String calibrationNoteName (int note);
// 440 * 2^((note - 69) / 12).
double noteFrequency (double note) noexcept;
// 20 log10 (max (v, 1e-6)), not below -90.
float takeDb (float linear) noexcept;

} // namespace tq
