#pragma once

// What the voice panel's drawing shows besides the engine's own published values. The panel's
// timer behaviour writes these; until it exists they keep their defaults, and tests set them.

#include "voice/panel/VoicePanelHost.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tq
{

struct VoicePanelDisplay
{
    bool showSpectrum = false;   // AUDIO card: spectrum, else the input scope
    bool showPitchDial = false;  // PITCH card: dial, else the lane
    bool tuneActive = false;
    VoiceInputFeed feed;         // the input source state of the last tick
    int hoveredCardSplitter = -1, draggedCardSplitter = -1;
    bool rowSplitterHovered = false, rowSplitterDragged = false;

    // Input meter.
    float meterLevel = 0.0f, meterPeak = 0.0f;  // linear
    int clipHoldTicks = 0;
    int draggedGateHandle = 0;  // 0 none, 1 gate on, 2 gate off
    juce::Point<int> mouse { -1000, -1000 };

    // The loaded file (sample counts) and its overview.
    std::int64_t fileLength = 0, filePlayPos = 0;
    bool fileLoop = false;
    std::int64_t fileLoopStart = 0, fileLoopEnd = 0;
    std::vector<float> filePeaks;  // one per strip column of the visible window
    double fileViewStart = 0.0, fileViewEnd = 1.0;

    // INPUT page's level advice: ticks it still shows, and the reduction "FIX" applies (dB, 0 none).
    int gainAdviceCount = 0;
    float gainAdviceDb = 0.0f;

    // CAL page: guided setup, latency advice and the three calibration cards (VOLUME, PITCH,
    // VOWELS): progress (1 = done), the recorded step of each and which steps hold a recording.
    bool guidedSetupRunning = false;
    juce::String latencyAdviceText;
    std::array<float, 3> calCardProgress {};
    std::array<int, 3> calCardStep {};
    std::array<bool, 6> calStepRecorded {};
    bool profileHasAllVowels = false;
    bool vowelCaptureActive = false;
    int pendingVowelHold = -1;

    // Calibration card: timer ticks without progress.
    int calibrationStallTicks = 0;

    // TUNE page.
    bool keyListening = false;
    int keyNotesHeard = 0;
    juce::StringArray keyCandidates;  // "<root> major" / "<root> minor", best first, at most three
    float laneSpanSemitones = 24.0f;

    // ROUTES page.
    int hoveredRouteRow = -1;
};

} // namespace tq
