#pragma once

// What the editor keeps while it drains recorded takes: the recording pass's undo record, the
// controller take under way, the pending controller-lane assignment, and the values read from
// the processor's recording counters.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

class NoteSequence;
class TonquillAudioProcessor;

// At most this many recorded notes are drained per tick; the rest waits for the next tick.
inline constexpr int kMaxDrainedNotesPerTick = 48;
// A recording pass ends after this many ticks without recording, note or controller take.
inline constexpr int kRecordPassIdleTicks = 30;
// A controller take that is not recorded by the host ends after this many ticks without a value.
inline constexpr int kControllerTakeIdleTicks = 150;

// The processor's recording counters as the drain reads them.
struct RecordingCounters
{
    int emitted = 0;       // recorded notes the recorder emitted
    int started = 0;       // rises when recording starts with a key held
    int heldAtStart = -1;  // note in bits 0-7, channel in bits 8-15; -1: none
    std::array<int, 4> trace {};  // notes on, notes off, takes opened, takes closed
    int scanRan = 0;
};

RecordingCounters readRecordingCounters (const TonquillAudioProcessor& p);

// Drain values that outlive one editor (one set per process).
struct RecordDrainProcessState
{
    juce::uint32 lastRunawayCheckMs = 0;  // 0: no check yet
    int emittedAtCheck = 0;
    int lastStarted = 0;
    std::array<int, 4> lastTrace {};
};

RecordDrainProcessState& recordDrainProcessState();

// One recording pass: every sequence it wrote to got one undo snapshot before its first write,
// so one undo removes the whole pass.
struct RecordPassState
{
    bool open = false;
    bool wasRecording = false;
    int idleTicks = 0;
    std::vector<const NoteSequence*> snapshotted;
    // The pattern shown when recording started: the pass lands there (0: the pattern shown).
    int patternId = 0;
};

// The controller a lane learn picked up, as the processor counts it.
struct LearnedController
{
    int count = 0;
    int controller = 0;
    int channel = 1;
};

struct ControllerTakeState
{
    std::set<int> ccTakeLanes;
    std::map<int, std::pair<double, double>> ccTakeLastEvent;  // lane -> (time, value)
    std::map<int, std::pair<double, double>> ccTakeRanges;     // lane -> (first, last time)
    std::map<int, CCPointList> ccTakeBefore;
    std::map<int, CCPointList> ccTakeWritten;
    double ccTakeCoverEnd = -1.0;

    bool ccTakeActive = false;
    int ccTakeIdleTicks = 0;
    bool ccTakeWasRecording = false;
    std::map<std::pair<int, int>, int> ccLaneLookup;  // (controller, channel) -> lane id
    std::int64_t ccLaneLookupSource = -1;             // lane revision the lookup was built at
    const NoteSequence* ccLaneLookupSequence = nullptr;  // and the sequence it was built from
    int patternId = 0;  // the pattern the take writes into, held from its first value
    std::map<int, CCPointList> ccTakeLivePoints;
    bool wroteThisTick = false;

    int pendingLearnLaneId = -1;
    int pendingLearnCount = 0;
};

struct TakeDrainState
{
    RecordPassState pass;
    ControllerTakeState cc;
    // Where a lane learn reads the learned controller; empty until the processor offers one.
    std::function<LearnedController()> readLearnedController;
};

// The texts the drain shows in the roll.
juce::String runawayCaptureHint (int notesPerSecond);
juce::String heldAtStartHint (int heldAtStart);
juce::String lfoCaptureHint (int count);

// Notes per second from a rise in the emitted count over the elapsed time (rounded).
int emittedNotesPerSecond (int rise, juce::uint32 elapsedMs);

} // namespace tq
