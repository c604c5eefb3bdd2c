#pragma once

// Immutable copies of the trigger cue list and of the modulation routes for the audio thread,
// and the hand-over of a learned trigger note from the audio thread back to the cue list.
//
// The message thread builds a snapshot, keeps it alive through a shared owner and publishes
// its address; the audio thread marks the address it reads in an in-use slot (re-reading
// until the published address still agrees) and clears the slot when the block is done; the
// message thread frees replaced snapshots except the one in use.

#include "processor/trigger/TriggerRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

struct PublishedTriggerCues
{
    static constexpr int kMaxCues = 16;

    struct Entry
    {
        std::int32_t note = 60;
        double beat = 0.0;
        double endBeat = -1.0;
        bool allOctaves = false;
        bool anyKey = false;
        bool enabled = true;
        std::int32_t colorIndex = 0;
        double loopDur = -1.0;
        double loopBack = -1.0;
        std::int32_t sync = 0;
    };

    PublishedTriggerCues(std::uint64_t generation, const TriggerCueList& cues);

    std::uint64_t generation = 0;
    std::array<Entry, kMaxCues> cues{};
    std::int32_t count = 0;
};

struct PublishedTriggerModRoutes
{
    PublishedTriggerModRoutes(std::uint64_t gen, TriggerModRouteList list) : generation(gen), routes(std::move(list)) {}

    std::uint64_t generation = 0;
    TriggerModRouteList routes;
};

// One kind of snapshot: publish, acquire, collect.
template <typename T>
class SnapshotPublisher
{
public:
    // The audio thread's handle; releasing it clears the in-use slot.
    class Handle
    {
    public:
        Handle() noexcept = default;
        Handle(SnapshotPublisher* o, const T* s) noexcept : owner(o), snapshot(s) {}
        Handle(Handle&& other) noexcept : owner(other.owner), snapshot(other.snapshot) { other.owner = nullptr; other.snapshot = nullptr; }
        Handle& operator=(Handle&& other) noexcept
        {
            if (this != &other)
            {
                release();
                owner = other.owner;
                snapshot = other.snapshot;
                other.owner = nullptr;
                other.snapshot = nullptr;
            }
            return *this;
        }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { release(); }

        void release() noexcept
        {
            if (owner != nullptr)
                owner->inUse.store(nullptr, std::memory_order_release);
            owner = nullptr;
            snapshot = nullptr;
        }
        const T* get() const noexcept { return snapshot; }
        const T* operator->() const noexcept { return snapshot; }
        explicit operator bool() const noexcept { return snapshot != nullptr; }

    private:
        SnapshotPublisher* owner = nullptr;
        const T* snapshot = nullptr;
    };

    // Message thread.
    void publish(std::shared_ptr<const T> next)
    {
        if (current != nullptr)
            retired.push_back(std::move(current));
        current = std::move(next);
        published.exchange(current.get());
        collectRetired();
    }

    void collectRetired()
    {
        const T* used = inUse.load();
        std::vector<std::shared_ptr<const T>> keep;
        for (auto& r : retired)
            if (r.get() == used)
                keep.push_back(std::move(r));
        retired.swap(keep);
    }

    void clear()
    {
        published.store(nullptr);
        retired.clear();
        current.reset();
    }

    // Audio thread.
    Handle acquire() noexcept
    {
        const T* p = published.load();
        for (;;)
        {
            inUse.store(p);
            const T* again = published.load();
            if (again == p)
                break;
            p = again;
        }
        return Handle(this, p);
    }

    size_t numRetired() const noexcept { return retired.size(); }
    const T* getCurrent() const noexcept { return current.get(); }
    const T* getInUse() const noexcept { return inUse.load(); }

private:
    std::shared_ptr<const T> current;
    std::atomic<const T*> published{ nullptr };
    std::atomic<const T*> inUse{ nullptr };
    std::vector<std::shared_ptr<const T>> retired;
};

// A learned trigger note on its way from the audio thread to the message thread.
struct TriggerLearnRequest
{
    std::atomic<std::uint8_t> pending{ 0 };
    std::atomic<std::uint64_t> token{ 0 };
    std::atomic<std::int32_t> cueIndex{ -1 };
    std::atomic<std::int32_t> note{ -1 };
};

}  // namespace tq
