#pragma once

// What the voice panel keeps between panels: a rebuilt panel (after a preset load, or the window
// reopened) starts from this. Owned by the editor; message thread only.

#include "voice/engine/VoiceProfile.h"
#include "voice/panel/PadPoint.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace tq
{

// The twelve curve pads, in the order of VoicePanelState::padPoints.
enum VoicePad
{
    PadDyn = 0,  // the INPUT page's input dynamics curve
    PadLoud,
    PadMouth,
    PadNoise,
    PadTongue,
    PadJaw,
    PadPitch,
    PadGrowl,
    PadReso,
    PadBend,
    PadClip,
    PadPunch,
    numVoicePads
};

// The monitor and record choice rows: Notes, Expression, Trigger hits.
enum VoiceCaptureRow
{
    CaptureNotes = 0,
    CaptureExpression,
    CaptureTriggerHits,
    numCaptureRows
};

struct VoicePanelState
{
    static constexpr float defaultCardWeights[3] = { 1.75f, 0.7f, 1.05f };

    // Width weights of the AUDIO, VOWEL and PITCH cards.
    std::array<float, 3> cardWeights { defaultCardWeights[0], defaultCardWeights[1], defaultCardWeights[2] };
    // Extra height of the card row, in layout units (0 .. 220), and whether the user set it.
    int cardRowExtraUnits = 0;
    bool cardRowHeightSetByUser = false;

    std::array<PadPointList, numVoicePads> padPoints;

    // Route kinds (0..10) listed as rows of the ROUTES page, in row order.
    std::vector<int> routeSlots;

    // Input curve preset id (1..6).
    int curvePreset = 1;

    // The voice preset last loaded or saved through the panel (its name): the preset box shows it.
    juce::String presetName;

    // The header MONITOR and RECORD switches and the per-row choices of the OUT page.
    bool monitorOn = false;
    bool recordOn = false;
    std::array<bool, numCaptureRows> monitorChoices { true, true, true };
    std::array<bool, numCaptureRows> recordChoices { true, true, true };

    // The last recorded take, and the source file of the roll's selected spectrogram scan layer
    // (empty when there is none); the take row offers the first that exists.
    juce::File lastTakeFile;
    juce::File scanLayerSourceFile;

    // Calibration: the current voice profile (restored at start, applied to the engine).
    VoiceProfile voiceProfile;

    // Voice panel behaviour: the INPUT, TRACK and TUNE choices the editor keeps.
    int style = 1;              // source style 1..5
    bool gateSame = false;      // NOTE OFF linked to NOTE ON
    bool anchorQuiet = false;   // QUIET rides NOTE ON
    int keyChoice = 100;        // 1..12 = C..B, 100 = follow the roll
    int scale = 1;              // Scale list id 1..8
    int scaleSel = 1;           // 0 chromatic, 1 follow the roll, 2..8 a scale id
    int tuneRoot = 0;           // 0..11
    float userRangeLow = 36.0f, userRangeHigh = 84.0f;
    int tuneBindSource = -1;    // -1 always, 0 MIDI key, 1 middle mouse, 2 Ctrl, 3 Alt
    bool tuneBindHold = true;
    bool tuneBindLatch = true;
    bool tuneBindWasDown = false;
    bool notesOverdub = false;  // takes add notes over the roll's (record Notes off)  // the bound mouse button or key at the last gate reading
    // The recorder's hook over the file player while the source is the file.
    std::shared_ptr<void> fileSourceHook;

    // Routes, output options and takes (the editor-held fields of the ROUTES and OUT pages).
    static constexpr int numPrintRoutes = 11;
    int exprSpacingMs = 15;                          // print detail of every route, 2..60 ms
    std::array<int, numPrintRoutes> routeSpacingMs {};  // per route kind; 0 follows exprSpacingMs
    bool previewPlayback = true;                     // keep the live preview during playback
    bool flatNotes = false;                          // record plain notes
    bool scan = false;                               // analyse a finished take into a spectrogram layer

    // The panel's own message (a file loaded, a preset applied): a rebuilt panel goes on
    // showing it until its time is up (the millisecond counter when it was shown).
    juce::String messageTitle, messageText;
    juce::uint32 messageShownMs = 0;

    void resetCardWeights() noexcept
    {
        for (size_t i = 0; i < cardWeights.size(); ++i)
            cardWeights[i] = defaultCardWeights[i];
    }
};

} // namespace tq
