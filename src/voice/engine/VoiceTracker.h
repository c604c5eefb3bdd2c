#pragma once

// Voice to live MIDI: notes with velocity, bends and scale correction on channel 16, eleven
// expression routes through transfer curves, and percussive kit notes from taught noises. One
// object is at once the voice engine's settings record (every setting a lock-free atomic,
// written by the panel, presets and the processor) and the tracker's run-time state (analysis
// thread only).

#include "voice/engine/PitchTrackerFrame.h"
#include "voice/engine/RouteCurve.h"
#include "voice/engine/SeqRecord.h"
#include "voice/engine/TriggerBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

namespace tq
{

// Route indices: the order of the per-route arrays and of the "VoiceRoutes" children.
enum VoiceRouteIndex
{
    kRouteLoud = 0, kRouteMouth, kRouteJaw, kRouteTongue, kRouteNoise, kRoutePitch,
    kRouteGrowl, kRouteReso, kRouteBend, kRouteClip, kRoutePunch, kNumVoiceRoutes
};

// Verdicts of a decided percussive hit.
enum KitVerdict
{
    kVerdictNoPad = 0, kVerdictFire, kVerdictBelowThreshold, kVerdictAmbiguous, kVerdictTooQuiet,
    kVerdictTooTonal, kVerdictCentroid, kVerdictGuard, kVerdictTilt, kVerdictDecay, kVerdictReject
};

class VoiceTracker
{
public:
    using Frame = PitchTracker::Frame;
    using MidiOut = std::function<void(const juce::MidiMessage&)>;
    template <typename T> using A = std::atomic<T>;
    template <typename T, size_t N> using AA = std::array<std::atomic<T>, N>;

    static constexpr int kTraceSize = 1024;
    static constexpr int kNoteEvents = 64;
    static constexpr int kHitLogSize = 256;
    static constexpr int kHistory = 64;
    static constexpr int kMedianMax = 13;
    static constexpr std::int32_t kNoSticky = std::numeric_limits<std::int32_t>::min();

    VoiceTracker();
    VoiceTracker(const VoiceTracker&) = delete;
    VoiceTracker& operator=(const VoiceTracker&) = delete;

    // ---- settings and published values of the head ----------------------------------------
    A<float> sensitivity{ 0.45f };           // clarity needed to start a note
    A<std::int32_t> octaveShift{ 0 };
    A<std::int32_t> semitoneShift{ 0 };
    A<float> gateOn{ 0.126f };               // peak needed to start a note
    A<float> gateOff{ 0.05f };               // peak that keeps a note
    A<float> releaseMs{ 30.0f };
    A<bool> pressureEnabled{ true };         // loud route on
    A<float> autoTuneAmount{ 1.0f };
    A<float> retuneMs{ 10.0f };
    A<float> flexAmount{ 0.5f };             // correction capture width
    A<float> humanizeAmt{ 0.4f };            // correction slow-down on held notes
    A<std::uint16_t> tuneScaleMask{ 0x0FFF };// bit n allows pitch class tuneRoot + n
    A<std::int32_t> tuneRoot{ 0 };
    A<float> styleMaxSlew{ 45.0f };          // semitones per second
    A<float> styleSolidClarity{ 0.75f };
    A<float> breathGuard{ 0.0f };            // onset steadiness
    A<float> velLookaheadMs{ 15.0f };        // minimum onset window
    A<float> loudSmooth{ 0.35f };
    A<float> mouthSmooth{ 0.1f };
    A<bool> tuneGate{ true };                // pitch correction on
    A<bool> slideFromBrightness{ true };     // mouth route on
    A<bool> noiseRouteOn{ false };
    A<float> noiseSmooth{ 0.25f };
    A<bool> noiseInvert{ false };
    A<std::int32_t> noiseCC{ 2 };
    A<bool> offOnGateOffOnly{ true };        // level alone keeps a sounding note
    A<bool> trackerPaused{ false };
    A<std::int32_t> loudTarget{ -1 };        // -1 = channel pressure
    A<std::int32_t> mouthTarget{ 74 };       // 74 = per-note slide
    A<bool> jawRouteOn{ false };
    A<float> jawSmooth{ 0.1f };
    A<std::int32_t> jawTarget{ 76 };
    A<bool> pitchRouteOn{ false };
    A<float> pitchSmooth{ 0.15f };
    A<float> pitchRangeLow{ 36.0f }, pitchRangeHigh{ 84.0f };
    A<float> bendSpan{ 2.0f };
    A<std::int32_t> pitchTarget{ 11 };
    A<float> seenLowNote{ 0.0f }, seenHighNote{ 0.0f };
    A<std::int32_t> rangeWarning{ 0 };       // +1 above, -1 below the range
    A<bool> growlRouteOn{ false };
    A<float> growlSmooth{ 0.15f };
    A<std::int32_t> growlTarget{ 16 };
    A<float> vowelTune{ 0.0f };              // pull toward the nearest vowel centre
    A<bool> punchRouteOn{ false };
    A<float> punchSmooth{ 0.2f };            // punch decay
    A<std::int32_t> punchTarget{ 16 };
    AA<bool, kNumVoiceRoutes> routeInvert{};
    A<bool> clipRouteOn{ false };
    A<float> clipSmooth{ 0.35f };
    A<std::int32_t> clipTarget{ 2 };
    A<bool> bendRouteOn{ false };
    A<float> bendSmooth{ 0.25f };
    A<std::int32_t> bendTarget{ 1 };
    A<bool> resoRouteOn{ false };
    A<float> resoSmooth{ 0.3f };
    A<std::int32_t> resoTarget{ 3 };
    // Published route inputs (source values) and outputs (values sent, in 1/127 steps).
    AA<float, kNumVoiceRoutes> routeInput{};
    AA<float, kNumVoiceRoutes> routeOutput{};
    A<float> vowelF1{ 0.5f }, vowelF2{ 0.5f };  // held jaw and tongue before the vowel snap
    AA<std::int32_t, kNumVoiceRoutes> routeReleaseMs{};
    AA<std::int32_t, kNumVoiceRoutes> routeCcScope{};  // 2 global channel only, 3 note channel only
    A<float> formantScale{ 1.0f };
    A<bool> mapShowOut{ true }, mapShowMeas{ true }, mapShowTmpl{ true };
    A<std::int32_t> vowel{ -1 };
    A<float> vowelMargin{ 0.0f };
    A<float> vowelJaw{ 0.5f }, vowelTongue{ 0.5f };
    AA<float, 5> vowelCentreF1{};            // OO, EE, EH, AH, OH
    AA<float, 5> vowelCentreF2{};
    A<bool> tongueRouteOn{ false };
    A<float> tongueSmooth{ 0.1f };
    A<std::int32_t> tongueTarget{ 75 };
    A<float> splitInterval{ 24.0f };         // a confirmed jump larger than this ends the note
    A<std::int32_t> bendPolicy{ 0 };         // 1 = notes only
    A<float> renoteCents{ 60.0f };
    A<bool> noteSnapKey{ true };
    A<double> hostTempo{ 120.0 };            // written by the processor per block
    A<double> hostBeat{ 0.0 };
    A<bool> hostPlaying{ false };
    A<double> renoteStepBeats{ 0.0 };        // notes-only grid, 0 = off
    A<std::int32_t> velSource{ 0 };          // 0 level, 1 attack speed, 2 mean of both
    A<bool> renoteLegato{ true };
    A<bool> resetRequest{ false };           // any thread: end notes and clear trigger state
    A<bool> cc14bit{ false };                // controllers 1..31 as 14-bit pairs
    A<bool> noiseStartsNotes{ true };        // unvoiced onsets fire a note at the last pitch
    A<bool> triggersActive{ false };         // the "Triggers active" setting
    A<bool> kitAltFeatures{ true };
    A<std::int32_t> trigWait{ 2 };           // frames to average, used clamped to 1..3
    A<bool> kitTeach{ false };

    // ---- published kit records and logs ----------------------------------------------------
    struct KitDiagnosis
    {
        float score = -1.0f, bar = 0.0f, levelDb = 0.0f, floorDb = 0.0f, clarity = 0.0f, reason = 0.0f,
              tone = 0.0f, balance = 0.0f, pad = -1.0f, padToneMin = 0.0f, padToneMax = 1.0f,
              padBalanceMin = 0.0f, padBalanceMax = 0.0f;
    };
    struct FeatureRecord
    {
        float means[16] = {}, changes[16] = {};
        float centroid = 0.5f, levelDb = -30.0f;
    };
    struct TeachSample
    {
        float means[16] = {}, changes[16] = {};
        float peak = 0.0f, snapshotPeak = 0.0f, centroid = 0.5f;
    };
    struct Shape16
    {
        float v[16] = {};
    };
    SeqRecord<TeachSample> teachSample;      // its counter is teachSeq
    SeqRecord<KitDiagnosis> kitDiagnosis;
    SeqRecord<FeatureRecord> featureRecord;  // its counter is featureSeq
    A<std::int32_t> kitFireCount{ 0 };
    A<float> verdictSimilarity{ 0.0f };
    AA<double, kHitLogSize> kitHitBeat{};
    AA<std::int32_t, kHitLogSize> kitHitNote{}, kitHitVelocity{};
    A<std::int32_t> kitHitLogHead{ 0 };
    A<std::int32_t> playedHitCount{ 0 };     // hits that were played; the pad stage follows it
    A<std::int32_t> lastPlayedPad{ 0 };
    A<std::int32_t> lastPlayedVelocity{ 100 };
    A<bool> lastPlayedFlag{ false };          // the pad's cutSelf
    A<std::int32_t> guardMeasureArmed{ 0 };
    A<float> guardMeasureMs{ -1.0f };
    A<std::int32_t> guardMeasureFrames{ 0 };
    A<std::int32_t> kitLastFiredPad{ -1 };
    A<bool> steadyTone{ false };
    A<bool> feedbackNotice{ false };

    // ---- level, onset and route settings ---------------------------------------------------
    A<float> loudPeakMix{ 0.0f };
    A<float> loudnessFloorDb{ -34.0f }, loudnessCeilingDb{ -8.0f };
    A<std::int32_t> noiseMode{ 0 };          // 0 balance, 1 amount
    A<std::int32_t> noteEntryMode{ 0 };      // 0 custom, 1..3 fixed (3 fast)
    A<bool> stacPreviewBend{ true };
    A<std::int32_t> retrigGuardMs{ 40 };
    A<std::int32_t> attackHoldMs{ 60 };      // scoop at note start
    A<std::uint64_t> framePos{ 0 };          // device position of the frame's end (frame consumer)

    // ---- note state, published -------------------------------------------------------------
    AA<std::uint64_t, kNoteEvents> noteEventTime{};
    AA<std::int32_t, kNoteEvents> noteEventKind{};  // 0 off, 1 on, 2 legato start
    A<std::int32_t> noteEventHead{ 0 };
    A<std::int32_t> pitchSmoothWin{ 5 };     // output median 1..13
    A<bool> muteLiveNotes{ false }, muteLiveExpression{ false }, muteLiveTriggers{ false };
    A<float> publishedF1{ -1.0f }, publishedF2{ -1.0f };
    A<float> targetPitchOut{ -1.0f }, outputPitchOut{ -1.0f };
    A<std::int32_t> nearestScaleNoteOut{ -1 };
    A<double> bendRange{ 48.0 };
    A<std::int32_t> hopSamples{ 256 };
    A<double> msPerFrame{ 5.8 };
    A<std::int32_t> activeNote{ -1 };
    SeqRecord<Shape16> featureSnapshot;
    AA<float, kTraceSize> traceTarget{}, traceOutput{};
    AA<std::uint8_t, kTraceSize> traceNote{};
    A<std::uint32_t> pitchTraceHead{ 0 };

    // The pads, published by the trigger panel; kitOn is the bank's triggers-live flag.
    TriggerBank bank;

    // Route transfer curves in route order.
    std::array<RouteCurve, kNumVoiceRoutes> routeCurves;

    // ---- operations ------------------------------------------------------------------------
    // Message thread, before frames run: installs the output and resets the note state.
    void beginTake(double sampleRate, int hop, double bendRangeSemitones, MidiOut out);
    // Analysis thread.
    void processFrame(const Frame& frame) noexcept;
    // Ends the sounding note, dating its note-off back by the given samples.
    void releaseActiveNote(int backdateSamples) noexcept;
    int getState() const noexcept { return activeNote.load(); }

    // Frames the onset watches before a note commits, for a note entry mode and breath guard.
    static int onsetWindowFrames(int mode, float steadiness, double msPerFrame) noexcept
    {
        const double t = mode == 1 ? 46.0 : mode == 2 ? 93.0 : mode == 3 ? 14.0 : 6.0 + 17.0 * steadiness;
        return std::clamp(static_cast<int>(std::lround(t / std::max(msPerFrame, 0.5))), 3, 64);
    }

    // Scale and correction helpers (read tuneScaleMask, tuneRoot, flexAmount).
    int snapToScale(double x) const noexcept;
    int stickyNearest(double x) noexcept;
    double correctionWeight(double d) const noexcept;

    // Level and route helpers.
    float levelToLoudness(float rms) const noexcept;
    float loudSource(const Frame& frame) const noexcept;
    float loudnessAboveFloor(float rms) const noexcept;
    static float noiseWeight(float noise, float clarity) noexcept;
    void snapToVowel(float& jaw, float& tongue) const noexcept;
    static float smoothRoute(float previous, float target, float smoothing, double periodMs, std::int32_t& counter) noexcept;
    void sendRoute(int destination, float value, std::int32_t& lastSent, int route) noexcept;
    float routeOutputForCc(int controller) const noexcept;

    // The switch, destination and amount of a route.
    struct RouteFields
    {
        const char* key;
        A<bool>* on;
        A<std::int32_t>* target;
        A<float>* amount;
    };
    RouteFields routeFields(int route) noexcept;

    // Percussive triggers.
    void processKitFrame(const Frame& frame) noexcept;
    void fireKitPad(int pad) noexcept;
    int drainKitHits(double* beats, int* notes, int* velocities, double sinceBeat) const noexcept;

    // Trace entries: index = (pitchTraceHead - 1 - age) & (kTraceSize - 1).

private:
    void publishFrame(const Frame& f) noexcept;
    void watchRange(const Frame& f) noexcept;
    void handleReset() noexcept;
    void countRouteReleases() noexcept;
    void runIdle(const Frame& f) noexcept;
    void runSustained(const Frame& f) noexcept;
    void runReleasing(const Frame& f) noexcept;
    void runRoutes(const Frame& f) noexcept;
    void refreshIdleInputs(const Frame& f) noexcept;
    void startRoutesAtNote(float loud, float mouth, float noise) noexcept;
    void endNoteWithLog(const Frame& f) noexcept;
    void sendBend(double semitones) noexcept;
    void sendNote(int status, int note, int velocity) noexcept;
    void send(int a, int b, int c) noexcept;
    void logNoteEvent(std::uint64_t time, int kind) noexcept;
    void writeTrace(float target, float output, int note) noexcept;
    void resetFeedback() noexcept;
    void clearOnsetStats() noexcept;
    void clearKitState() noexcept;
    void refreshBank() noexcept;
    double period() const noexcept { return msPerFrame.load(std::memory_order_relaxed); }
    int transpose() const noexcept;

    MidiOut midiOut;

    // ---- run-time state (analysis thread) --------------------------------------------------
    std::int32_t rangeOutFrames = 0;
    double anchorPitch = 0.0, targetPitch = 0.0, pendingJump = 0.0;
    std::int32_t framesSinceOn = -1;
    std::int32_t unvoicedFrames = 0, onsetFrames = 0, onsetOffsetSaved = 0, onsetLockout = 0,
                 retriggerHoldoff = 0, unstableCount = 0, glitchCount = 0, confirmCount = 0,
                 unvoicedOnsetCount = 0, noteChangeFrames = 0, nearNoteFrames = 0;
    float onsetPeak = 0.0f, onsetSum = 0.0f;
    std::int32_t onsetCount = 0;
    float pitchHistory[kHistory] = {};
    std::int32_t historyCount = 0, historyHead = 0;
    float levelRing[16] = {};
    std::int32_t levelCount = 0;
    float peakLevel = 0.0f, dipLevel = 0.0f;
    bool inDip = false;
    bool pendingPitchConfirm = false, legatoPending = false;
    double correction = 0.0;
    float autotuneMix = 1.0f;
    std::int32_t stickyNote = kNoSticky;
    std::int32_t lastVelocity = 100;
    double outputMedianRing[kMedianMax] = {};
    std::int32_t medianIndex = 0, medianFill = 0;
    double currentBend = 0.0, frozenBend = 0.0;
    std::int32_t lastBendSent = -999;
    double beatClock = 0.0;
    std::int64_t lastGridCell = -1;
    std::int32_t steadyFrames = 0;
    double steadyMin = 1e9, steadyMax = -1e9, steadyClarity = 0.0;
    float msPerFrameF = 2.67f;
    std::int32_t lastNote = -1;

    // routes
    float routeSmoothed[kNumVoiceRoutes] = {};
    std::int32_t routeLastSent[kNumVoiceRoutes] = {};
    std::int32_t routeDirection[kNumVoiceRoutes] = {};
    std::int32_t routeReleaseCountdown[kNumVoiceRoutes] = {};
    float punchPeak = 0.0f;
    float resoHeld = 0.3f;
    float heldJaw = 0.5f, heldTongue = 0.5f;

    // kit
    TriggerBank::Pads kitPads;               // the engine's copy of the bank
    std::int32_t kitPadSeq = 0;              // the bank counter the copy was taken at
    bool inHit = false;
    std::int32_t kitState = -1, kitFrames = 0, kitLowFrames = 0, tonalHoldoff = 0, kitNoteOffFrames = 0,
                 kitNote = -1;
    float kitPeak = 0.0f;
    std::int32_t padGuard[TriggerBank::kMaxPads] = {};
    float featureSum[16] = {}, teachMean[16] = {}, teachDelta[16] = {}, firstFeatures[16] = {};
    std::int32_t sumFrames = 0;
    bool teachReady = false;
    float centroidSum = 0.0f;
    std::int32_t centroidCount = 0;
    float teachCentroid = 0.5f, hitMaxClarity = 0.0f, teachPeak = 0.0f;
    std::int32_t teachHoldoff = 0;
};

}  // namespace tq
