#pragma once

// The audio thread's tables of live recording: the 32 recording slots that follow held
// notes of the recorded input, and the 16 records that the roll draws while recording.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tq
{

// One sample of a held note's curve.
struct RecordedSample
{
    double beat = 0.0;
    double value = 0.0;
};

struct RecordingSlot
{
    static constexpr int kReservedPoints = 2048;

    bool active = false;
    std::int32_t channel = 0;
    std::int32_t note = 0;
    std::int32_t velocity = 100;
    double startBeat = 0.0;
    double referenceValue = 0.0;  // the channel's bend offset in semitones
    std::vector<RecordedSample> pitch, pressure, slide, pan;
};

// A key of the recorded input as the last note-on left it.
struct RecordingHeldKey
{
    bool held = false;
    std::int32_t velocity = 0;
    std::int32_t channel = 1;
};

// A plain note being recorded (expression recording off).
struct RecordingKeyRecord
{
    bool active = false;
    std::int32_t note = 0;
    std::int32_t velocity = 100;
    double startBeat = 0.0;
};

// One entry of the controller-lane routing: the controller (-1 pitch bend, -2 channel
// pressure) and channel whose messages go to a lane.
struct LaneRoutingEntry
{
    std::int32_t controller = 0;
    std::int32_t channel = 1;
    std::int32_t lane = 0;
};

// Counters the recording modal shows.
struct RecordingStatus
{
    std::atomic<std::int32_t> lastNoteOnKey{ -1 };  // note + 256 x channel
    std::atomic<std::int32_t> noteOns{ 0 }, noteOffs{ 0 };
    std::atomic<std::int32_t> starts{ 0 };
    std::atomic<std::int32_t> finishedPlainNotes{ 0 };
    std::atomic<std::int32_t> recordingBlocks{ 0 };
};

struct LiveRecordingNote
{
    static constexpr int kMaxPoints = 128;
    using Point = std::pair<float, float>;  // position in the note 0..1, value

    bool active = false;
    std::int32_t note = 0;
    std::int32_t velocity = 100;
    double startBeat = 0.0;
    double currentBeat = 0.0;
    std::array<Point, kMaxPoints> pitch{}, pressure{}, slide{};
    std::int32_t pitchCount = 0, pressureCount = 0, slideCount = 0;
};

using RecordingSlotTable = std::array<RecordingSlot, 32>;
using LiveRecordingTable = std::array<LiveRecordingNote, 16>;

// The first inactive slot, or null.
RecordingSlot* findFreeRecordingSlot(RecordingSlotTable& slots) noexcept;
// The first active slot with that channel and note, or null.
RecordingSlot* findRecordingSlot(RecordingSlotTable& slots, int channel, int note) noexcept;
// The active slot on that channel with the largest start (the first of equal ones), or null.
RecordingSlot* findLatestRecordingSlot(RecordingSlotTable& slots, int channel) noexcept;
// Clears active, channel, note and the reference value and empties the point lists (keeping
// their storage); velocity and start stay until the next note-on sets them.
void resetRecordingSlot(RecordingSlot& slot) noexcept;
// Gives each curve room for kReservedPoints samples (allocates only below that).
void reserveRecordingCurves(RecordingSlot& slot);

inline void keepPeak(float& peak, float x) noexcept
{
    if (x > peak)
        peak = x;
}

}  // namespace tq
