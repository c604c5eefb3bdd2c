#pragma once

// The header scope's capture and trigger step, without a component: each tick copies the
// newest output from the capture ring and picks the stretch to show, locked to a held note's
// period (a chord to the period after which it repeats), frozen on each beat while the
// transport plays, or scrolling. Message thread only; the ring is read without a lock.

#include "processor/engine/ScopeCaptureRing.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tq
{

// The settings the tick reads (the "headerScope..." keys).
struct HeaderScopeSettings
{
    int rangeMs = 60;      // unlocked window, 10..1000
    bool lock = true;      // lock to a note
    int lockNote = 0;      // 0 lowest, 1 highest, 2 last played
    int cycles = 0;        // 0 automatic, else 1, 2, 4 or 8
};

// What the processor and the roll report at one tick.
struct HeaderScopeFeed
{
    const ScopeCaptureRing* ring = nullptr;
    double sampleRate = 44100.0;
    int beatCounter = 0;
    int beatRingIndex = 0;
    bool transportPlaying = false;
    float lowestFrequency = 0.0f, highestFrequency = 0.0f, latestFrequency = 0.0f;
    std::vector<double> soundingPitches;
    double nowMs = 0.0;
};

// Lock periods after which the sounding chord repeats: the least common multiple of the
// denominators of its intervals to the lock note (each within 16 cents), 1 when a pitch has
// no such ratio or the multiple passes 16, and 1 for fewer than two pitches.
int chordRepeatCycles (const std::vector<double>& pitches, double lockFrequency);

// Cycles shown while locked: the setting, or 1 below 55 Hz, 2 below 200, 4 below 500, else 8;
// halved while they would span more than 7372.8 samples.
int shownScopeCycles (int setting, double frequency, double periodSamples);

// The rising zero crossing nearest to `lockPosition` (absolute samples) in a snapshot whose
// first sample sits at `snapshotStart`, searched over [lock - after - before, lock + after]
// on the signal low-passed at 1.5 f; only crossings at or after lock - after count.
std::optional<double> findScopeTrigger (const float* snapshot, int count, double snapshotStart, double lockPosition,
                                        int before, int after, double sampleRate, double frequency);

// The automatic gain after a capture whose peak is `peak`: drops at once, rises by 4 % of the gap.
float nextScopeAutoGain (float gain, float peak);

class HeaderScopeEngine
{
public:
    static constexpr int kRing = ScopeCaptureRing::kSize;
    enum class Mode { scrolling, beatCapture, locked };

    // One tick; true when the scope should repaint. `hovered`: the mouse is over the scope.
    bool tick (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, bool hovered);
    // Forgets the ring position and the trigger (when the scope is shown again).
    void resetTracking();
    // Re-anchors the trigger on the next tick.
    void resetLock() { lockPosition = -1.0; }

    Mode getMode() const { return mode; }

    // The shown window: snapshot samples, the absolute position of the first one, the first
    // drawn position and the drawn length.
    std::array<float, kRing> snapshot{};
    int snapshotCount = 0;
    double snapshotStart = 0.0;
    double viewStart = 0.0;
    int viewLength = 0;
    std::int64_t writePosition = 0;
    int lastRingIndex = -1;
    double lockPosition = -1.0;
    int chordCycles = 1;
    std::vector<double> lastPitches;
    double lastLockFrequency = 0.0;
    int cachedChordCycles = 1;
    double lastPeriod = 0.0, driftPeriod = 0.0;
    float heldFrequency = 0.0f;
    double heldSinceMs = 0.0;
    bool locked = false;
    float autoGain = 1.0f;
    bool frozen = false;
    int lastBeatCounter = 0;
    double beatPosition = 0.0;
    bool beatPending = false;
    float peak = 0.0f;
    bool silentPainted = false;

    // The sample at an absolute position, linearly interpolated; 0 outside the snapshot.
    float sampleAt (double position) const;

private:
    int copyNewest (const ScopeCaptureRing& ring, int count, int end);
    void measurePeak (double from, int length);
    bool repaintGate (bool newSamples, bool hovered);
    bool silentGate (bool hovered);
    bool tickScrolling (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, int ringIndex, bool moved, bool hovered);
    bool tickBeatCapture (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, int ringIndex, bool hovered);
    bool tickLocked (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, double f, int ringIndex, bool hovered);

    Mode mode = Mode::scrolling;
};

} // namespace tq
