#pragma once

// The editor's voice input state: the switches, the route spacings and print settings, the
// input watch of the timer, the panel state that outlives a panel, the audio file the panel
// takes as its source, and the take object's operations. Message thread only.

#include "editor/timer/VoiceInputWatch.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceRoutePrint.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/panel/VoicePanelState.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tq
{

// The voice take operations the timer and the switches use: the recorder's take capture and the
// take object (installVoiceInput fills them; tests may replace them).
struct VoiceTakeHooks
{
    std::function<bool()> isTakeOpen;                 // capturing with the take flag set
    std::function<void (double beat)> resetTakeCapture;
    std::function<void()> clearTakeFlag;
    std::function<void (bool final)> flushTakeEvents;
    std::function<void()> resetTakeTempo;
    std::function<bool()> isShuttingDown;             // the recorder is closing a take
    std::function<bool()> isRecordingTake;            // a standalone audio take is recording
    std::function<void()> startTakeAnalysis;          // finishes that take into notes
    bool available() const { return isTakeOpen != nullptr; }
};

struct VoiceEditorState
{
    bool voiceInputOn = false;
    bool voiceTakesToNotes = false;  // set and cleared with voiceInputOn
    bool voiceTrackerActive = false;
    // The tracker follows the voice panel's file for its readouts while MONITOR is off.
    bool fileTracking = false;
    bool trackerWanted() const { return voiceTrackerActive || fileTracking; }

    // The transcription's print settings (order, spacings, "flatNotes" and "scan" live in
    // panelState).
    VoicePrintSettings print;
    double smoothingSeconds = 0.06;

    // Input watch.
    FeedbackWatch feedback;
    bool midiInputsSettled = false;
    juce::uint32 lastPortPollMs = 0;
    bool traceWasOpen = false;
    bool tracePolled = false;
    juce::uint32 lastTracePollMs = 0;
    double takeLastPosition = 0.0;
    juce::uint32 takeLastMoveMs = 0;  // 0: unset
    juce::uint32 takeLastTickMs = 0;  // the take step before this one (0: none)
    bool hostRecordTipShown = false;  // this play of the host was told takes wait for its recording
    VoiceBusLiveness busLiveness;

    VoicePanelState panelState;
    VoiceCalibration calibration;
    // Heap-held: a print still analysing when the host deletes the editor takes it along.
    std::unique_ptr<VoiceFilePlayer> filePlayer = std::make_unique<VoiceFilePlayer>();
    std::shared_ptr<struct VoiceFilePrintLanding> filePrint;  // a PRINT under way (null: none)
    VoiceTakeHooks take;
    // The pattern shown when the open voice take started: its notes, hits and lanes land there.
    int takePatternId = 0;
    bool frameConsumerInstalled = false;  // the recorder's consumer is this editor's
    // Sample rate of the standalone device when the tracker started (44100 without one).
    double deviceRate = 44100.0;
};

// The print spacings the panel state keeps.
inline VoiceRouteSpacings spacingsOf (const VoicePanelState& state)
{
    return { state.routeSpacingMs, state.exprSpacingMs };
}

} // namespace tq
