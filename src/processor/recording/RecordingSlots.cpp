/*
 * Searches the fixed slot table linearly and prepares slots for reuse. The active flag alone
 * decides whether a slot is free, so a caller that takes one must set the flag before searching
 * again, or it gets the same slot.
 */
#include "processor/recording/RecordingSlots.h"

#include <cstddef>

namespace tq
{

RecordingSlot* findFreeRecordingSlot(RecordingSlotTable& slots) noexcept
{
    for (auto& s : slots)
        if (!s.active)
            return &s;
    return nullptr;
}

RecordingSlot* findRecordingSlot(RecordingSlotTable& slots, int channel, int note) noexcept
{
    for (auto& s : slots)
        if (s.active && s.channel == channel && s.note == note)
            return &s;
    return nullptr;
}

RecordingSlot* findLatestRecordingSlot(RecordingSlotTable& slots, int channel) noexcept
{
    RecordingSlot* best = nullptr;
    for (auto& s : slots)
        if (s.active && s.channel == channel && (best == nullptr || s.startBeat > best->startBeat))
            best = &s;
    return best;
}

void resetRecordingSlot(RecordingSlot& slot) noexcept
{
    slot.active = false;
    slot.channel = 0;
    slot.note = 0;
    slot.referenceValue = 0.0;
    slot.pitch.clear();
    slot.pressure.clear();
    slot.slide.clear();
    slot.pan.clear();
}

void reserveRecordingCurves(RecordingSlot& slot)
{
    // Clearing a vector keeps its capacity, so a slot reserved once passes this check after each
    // reset without allocating again.
    for (auto* curve : { &slot.pitch, &slot.pressure, &slot.slide, &slot.pan })
        if (curve->capacity() < static_cast<std::size_t>(RecordingSlot::kReservedPoints))
            curve->reserve(static_cast<std::size_t>(RecordingSlot::kReservedPoints));
}

}  // namespace tq
