#pragma once

// What the voice panel's timer, mouse handling, key listening and latency test keep between
// calls. Plain members, message thread only.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

// Written by the 30 Hz tick.
struct VoicePanelTickState
{
    bool calibrationWasActive = false;
    int lastCalibrationFrame = 0;
    double delayTipTime = 0.0;   // ms, high-resolution
    double rateCheckTime = 0.0;  // ms; 0 before the first check
    std::uint64_t rateCheckSamples = 0;
    double streamRateRatio = 0.0;
    juce::String streamWarning;
    juce::String delayText, delayTip;
    bool inputStatusOk = false;
    bool inputStatusSet = false;
    std::uint64_t lastBusWriterCount = 0;
    int busStaleTicks = 0;
    int lastBlockCount = 0;
    int lastReaderCollisions = 0;
    juce::String statusMessage;           // the bus status line as last painted
    juce::uint32 statusDot = 0, statusText = 0;
    juce::Rectangle<int> lastRepaint;     // the region the last tick repainted
    int meterPeakHoldTicks = 0;
    bool rangeKnobsSet = false;
};

// Drags and hover of the panel's painted surfaces.
struct VoicePanelMouseState
{
    int rowSplitterDragStartY = 0, rowSplitterDragStartExtra = 0;
    int cardSplitterDragStartX = 0;
    std::array<float, 2> cardSplitterStartWeights {};
    int hoveredCalCard = -1;
    int draggedCutHandle = 0;  // 1 low cut, 2 high cut
    bool gateLineDragging = false, gateLineIsOff = false;
    bool levelScrubDragging = false;
    float levelScrubLastX = 0.0f;
    bool fileSeekDragging = false;
    bool loopSelectDragging = false;
    double loopSelectAnchor = 0.0;
    bool waveformPanDragging = false;
    float waveformPanLastX = 0.0f;
    float waveformDownX = 0.0f;
};

// Key listening and the detected keys.
struct KeyDetectState
{
    std::array<double, 12> keyHistogram {};
    int keySamples = 0;
    int keyNotesHeard = 0;
    int keyFirstPitchClass = -1, keyLastPitchClass = -1;
    int keyLastNoteId = -1;
    int keyNoteTicks = 0;
    bool startedInput = false;  // listening switched the voice input on

    struct Candidate
    {
        int root = -1;
        int scaleId = 2;  // 2 major, 3 minor
        float score = 0.0f;
    };
    std::array<Candidate, 3> keyCandidates {};
    int keyCandidateCount = 0;
};

// The round-trip test.
struct LatencyTestState
{
    int latencyTestState = 0;  // 0 idle, 1 quiet before tone, 2 tone, 3 quiet before beep, 4 beep
    std::int64_t latencyPingStart = 0;
    std::int64_t latencyWaitStart = 0;
    double systemLoopMs = 0.0;
    bool confidenceSaved = false;
    float savedVoicedConfidence = 0.0f;
    bool beepNoteOffPending = false;  // the beep's note-off waits for room in the UI queue
    std::int64_t beepNoteOffDue = 0;
};

// The waveform overview cache.
struct FileViewState
{
    double peaksViewStart = -1.0, peaksViewEnd = -1.0;
    std::int64_t peaksFileLength = -1;
    int peaksWidth = -1;
};

} // namespace tq
