/*
 * Moves live take records from a staged table to a shared one and from there into a reader's own
 * copy. Both directions go through the same two field helpers and the same count clamp, so that
 * writer and reader agree on which points are valid. An inactive record carries only its flag; its
 * other fields are skipped both ways and may hold old values. The table is plain data, and the
 * counter passed along with it decides whether a copy is kept.
 */
#include "processor/recording/LiveTakeTable.h"

#include <algorithm>
#include <thread>

namespace tq
{

namespace
{

// Atomic access to plain fields: release stores by the writer, acquire loads by the reader,
// so that a reader that sees any new value also sees the odd counter that preceded it.
template <typename T>
void storeRelease(T& field, T value) noexcept
{
    // The compiler builtins work on ordinary fields, so the table needs no std::atomic members and
    // the staged and copied tables can use the same type.
    __atomic_store(&field, &value, __ATOMIC_RELEASE);
}

template <typename T>
T loadAcquire(const T& field) noexcept
{
    T value;
    __atomic_load(&field, &value, __ATOMIC_ACQUIRE);
    return value;
}

using Points = std::array<LiveRecordingNote::Point, LiveRecordingNote::kMaxPoints>;

int clampCount(std::int32_t n) noexcept
{
    // Keeps the point loops inside the fixed arrays whatever the count says: -3 becomes 0, and a
    // count above kMaxPoints becomes kMaxPoints.
    return std::clamp<std::int32_t>(n, 0, LiveRecordingNote::kMaxPoints);
}

void storePoints(Points& to, const Points& from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        storeRelease(to[static_cast<size_t>(i)].first, from[static_cast<size_t>(i)].first);
        storeRelease(to[static_cast<size_t>(i)].second, from[static_cast<size_t>(i)].second);
    }
}

void loadPoints(Points& to, const Points& from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        to[static_cast<size_t>(i)].first = loadAcquire(from[static_cast<size_t>(i)].first);
        to[static_cast<size_t>(i)].second = loadAcquire(from[static_cast<size_t>(i)].second);
    }
}

}  // namespace

void publishLiveTakes(LiveRecordingTable& shared, std::atomic<std::int32_t>& counter,
                      const LiveRecordingTable& staged) noexcept
{
    // Relaxed is enough here, because each field store that follows is a release store and carries
    // this increment with it.
    counter.fetch_add(1, std::memory_order_relaxed);  // odd: a write is under way
    for (size_t i = 0; i < shared.size(); ++i)
    {
        auto& to = shared[i];
        const auto& from = staged[i];
        storeRelease(to.active, from.active);
        if (!from.active)
            continue;
        const int pitch = clampCount(from.pitchCount), pressure = clampCount(from.pressureCount),
                  slide = clampCount(from.slideCount);
        storeRelease(to.note, from.note);
        storeRelease(to.velocity, from.velocity);
        storeRelease(to.startBeat, from.startBeat);
        storeRelease(to.currentBeat, from.currentBeat);
        storeRelease(to.pitchCount, static_cast<std::int32_t>(pitch));
        storeRelease(to.pressureCount, static_cast<std::int32_t>(pressure));
        storeRelease(to.slideCount, static_cast<std::int32_t>(slide));
        storePoints(to.pitch, from.pitch, pitch);
        storePoints(to.pressure, from.pressure, pressure);
        storePoints(to.slide, from.slide, slide);
    }
    // Release order keeps the field stores ahead of this step. A reader that loads the new even
    // value therefore sees the complete records.
    counter.fetch_add(1, std::memory_order_release);  // even: done
}

bool copyLiveTakes(const LiveRecordingTable& shared, const std::atomic<std::int32_t>& counter,
                   LiveRecordingTable& out, int maxTries) noexcept
{
    for (int attempt = 0; attempt < maxTries; ++attempt)
    {
        const auto before = counter.load(std::memory_order_acquire);
        // An odd counter means the writer is at work, so the attempt is given up before anything
        // is copied. It still counts towards maxTries, which bounds the wait.
        if ((before & 1) != 0)
        {
            std::this_thread::yield();
            continue;
        }
        for (size_t i = 0; i < shared.size(); ++i)
        {
            auto& to = out[i];
            const auto& from = shared[i];
            to.active = loadAcquire(from.active);
            if (!to.active)
                continue;
            to.note = loadAcquire(from.note);
            to.velocity = loadAcquire(from.velocity);
            to.startBeat = loadAcquire(from.startBeat);
            to.currentBeat = loadAcquire(from.currentBeat);
            // A count read during a write is clamped; the counter check below discards it.
            to.pitchCount = clampCount(loadAcquire(from.pitchCount));
            to.pressureCount = clampCount(loadAcquire(from.pressureCount));
            to.slideCount = clampCount(loadAcquire(from.slideCount));
            loadPoints(to.pitch, from.pitch, to.pitchCount);
            loadPoints(to.pressure, from.pressure, to.pressureCount);
            loadPoints(to.slide, from.slide, to.slideCount);
        }
        // The acquire loads above keep this load after them. If a field came from a newer write,
        // the counter has moved on from `before` and the copy is tried again.
        if (counter.load(std::memory_order_relaxed) == before)
            return true;
    }
    // The last attempt may have left a mixture of two writes in `out`, so every record is switched
    // off.
    for (auto& take : out)
        take.active = false;
    return false;
}

}  // namespace tq
