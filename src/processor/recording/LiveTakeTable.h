#pragma once

// The live take records the roll draws while recording, handed from the audio thread to the
// message thread under a sequence counter: the writer makes the counter odd, stores the
// records and makes it even again; a reader copies them and retries when the counter was odd
// or moved meanwhile. Every shared field is read and written atomically, so a copy is never
// torn and never a data race.

#include "processor/recording/RecordingSlots.h"

#include <atomic>
#include <cstdint>

namespace tq
{

// Audio thread: writes the staged records into the shared table (points up to each count).
void publishLiveTakes(LiveRecordingTable& shared, std::atomic<std::int32_t>& counter,
                      const LiveRecordingTable& staged) noexcept;

// Any thread: copies the shared table into `out`. False when no consistent copy was made in
// `maxTries` attempts (`out` then holds no active record).
bool copyLiveTakes(const LiveRecordingTable& shared, const std::atomic<std::int32_t>& counter,
                   LiveRecordingTable& out, int maxTries = 64) noexcept;

}  // namespace tq
