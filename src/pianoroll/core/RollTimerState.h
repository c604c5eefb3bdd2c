#pragma once

// State of the roll's own timer: delayed gestures, the count-in, the Perform take, the
// scan notice, and the hooks through which the timer reaches features built elsewhere.

#include "processor/block/BlockThreadMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

struct RollTimerHooks
{
    // Steps owned by other features, called in tick order when set.
    std::function<void()> auditionPreviewStep, heldNoteGhostStep, stateSwitchNoticeStep, stampStep, pollMtsEsp,
        scanTempoFollowStep, lfoGeneratorStep, soloCountStep, cursorTintStep, scopeFollowStep, linkSwapStep,
        pruneScanJobs, chordAuditionStep;
    // The pending edit flash is applied (handles linked or independent, or the point edit).
    std::function<void()> applyEditFlash;
    // Menus opened by a held right button.
    std::function<void (int noteId, juce::Point<float> at)> showNoteContextMenu;
    std::function<void (int noteId, int pointIndex, float x, float y)> showPointContextMenu;
    // The hand cursors: the grabbing one for a whole-note move, and putting back the cursor
    // a temporary hand replaced.
    std::function<void()> setGrabbingCursor, restoreHandCursor;
    // A count-in click from the start position.
    std::function<void (double startBeat)> countInClick;
    // A take's note is smoothed.
    std::function<void (int noteId)> polishNoteCurve;
    // The built-in instrument's held keys (notes 0..63 and 64..127); none when unset.
    std::function<std::pair<std::uint64_t, std::uint64_t>()> builtInKeysDown;
    // Busy states of other features that keep the timer running.
    std::function<bool()> auditionBusy;
    // A state switch is queued (the timer applies it once it lands and no preview holds it).
    std::function<bool()> stateSwitchQueued;
    // The Space press that ends a count-in, sent to the host; default: the platform layer.
    std::function<void()> forwardSpaceToHost;
};

struct RollTakeSample
{
    double beat = 0.0, pitch = 0.0, value = 0.0;
};

struct RollTimerState
{
    HostThreadGiveWay giveWay;  // a host whose one thread runs its blocks and this window
    int mtsTick = 0, linkTick = 0;
    juce::uint32 handCursorDeadline = 0;  // 0: none
    bool recordingSeen = false, recordingShown = false;
    juce::Rectangle<int> recordingIndicatorRect;
    double hostBeatDrawn = -1.0e9;
    double beatsPerBar = 4.0;
    int pendingGroupCopyId = -1;
    std::int64_t handledRevision = -1;
    juce::String linkNotice;
    float linkNoticeLevel = 0.0f;
    // The failed scan's notice: the analyser it tells of and when it leaves (0: gone).
    const void* scanFailureOf = nullptr;
    juce::uint32 scanFailureUntil = 0;

    struct HeldMenu
    {
        bool armed = false;
        int noteId = -1, pointIndex = -1;
        juce::Point<float> at;
        juce::int64 pressMs = 0;  // wall clock
    } noteMenu, pointMenu;
    bool noteMenuPending = false;
    int menuTargetNote = -1;
    juce::Point<float> menuTargetAt;

    struct SegmentHold
    {
        bool holding = false, dragging = false;
        int noteId = -1;
        juce::Point<float> press;
        juce::uint32 pressMs = 0;
        // results
        juce::Point<float> dragOrigin;
        double dragOriginPitch = 0.0, dragOriginBeat = 0.0;
        bool wholeNoteMove = false;
    } segmentHold;

    struct CountIn
    {
        bool active = false;
        int clicksLeft = 0;
        double startBeat = 0.0;
        juce::int64 nextClickMs = 0;  // wall clock
        double intervalMs = 500.0;
        bool forwardSpace = false;
    } countIn;

    struct Take
    {
        bool pending = false, recording = false;
        int expressionMode = 0;  // 0 none, 1 pressure, 2 slide, 3 pan
        double expressionValue = 0.5;
        std::vector<RollTakeSample> samples;
    } take;
    int clickAuditionNote2 = -1;

    std::pair<std::uint64_t, std::uint64_t> keysDrawn { 0, 0 };
    bool anyScanBusy = false, activeScanBusy = false, centreOnScanResult = false;
};

// "%d:%02d" of whole minutes and seconds of the rounded seconds.
juce::String formatScanDuration (double seconds);

} // namespace tq
