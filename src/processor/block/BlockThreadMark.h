#pragma once

// Which thread ran a processor's last block, how many blocks it has run and when: the plug-in
// take's step (message thread) reads them to tell a host that runs no block because its one
// thread is in our window code from a host that stopped, and the window's timers to give that
// thread back. Atomics only: the audio side never allocates or waits here.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace tq
{

struct BlockThreadMark
{
    // Audio side, once a block of `samples` at `rate`.
    void mark (int samples = 0, double rate = 0.0) noexcept
    {
        thread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        lastMs.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
        periodMs.store (rate > 0.0 && samples > 0 ? static_cast<std::uint32_t> (samples * 1000.0 / rate) : 0u,
                        std::memory_order_relaxed);
        blocks.fetch_add (1, std::memory_order_release);
    }

    // Message thread, read only: the host's one thread is held in our code at `nowMs`: the last
    // block ran on the calling thread and the next is late (none for four blocks' length, and at
    // least kHeldMs).
    static constexpr std::uint32_t kHeldMs = 50;
    bool hostThreadHeldHere (std::uint32_t nowMs) const noexcept
    {
        if (blocks.load (std::memory_order_acquire) == 0 || thread.load (std::memory_order_relaxed) != juce::Thread::getCurrentThreadId())
            return false;
        const auto late = std::max (kHeldMs, 4u * periodMs.load (std::memory_order_relaxed));
        return nowMs - lastMs.load (std::memory_order_relaxed) > late;
    }

    // Message thread: true when no block ran since the last call and the last block ran on the
    // calling thread.
    bool noBlockSinceLastStepOnThisThread() noexcept
    {
        const auto count = blocks.load (std::memory_order_acquire);
        const bool none = count == blocksAtLastStep.exchange (count);
        return none && count > 0 && thread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

private:
    std::atomic<juce::Thread::ThreadID> thread { nullptr };
    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<std::uint64_t> blocksAtLastStep { 0 };  // message thread
    std::atomic<std::uint32_t> lastMs { 0 }, periodMs { 0 };
};

// One timer's way of giving the host's thread back (message thread): while the host's thread is
// held in our code its ticks skip their work, but for one every kLetThroughMs, so that what they
// show still moves on a host that stopped its blocks.
class HostThreadGiveWay
{
public:
    static constexpr std::uint32_t kLetThroughMs = 200;

    bool skips (const BlockThreadMark& mark, std::uint32_t nowMs) noexcept
    {
        if (! mark.hostThreadHeldHere (nowMs))
        {
            lastRunMs = nowMs;
            return false;
        }
        if (nowMs - lastRunMs < kLetThroughMs)
        {
            ++skipped;
            return true;
        }
        lastRunMs = nowMs;
        return false;
    }
    std::uint64_t ticksSkipped() const noexcept { return skipped; }

private:
    std::uint32_t lastRunMs = 0;
    std::uint64_t skipped = 0;
};

} // namespace tq
