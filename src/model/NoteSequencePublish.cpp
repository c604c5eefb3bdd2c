// Immutable snapshots for the audio side.
//
// A writer (mutex held) publishes by exchanging the published pointer, keeps the replaced
// snapshot in a retired list and frees retired snapshots that the reader slot does not
// name. The reader announces the pointer it is about to use in its slot and re-checks that
// it is still the published one; only then does it dereference it. Either the writer's
// purge sees the announcement (so the snapshot stays), or the writer replaced the pointer
// before the announcement (so the re-check fails and the reader retries). This holds with
// one reader per sequence and per kind, writers under the mutex, and the reader releasing
// before it acquires again.

#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{

const SharedNoteList kNoNotes;
const PlaybackList kNoPlayback;
const NoteSequence::NoteListPtr kNoQueuedNotes;

// Truncation toward zero that stays defined for values no lane should hold.
std::int32_t truncateToInt(double x) noexcept
{
    if (std::isnan(x))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(x, lo, hi));
}

std::int32_t laneOutputValue(int cc, double b) noexcept
{
    if (cc <= CCAutomationLane::kHostParameterBase)
        return truncateToInt(b * 1000.0 + 0.5);
    if (cc == CCAutomationLane::kPitchBend)
        return std::clamp(truncateToInt(16383.0 * b + 0.5), 0, 16383);
    return std::clamp(truncateToInt(127.0 * b + 0.5), 0, 127);
}

// Announces in `slot` the pointer currently published and returns it once confirmed.
template <typename T>
const T* acquirePublished(const std::atomic<const T*>& published, std::atomic<const T*>& slot) noexcept
{
    for (;;)
    {
        const T* p = published.load(std::memory_order_seq_cst);
        slot.exchange(p, std::memory_order_seq_cst);
        if (published.load(std::memory_order_seq_cst) == p)
            return p;
    }
}

template <typename T>
void purgeRetired(std::vector<std::shared_ptr<const T>>& retired, const std::atomic<const T*>& slot)
{
    const T* inUse = slot.load(std::memory_order_seq_cst);
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [inUse](const std::shared_ptr<const T>& s) { return s.get() != inUse; }),
                  retired.end());
}

}  // namespace

// ---- SnapshotGuard ----

NoteSequence::SnapshotGuard::SnapshotGuard(SnapshotGuard&& other) noexcept
    : sequence(other.sequence), snapshot(other.snapshot)
{
    other.sequence = nullptr;
    other.snapshot = nullptr;
}

NoteSequence::SnapshotGuard& NoteSequence::SnapshotGuard::operator=(SnapshotGuard&& other) noexcept
{
    if (this != &other)
    {
        release();
        sequence = other.sequence;
        snapshot = other.snapshot;
        other.sequence = nullptr;
        other.snapshot = nullptr;
    }
    return *this;
}

void NoteSequence::SnapshotGuard::release() noexcept
{
    if (sequence != nullptr)
        sequence->releaseReaderNotes();
    sequence = nullptr;
    snapshot = nullptr;
}

const SharedNoteList& NoteSequence::SnapshotGuard::notes() const noexcept
{
    return snapshot != nullptr ? *snapshot->playback->source : kNoNotes;
}

const PlaybackList& NoteSequence::SnapshotGuard::playback() const noexcept
{
    return snapshot != nullptr ? *snapshot->playback : kNoPlayback;
}

const PlaybackList* NoteSequence::SnapshotGuard::queuedPlayback() const noexcept
{
    return snapshot != nullptr ? snapshot->queuedPlayback.get() : nullptr;
}

const NoteSequence::NoteListPtr& NoteSequence::SnapshotGuard::queuedStateNotes() const noexcept
{
    return snapshot != nullptr ? snapshot->queuedStateNotes : kNoQueuedNotes;
}

// ---- Writer side ----

void NoteSequence::commitEdit()
{
    if (updateDepth > 0)
    {
        commitPending = true;
        return;
    }

    const std::int64_t r = revision.load(std::memory_order_relaxed) + 1;
    auto snapshot = std::make_shared<PublishedNotes>();
    snapshot->revision = r;
    if (notes.changedSincePublish() || currentNotesSnapshot == nullptr)
    {
        const bool whole = notes.replacedSincePublish();
        const auto flags = whole ? std::vector<char>() : notes.changeFlags();
        snapshot->playback = playbackBuilder.build(notes.share(), whole ? nullptr : &flags, &notes.pieceFlags());
        notes.markPublished();
    }
    else
    {
        snapshot->playback = currentNotesSnapshot->playback;
    }
    snapshot->queuedStateNotes = queuedStateNotes;
    snapshot->queuedPlayback = queuedPlayback;

    if (currentNotesSnapshot != nullptr)
        retiredNotesSnapshots.push_back(std::move(currentNotesSnapshot));
    if (publishHook)
        publishHook(r, snapshot->playback->source);
    currentNotesSnapshot = snapshot;
    publishedNotes.exchange(snapshot.get(), std::memory_order_seq_cst);

    revision.store(r, std::memory_order_relaxed);
    purgeRetiredNotes();
}

void NoteSequence::publishCCLanes(std::int64_t rev)
{
    auto snapshot = std::make_shared<PublishedCCLanes>();
    snapshot->ccRevision = rev;
    snapshot->lanes = ccLanes;

    if (currentCCSnapshot != nullptr)
        retiredCCSnapshots.push_back(std::move(currentCCSnapshot));
    currentCCSnapshot = snapshot;
    publishedCCLanes.exchange(snapshot.get(), std::memory_order_seq_cst);

    ccDirty = false;
    purgeRetiredCCLanes();
}

void NoteSequence::purgeRetiredNotes()
{
    purgeRetired(retiredNotesSnapshots, readerNotes);
}

void NoteSequence::purgeRetiredCCLanes()
{
    purgeRetired(retiredCCSnapshots, readerCCLanes);
}

void NoteSequence::flushPendingCCLanesAndPurge()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ccDirty)
        publishCCLanes(ccRevision.load());
    purgeRetiredNotes();
    purgeRetiredCCLanes();
}

int NoteSequence::getNumRetiredNoteSnapshots() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(retiredNotesSnapshots.size());
}

std::uint64_t NoteSequence::getNoteLookupReads() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return notes.lookupReads();
}

int NoteSequence::getNumRetiredCCSnapshots() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(retiredCCSnapshots.size());
}

// ---- Reader side ----

NoteSequence::SnapshotGuard NoteSequence::acquireSnapshot() noexcept
{
    return SnapshotGuard(this, acquirePublished(publishedNotes, readerNotes));
}

int NoteSequence::collectCCOutput(const double* beats, const int* sampleOffsets, int count,
                                  CCOutputEvent* events, int* eventOffsets) noexcept
{
    const PublishedCCLanes* q = acquirePublished(publishedCCLanes, readerCCLanes);
    const auto& lanes = q->lanes;
    if (lanes.empty())
    {
        readerCCLanes.exchange(nullptr, std::memory_order_seq_cst);
        return 0;
    }

    if (q->ccRevision != ccOutputRevision)
    {
        // Any lane change makes every lane send its value again.
        ccOutputRevision = q->ccRevision;
        ccOutputCount = std::min<std::int64_t>(static_cast<std::int64_t>(lanes.size()), kMaxOutputLanes);
        for (std::int64_t k = 0; k < ccOutputCount; ++k)
            ccOutputCache[static_cast<size_t>(k)] = { lanes[static_cast<size_t>(k)].id, -1 };
    }

    const auto laneCount = std::min<std::int64_t>(ccOutputCount, static_cast<std::int64_t>(lanes.size()));
    int n = 0;
    for (int j = 0; j < count; ++j)
    {
        const double x = beats[j];
        for (std::int64_t k = 0; k < laneCount; ++k)
        {
            const auto& lane = lanes[static_cast<size_t>(k)];
            auto& entry = ccOutputCache[static_cast<size_t>(k)];
            const std::int32_t value = laneOutputValue(lane.cc, lane.getValueAt(x));
            if (value != entry.lastSent && n < kMaxOutputEvents)
            {
                entry.lastSent = value;
                events[n] = { lane.cc, lane.ch, value };
                eventOffsets[n] = sampleOffsets[j];
                ++n;
            }
        }
    }

    readerCCLanes.exchange(nullptr, std::memory_order_seq_cst);
    return n;
}

void NoteSequence::resetCCOutputCache() noexcept
{
    for (std::int64_t k = 0; k < ccOutputCount; ++k)
        ccOutputCache[static_cast<size_t>(k)].lastSent = -1;
}

}  // namespace tq
